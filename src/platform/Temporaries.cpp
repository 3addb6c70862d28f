#include "platform/Temporaries.h"

#include "util/HotPath.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int kAttempts = 100;

// The next of a sequence of numbers that starts where the system's random source says
// (splitmix64): names that no other writer is likely to pick at the same moment.
TESSARON_HOT std::uint64_t nextRandom() {
    static thread_local std::uint64_t state = std::random_device{}();
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

TESSARON_HOT std::string freshName(const std::string& target) {
    return "." + target + ".tmp" + std::to_string(nextRandom() % 10'000'000'000ULL);
}

// Takes the lock of a temporary just made; false (descriptor closed) when a cleaner got there
// first and the entry is gone or about to go.
bool lockFresh(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

TESSARON_HOT std::vector<std::string> entryNames(int dirFd) {
    // The entries straight from the kernel: a directory stream would cost a status and two
    // flag changes of the descriptor, and a buffer of its own, for each folder listed.
    std::vector<std::string> names;
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return names;
    }
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t n = ::getdents64(listFd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            const std::string_view name = e->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
            at += e->d_reclen;
        }
    }
    ::close(listFd);
    return names;
}

TESSARON_HOT bool isTemporaryName(const std::string& entry, const std::string& target) {
    const std::string prefix = "." + target + ".tmp";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') {
            return false;
        }
    }
    return true;
}

int createTemporaryFile(int dirFd, const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = freshName(target);
        const int fd = ::openat(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        if (lockFresh(fd)) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

TESSARON_HOT int createTemporaryFolder(int dirFd, const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = freshName(target);
        if (::mkdirat(dirFd, name.c_str(), 0777) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue; // removed by a cleaner before we could hold it
        }
        if (lockFresh(fd)) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

TESSARON_HOT void forEachStaleTemporary(int dirFd, const std::string& target,
                                        StaleTemporaryVisit visit, void* context) {
    for (const std::string& name : entryNames(dirFd)) {
        if (!isTemporaryName(name, target)) {
            continue;
        }
        struct stat entry {};
        if (::fstatat(dirFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        int fd = -1;
        if (S_ISDIR(entry.st_mode)) {
            fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } else if (S_ISREG(entry.st_mode)) {
            const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
            fd = ::openat(dirFd, name.c_str(), O_RDONLY | flags);
            if (fd < 0) {
                fd = ::openat(dirFd, name.c_str(), O_WRONLY | flags);
            }
        }
        if (fd < 0) {
            continue; // not something this program makes
        }
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_dev == entry.st_dev && held.st_ino == entry.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            visit(context, name, fd);
        }
        ::close(fd);
    }
}

void removeStaleTemporaryFiles(int dirFd, const std::string& target) {
    forEachStaleTemporary(dirFd, target, [dirFd](const std::string& name, int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    });
}

} // namespace platform
