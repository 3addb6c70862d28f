#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace util {

// Names travel through the program as UTF-8 (arguments, documents, settings, messages) and
// become paths only here. A path made straight from a narrow string takes the system's code
// page on Windows, not UTF-8, so every text-to-path and path-to-text step goes through these
// two. On POSIX both are the bytes as they are.

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace util
