/*
 * Opens a file through a POSIX descriptor, refuses it unless it is a regular file within the
 * caller's size limit, and hands out its bytes in pieces. A caller opens first, then reads until 0
 * comes back; opening again lets go of the file before. Type and size are asked of the descriptor,
 * not the path, so they belong to the very file that is read.
 */
#include "util/RegularFile.h"

#include "util/HotPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

RegularFile::~RegularFile() {
    if (m_handle >= 0) {
        ::close(static_cast<int>(m_handle));
    }
}

TESSARON_HOT std::optional<RegularFile::Refusal>
RegularFile::open(const std::filesystem::path& path, std::size_t maxBytes, std::size_t& size) {
    if (m_handle >= 0) {
        ::close(static_cast<int>(m_handle)); // opened again: the file before is let go
        m_handle = -1;
    }
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of waiting for
    // one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Kept here because the lstat below may overwrite errno.
        const int err = errno;
        struct stat link {};
        if (err == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return Refusal{"Symbolic link to a file that does not exist"};
        }
        return Refusal{std::strerror(err)};
    }
    // Stored before the checks, so that after a refusal the destructor or the next open still
    // closes it.
    m_handle = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Refusal{std::strerror(errno)};
    }
    if (S_ISDIR(st.st_mode)) {
        return Refusal{std::strerror(EISDIR), true};
    }
    if (!S_ISREG(st.st_mode)) {
        return Refusal{"Not a regular file"};
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return Refusal{std::strerror(EFBIG)};
    }
    size = static_cast<std::size_t>(st.st_size);
    return std::nullopt;
}

bool RegularFile::missing(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

TESSARON_HOT Expected<std::size_t> RegularFile::read(char* data, std::size_t n) {
    for (;;) {
        const ssize_t r = ::read(static_cast<int>(m_handle), data, n);
        if (r >= 0) {
            return static_cast<std::size_t>(r);
        }
        // EINTR means a signal came before any byte was read: the loop asks again.
        if (errno != EINTR) {
            return Failure{std::strerror(errno)};
        }
    }
}

} // namespace util
