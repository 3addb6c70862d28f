// The Windows form of platform/AtomicFile.h: a temporary beside the target, held open without
// sharing while it is written and flushed (so no other writer's clean-up can take it), then
// moved over the target with MoveFileExW and write-through.
#include "platform/AtomicFile.h"

#include "platform/WriteSteps.h"
#include "platform/windows/SystemText.h"
#include "platform/windows/Temporaries.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <io.h>
#include <vector>
#include <windows.h>

namespace platform {

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30));
        const int n = ::_write(fd, p, chunk);
        if (n < 0) {
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

using windows::lastErrorText;

// Writes `data` to a fresh temporary file beside `target` and flushes it; the target is
// untouched. The temporary stays open in `held` until the caller moves it.
bool writeTemporary(const std::filesystem::path& target, std::string_view data,
                    std::filesystem::path& tmp, HANDLE& held, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const DWORD folderAttributes = ::GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES ||
        (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = windows::systemText(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // A target that is not a plain file is refused; a symbolic link in its place is replaced,
    // not followed. A read-only target stays read-only.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                        ? "Is a symbolic link to a directory"
                        : "Is a directory";
            return false;
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            error = windows::systemText(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    const std::string targetName = util::utf8Of(target.filename());
    windows::removeStaleTemporaries(folder, targetName);
    std::filesystem::path name;
    const HANDLE file = windows::createTemporaryFile(folder, targetName, name);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastErrorText();
        return false;
    }
    tmp = name;
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, p, chunk, &written, nullptr)) {
            error = lastErrorText();
            ::CloseHandle(file);
            ::DeleteFileW(tmp.c_str());
            return false;
        }
        p += written;
        left -= written;
    }
    if (!::FlushFileBuffers(file)) {
        error = lastErrorText();
        ::CloseHandle(file);
        ::DeleteFileW(tmp.c_str());
        return false;
    }
    held = file;
    return true;
}

} // namespace

std::optional<util::FileError> writeFilesAtomic(std::span<const FileToWrite> files) {
    std::vector<std::filesystem::path> temporaries(files.size());
    std::vector<HANDLE> held(files.size(), INVALID_HANDLE_VALUE);
    auto close = [&](std::size_t i) {
        if (held[i] != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held[i]);
            held[i] = INVALID_HANDLE_VALUE;
        }
    };
    auto removeFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < temporaries.size(); ++i) {
            close(i);
            if (!temporaries[i].empty()) {
                ::DeleteFileW(temporaries[i].c_str());
            }
        }
    };
    std::string reason;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!writeTemporary(files[i].target, files[i].data, temporaries[i], held[i], reason)) {
            temporaries[i].clear();
            removeFrom(0);
            return util::FileError::notWritten(files[i].target, reason);
        }
        writeStep("temporary file written");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file cannot be moved while it is open without shared deletion: the handle goes just
        // before the move.
        close(i);
        if (!::MoveFileExW(temporaries[i].c_str(), files[i].target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            reason = lastErrorText();
            removeFrom(i);
            return util::FileError::writing(i > 0 ? util::FileError::Kind::PartlyWritten
                                                  : util::FileError::Kind::NotWritten,
                                            files[i].target, reason);
        }
        writeStep("file renamed into place");
    }
    return std::nullopt;
}

std::optional<util::FileError> writeFileAtomic(const std::filesystem::path& target,
                                               std::string_view data) {
    const FileToWrite file{target, data};
    return writeFilesAtomic(std::span(&file, 1));
}

} // namespace platform
