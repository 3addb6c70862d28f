#include "platform/SetSteps.h"

#include "platform/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

void removeStaleTemporariesOf(const std::filesystem::path& folder, const std::string& target) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        removeStaleTemporaryFiles(fd, target);
        ::close(fd);
    }
}

std::optional<util::FileError> setDocumentRefusal(const std::filesystem::path& target,
                                                  bool removed) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0) {
        return std::nullopt; // nothing there: made (or nothing to remove)
    }
    if (S_ISLNK(link.st_mode)) {
        return std::nullopt; // the link is replaced, never followed
    }
    if (!S_ISREG(link.st_mode)) {
        return util::FileError::notWritten(target, S_ISDIR(link.st_mode) ? std::strerror(EISDIR)
                                                                         : "Is a special file");
    }
    if (removed) {
        return std::nullopt;
    }
    // A write-protected document stays protected, for every user (see writeFileAtomic).
    if ((link.st_mode & S_IWUSR) == 0) {
        return util::FileError::notWritten(target, std::strerror(EACCES));
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return util::FileError::notWritten(target, std::strerror(errno));
    }
    return std::nullopt;
}

void copyPermissions(const std::filesystem::path& like, const std::filesystem::path& file) {
    struct stat old {};
    if (::stat(like.c_str(), &old) == 0) {
        (void)::chmod(file.c_str(), old.st_mode & 07777);
    }
}

} // namespace platform
