// The Windows form of platform/Module.h.
#include "platform/Module.h"

#include "platform/windows/SystemText.h"

#include <windows.h>

namespace platform {

void* moduleFunction(const std::filesystem::path& file, const char* name, std::string& error) {
    // A full path, and the folders of the system only for what the module itself needs: the
    // current folder is never searched.
    const HMODULE module = ::LoadLibraryExW(
        file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        error = windows::lastErrorText();
        return nullptr;
    }
    const FARPROC function = ::GetProcAddress(module, name);
    if (function == nullptr) {
        error = std::string("no function ") + name;
        return nullptr;
    }
    return reinterpret_cast<void*>(function);
}

} // namespace platform
