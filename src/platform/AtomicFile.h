#pragma once

#include "util/FileError.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Writes `data` to `target` whole: a temporary file in the same folder, flushed, then renamed
// over the target. A crash leaves the old file or the new one, never half of one.
// On failure leaves the target as it was and returns why (NotWritten, naming the target).
[[nodiscard]] std::optional<util::FileError> writeFileAtomic(const std::filesystem::path& target,
                                                             std::string_view data);

// Writes all of `data` to the descriptor `fd`, again after interrupted or short writes.
// False with errno set when a write fails.
bool writeAll(int fd, std::string_view data);

struct FileToWrite {
    std::filesystem::path target;
    std::string_view data;
};

// Writes several files as one set: every temporary file is written and flushed first, and only
// then are they renamed over their targets, in order. A failure while writing leaves every
// target as it was (NotWritten); a rename that fails after others succeeded gives
// PartlyWritten. The error names the file concerned.
[[nodiscard]] std::optional<util::FileError> writeFilesAtomic(std::span<const FileToWrite> files);

} // namespace platform
