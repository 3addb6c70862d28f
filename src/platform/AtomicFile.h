#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Writes `data` to `target` whole: a temporary file in the same folder, flushed, then renamed
// over the target. A crash leaves the old file or the new one, never half of one.
// On failure returns false, leaves the target as it was and puts the reason into `error`.
bool writeFileAtomic(const std::filesystem::path& target, std::string_view data,
                     std::string& error);

// Writes all of `data` to the descriptor `fd`, again after interrupted or short writes.
// False with errno set when a write fails.
bool writeAll(int fd, std::string_view data);

struct FileToWrite {
    std::filesystem::path target;
    std::string_view data;
};

// Writes several files as one set: every temporary file is written and flushed first, and only
// then are they renamed over their targets, in order. A failure while writing leaves every
// target as it was. On failure returns false with the index of the file concerned in `failed`,
// the number of targets already replaced in `replaced` (0 unless a rename failed) and the
// reason in `error`.
bool writeFilesAtomic(std::span<const FileToWrite> files, std::size_t& failed,
                      std::size_t& replaced, std::string& error);

} // namespace platform
