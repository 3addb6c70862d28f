#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `data` to `target` whole: a temporary file in the same folder, flushed, then renamed
// over the target. A crash leaves the old file or the new one, never half of one.
// On failure returns false, leaves the target as it was and puts the reason into `error`.
bool writeFileAtomic(const std::filesystem::path& target, std::string_view data,
                     std::string& error);

// Reads a whole file. On failure returns false and puts the reason into `error`.
bool readWholeFile(const std::filesystem::path& path, std::string& data, std::string& error);

} // namespace platform
