// The Windows form of platform/FileAttributes.h: the entry's own attributes, a link not
// followed. Read-only and hidden are the attributes Windows keeps for them; a name starting
// with "." counts as hidden too, as the language list shows it on every system.
#include "platform/FileAttributes.h"
#include "util/Utf8Path.h"

#include <windows.h>

namespace platform {

FileAttributes fileAttributes(const std::filesystem::path& path) {
    FileAttributes a;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return a;
    }
    a.exists = true;
    a.symlink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    a.regular =
        !a.symlink && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    a.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const std::string name = util::utf8Of(path.filename());
    a.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 || (!name.empty() && name.front() == '.');
    return a;
}

} // namespace platform
