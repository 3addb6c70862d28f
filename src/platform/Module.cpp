#include "platform/Module.h"

#include <dlfcn.h>

namespace platform {

util::Expected<void*> moduleFunction(const std::filesystem::path& file, const char* name) {
    // A full path: the search of the dynamic loader is never asked.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        return util::Failure{why != nullptr ? why : "the module could not be loaded"};
    }
    ::dlerror();
    void* function = ::dlsym(module, name);
    if (function == nullptr) {
        const char* why = ::dlerror();
        return util::Failure{why != nullptr ? why : std::string("no function ") + name};
    }
    return function;
}

} // namespace platform
