#pragma once

#include "util/FileError.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct NamedFile {
    std::string name; // a plain file name inside the folder
    std::string_view data;
};

// Puts `files` into the folder `parent`/`folderName` as one set, made when missing. The files
// are written into a fresh folder beside it, which then takes its place in one step
// (renameat2 with RENAME_EXCHANGE); every other entry of the folder is carried over. A process
// killed at any moment leaves the complete old set or the complete new set.
//
// The folder must be a real folder inside `parent`: a symbolic link in its place is refused
// (NotAFolder), never followed; another entry in its place, or a parent that cannot be opened,
// gives FolderNotMade. A symbolic link in place of one of the files is replaced. A file that is
// write-protected, or is a folder or special file, is refused and nothing changes (NotWritten,
// naming the file). The new files keep the permissions of those they replace.
//
// Leftovers of a write that was killed are cleared first: the files it had carried over go back
// into the folder, the rest is removed. On a file system that cannot exchange two folders the
// files are renamed into place one by one (platform::writeFilesAtomic; PartlyWritten when a
// rename fails after others succeeded).
std::optional<util::FileError> replaceFolderFiles(const std::filesystem::path& parent,
                                                  const std::string& folderName,
                                                  std::span<const NamedFile> files);

// What replaceFolderFiles would refuse in the folder's place (a symbolic link, or an entry that
// is not a folder), found without changing anything; nothing for a folder or a missing one.
std::optional<util::FileError> folderEntryRefusal(const std::filesystem::path& parent,
                                                  const std::string& folderName);

} // namespace platform
