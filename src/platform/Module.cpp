#include "platform/Module.h"

#include <dlfcn.h>

namespace platform {

void* moduleFunction(const std::filesystem::path& file, const char* name, std::string& error) {
    // A full path: the search of the dynamic loader is never asked.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : "the module could not be loaded";
        return nullptr;
    }
    ::dlerror();
    void* function = ::dlsym(module, name);
    if (function == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : std::string("no function ") + name;
    }
    return function;
}

} // namespace platform
