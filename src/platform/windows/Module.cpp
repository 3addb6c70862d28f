// The Windows form of platform/Module.h.
#include "platform/Module.h"

#include "platform/windows/SystemText.h"

#include <windows.h>

namespace platform {

util::Expected<void*> moduleFunction(const std::filesystem::path& file, const char* name) {
    // A full path, and the folders of the system only for what the module itself needs: the
    // current folder is never searched.
    const HMODULE module = ::LoadLibraryExW(
        file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return util::Failure{windows::lastErrorText()};
    }
    const FARPROC function = ::GetProcAddress(module, name);
    if (function == nullptr) {
        return util::Failure{std::string("no function ") + name};
    }
    return reinterpret_cast<void*>(function);
}

} // namespace platform
