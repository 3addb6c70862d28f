#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

// Writes `data` to a fresh temporary file beside `target` and flushes it; the target is untouched.
bool writeTemporary(const std::filesystem::path& target, std::string_view data,
                    std::filesystem::path& tmp, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = errnoText(ENOENT);
        return false;
    }
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) {
        error = errnoText(EISDIR);
        return false;
    }
    // A write-protected target stays protected: refuse as the plain write would. A file its
    // owner may not write counts as write-protected for every user, the superuser included.
    struct stat targetStat {};
    const bool targetExists = ::stat(target.c_str(), &targetStat) == 0;
    if (targetExists && (targetStat.st_mode & S_IWUSR) == 0) {
        error = errnoText(EACCES);
        return false;
    }
    if (targetExists && access(target.c_str(), W_OK) != 0) {
        error = errnoText(errno);
        return false;
    }

    std::random_device rd;
    std::string tmpName = "." + target.filename().string() + ".tmp" + std::to_string(rd());
    tmp = folder / tmpName;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // The new file keeps the permissions of the one it replaces.
    if (fd >= 0 && targetExists) {
        (void)::fchmod(fd, targetStat.st_mode & 07777);
    }
    if (fd < 0) {
        error = errnoText(errno);
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errnoText(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = errnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeFilesAtomic(std::span<const FileToWrite> files, std::size_t& failed,
                      std::size_t& replaced, std::string& error) {
    std::vector<std::filesystem::path> temporaries(files.size());
    auto removeFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < temporaries.size(); ++i) {
            if (!temporaries[i].empty()) {
                ::unlink(temporaries[i].c_str());
            }
        }
    };
    replaced = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!writeTemporary(files[i].target, files[i].data, temporaries[i], error)) {
            temporaries[i].clear();
            removeFrom(0);
            failed = i;
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), files[i].target.c_str()) != 0) {
            error = errnoText(errno);
            removeFrom(i);
            failed = i;
            replaced = i;
            return false;
        }
    }
    return true;
}

bool writeFileAtomic(const std::filesystem::path& target, std::string_view data,
                     std::string& error) {
    const FileToWrite file{target, data};
    std::size_t failed = 0;
    std::size_t replaced = 0;
    return writeFilesAtomic(std::span(&file, 1), failed, replaced, error);
}

} // namespace platform
