#include "platform/FileAttributes.h"
#include "util/Utf8Path.h"

namespace platform {

FileAttributes fileAttributes(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    FileAttributes a;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) {
        return a;
    }
    a.exists = true;
    a.symlink = fs::is_symlink(st);
    a.regular = fs::is_regular_file(st);
    // The permission bits, not access(2): root may write any file, yet a file its owner
    // marked read-only is still read-only.
    a.readOnly = (st.permissions() & fs::perms::owner_write) == fs::perms::none;
    const std::string name = util::utf8Of(path.filename());
    a.hidden = !name.empty() && name.front() == '.';
    return a;
}

} // namespace platform
