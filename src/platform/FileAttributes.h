#pragma once

#include <filesystem>

namespace platform {

// What the language list needs to know of a directory entry, read without following links.
struct FileAttributes {
    bool exists = false;
    bool regular = false;  // a plain file (not a folder, link, device or socket)
    bool symlink = false;  // the entry itself is a symbolic link
    bool readOnly = false; // its owner may not write it (decided by the permission bits)
    bool hidden = false;   // its name starts with "."
};

FileAttributes fileAttributes(const std::filesystem::path& path);

} // namespace platform
