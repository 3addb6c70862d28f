#include "platform/OwnerLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

LockRefusal failed(const std::filesystem::path& file, std::string reason) {
    LockRefusal r;
    r.kind = LockRefusal::Kind::Failed;
    r.lockFile = file;
    r.reason = std::move(reason);
    return r;
}

std::string systemWords(int error) {
    return std::strerror(error);
}

// The process that holds a lock on the file of device `dev` and inode `ino`, from the kernel's
// table of locks; nothing when the table is not there or names no one (the holder ended between
// the refusal and the look).
std::optional<LockHolder> holderOf(dev_t dev, ino_t ino) {
    std::ifstream locks("/proc/locks");
    if (!locks) {
        return std::nullopt;
    }
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(dev), minor(dev),
                  static_cast<unsigned long long>(ino));
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131074 0 EOF"; a waiter's line holds "->".
        if (line.find("->") != std::string::npos) {
            continue;
        }
        std::istringstream in(line);
        std::string number, kind, advisory, access, pid, file;
        if (!(in >> number >> kind >> advisory >> access >> pid >> file) || file != wanted) {
            continue;
        }
        LockHolder h;
        try {
            h.pid = std::stol(pid);
        } catch (...) {
            continue;
        }
        std::ifstream comm("/proc/" + pid + "/comm");
        std::getline(comm, h.program);
        return h;
    }
    return std::nullopt;
}

bool safeFolder(const std::filesystem::path& folder, std::string& reason) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        reason = systemWords(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = "not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        reason = "not the user's own folder, or writable by others";
        return false;
    }
    return true;
}

} // namespace

struct OwnerLockAccess {
    static OwnerLock make(int fd) {
        OwnerLock lock;
        lock.m_handle = fd;
        return lock;
    }
};

void OwnerLock::release() {
    if (m_handle >= 0) {
        // Closing the descriptor drops the lock.
        ::close(static_cast<int>(m_handle));
        m_handle = -1;
    }
}

LockAttempt tryLock(const std::filesystem::path& lockFile, LockMode mode) {
    LockAttempt attempt;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        attempt.refusal = failed(lockFile, systemWords(errno));
        return attempt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        attempt.refusal = failed(lockFile, "not a regular file");
        return attempt;
    }
    const int operation = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            attempt.refusal = failed(lockFile, systemWords(error));
            return attempt;
        }
        LockRefusal r;
        r.kind = LockRefusal::Kind::Held;
        r.lockFile = lockFile;
        r.holder = holderOf(st.st_dev, st.st_ino);
        attempt.refusal = std::move(r);
        return attempt;
    }
    attempt.lock = OwnerLockAccess::make(fd);
    return attempt;
}

std::optional<LockRefusal> lockFolder(std::filesystem::path& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string reason;
    if (runtime != nullptr && runtime[0] == '/' && safeFolder(runtime, reason)) {
        folder = std::filesystem::path(runtime) / "tessaron";
    } else {
        std::error_code ec;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
        if (ec) {
            temporary = "/tmp";
        }
        folder = temporary / ("tessaron-" + std::to_string(::geteuid()));
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failed(folder, systemWords(errno));
    }
    if (!safeFolder(folder, reason)) {
        return failed(folder, reason);
    }
    return std::nullopt;
}

} // namespace platform
