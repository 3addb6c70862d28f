// The Windows form of platform/FolderSet.h. Windows cannot exchange two folders in one step, so
// the set is written as platform::writeFilesAtomic writes it: every file is written and flushed
// beside its target first, then each is moved into place with write-through. What remains:
// every file is always whole, the old one or the new one; a stop between two moves leaves the
// files before it new and those after it old. Nothing is lost either way, and the next write of
// the set clears the temporaries left behind and puts the whole set in place.
#include "platform/FolderSet.h"

#include "platform/AtomicFile.h"
#include "platform/WriteSteps.h"
#include "platform/windows/SystemText.h"

#include <vector>
#include <windows.h>

namespace platform {

namespace {

using Kind = util::FileError::Kind;

std::optional<util::FileError> error(Kind kind, std::filesystem::path path, std::string reason) {
    return util::FileError::writing(kind, std::move(path), std::move(reason));
}

bool isLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

std::optional<util::FileError> folderEntryRefusal(const std::filesystem::path& parent,
                                                  const std::string& folderName) {
    const std::filesystem::path folder = parent / folderName;
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    if (isLink(attributes)) {
        return error(Kind::NotAFolder, folder, "Is a symbolic link");
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return error(Kind::FolderNotMade, folder, "Not a directory");
    }
    return std::nullopt;
}

std::optional<util::FileError> replaceFolderFiles(const std::filesystem::path& parent,
                                                  const std::string& folderName,
                                                  std::span<const NamedFile> files) {
    const std::filesystem::path folder = parent / folderName;
    const DWORD parentAttributes = ::GetFileAttributesW(parent.c_str());
    if (parentAttributes == INVALID_FILE_ATTRIBUTES ||
        (parentAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return error(Kind::FolderNotMade, folder, windows::systemText(ERROR_PATH_NOT_FOUND));
    }
    if (auto refused = folderEntryRefusal(parent, folderName)) {
        return refused;
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!::CreateDirectoryW(folder.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return error(Kind::FolderNotMade, folder, windows::lastErrorText());
        }
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return error(Kind::NotWritten, folder, windows::systemText(ERROR_ACCESS_DENIED));
    }
    writeStep("folder locked");

    // Every refusal before anything is written: a write-protected file, a folder or anything
    // else that is not a plain file in place of one of the set leaves the whole set as it was.
    for (const NamedFile& file : files) {
        const std::filesystem::path path = folder / file.name;
        const DWORD a = ::GetFileAttributesW(path.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return error(Kind::NotWritten, path, "Is a directory");
        }
        if ((a & FILE_ATTRIBUTE_READONLY) != 0 && !isLink(a)) {
            return error(Kind::NotWritten, path, windows::systemText(ERROR_ACCESS_DENIED));
        }
    }
    std::vector<FileToWrite> set;
    set.reserve(files.size());
    for (const NamedFile& file : files) {
        set.push_back(FileToWrite{folder / file.name, file.data});
    }
    return writeFilesAtomic(set);
}

} // namespace platform
