#pragma once

#include "util/Failure.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace util {

// A regular file open for reading, closed when destroyed: the one place where the readers of
// files meet the system (util sits below platform, so it has its own Windows form in windows/).
class RegularFile {
public:
    struct Refusal {
        std::string reason;  // the system's words, or what the entry is instead of a file
        bool folder = false; // the path names a folder
    };

    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` for reading, without blocking on a FIFO or a device, and gives its size; why
    // not when it is missing, is a dangling link, a folder, anything but a regular file, or
    // larger than `maxBytes` ("File too large").
    std::optional<Refusal> open(const std::filesystem::path& path, std::size_t maxBytes,
                                std::size_t& size);

    // Reads at most `n` bytes into `data`: how many, 0 at the end; or the system's reason.
    Expected<std::size_t> read(char* data, std::size_t n);

    // True when there is nothing at `path`, not even a dangling link.
    static bool missing(const std::filesystem::path& path);

private:
    std::intptr_t m_handle = -1; // a descriptor (POSIX) or a HANDLE (Windows); -1: none
};

} // namespace util
