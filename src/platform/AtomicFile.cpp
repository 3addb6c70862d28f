#include "platform/AtomicFile.h"

#include "platform/Temporaries.h"
#include "platform/WriteSteps.h"
#include "util/HotPath.h"
#include "util/Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

TESSARON_HOT bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

// The reason a target that is not a plain file is refused, in the words of strerror(3).
std::string notRegularText(const std::filesystem::path& target, mode_t mode) {
    struct stat link {};
    const bool viaLink = ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (S_ISDIR(mode) && !viaLink) {
        return errnoText(EISDIR);
    }
    const char* what = S_ISDIR(mode)    ? "a directory"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(viaLink ? "Is a symbolic link to " : "Is ") + what;
}

// Writes `data` to a fresh temporary file beside `target` and flushes it; the target is untouched.
// The temporary stays open (and so locked, see platform/Temporaries.h) in `held` until the
// caller has renamed it.
bool writeTemporary(const std::filesystem::path& target, std::string_view data,
                    std::filesystem::path& tmp, int& held, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = errnoText(ENOENT);
        return false;
    }
    // A target that is not a plain file is refused with what it is; a symbolic link to a plain
    // file is replaced, not followed.
    struct stat targetStat {};
    const bool targetExists = ::stat(target.c_str(), &targetStat) == 0;
    if (targetExists && !S_ISREG(targetStat.st_mode)) {
        error = notRegularText(target, targetStat.st_mode);
        return false;
    }
    // A write-protected target stays protected: refuse as the plain write would. A file its
    // owner may not write counts as write-protected for every user, the superuser included.
    if (targetExists && (targetStat.st_mode & S_IWUSR) == 0) {
        error = errnoText(EACCES);
        return false;
    }
    if (targetExists && access(target.c_str(), W_OK) != 0) {
        error = errnoText(errno);
        return false;
    }

    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = errnoText(errno);
        return false;
    }
    // Leftovers of a write of the same target that was killed go first.
    const std::string targetName = util::utf8Of(target.filename());
    removeStaleTemporaryFiles(folderFd, targetName);
    std::string tmpName;
    const int fd = createTemporaryFile(folderFd, targetName, tmpName);
    const int createErrno = errno;
    ::close(folderFd);
    if (fd < 0) {
        error = errnoText(createErrno);
        return false;
    }
    tmp = folder / tmpName;
    // The new file keeps the permissions of the one it replaces.
    if (targetExists) {
        (void)::fchmod(fd, targetStat.st_mode & 07777);
    }
    if (!writeAll(fd, data)) {
        error = errnoText(errno);
        ::unlink(tmp.c_str());
        ::close(fd);
        return false;
    }
    if (::fsync(fd) != 0) {
        error = errnoText(errno);
        ::unlink(tmp.c_str());
        ::close(fd);
        return false;
    }
    held = fd;
    return true;
}

} // namespace

std::optional<util::FileError> writeFilesAtomic(std::span<const FileToWrite> files) {
    std::vector<std::filesystem::path> temporaries(files.size());
    std::vector<int> held(files.size(), -1);
    auto removeFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < temporaries.size(); ++i) {
            if (!temporaries[i].empty()) {
                ::unlink(temporaries[i].c_str());
            }
        }
    };
    auto release = [&] {
        for (const int fd : held) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    std::string reason;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!writeTemporary(files[i].target, files[i].data, temporaries[i], held[i], reason)) {
            temporaries[i].clear();
            removeFrom(0);
            release();
            return util::FileError::notWritten(files[i].target, reason);
        }
        writeStep("temporary file written");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), files[i].target.c_str()) != 0) {
            reason = errnoText(errno);
            removeFrom(i);
            release();
            return util::FileError::writing(i > 0 ? util::FileError::Kind::PartlyWritten
                                                  : util::FileError::Kind::NotWritten,
                                            files[i].target, reason);
        }
        writeStep("file renamed into place");
    }
    release();
    return std::nullopt;
}

std::optional<util::FileError> writeFileAtomic(const std::filesystem::path& target,
                                               std::string_view data) {
    const FileToWrite file{target, data};
    return writeFilesAtomic(std::span(&file, 1));
}

} // namespace platform
