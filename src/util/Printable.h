#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// A text from elsewhere (a path, a file's contents, a device's or the network's answer) made
// safe to print as one line: control characters (C0, DEL, C1) and bytes that are not UTF-8 are
// written as \xNN, at most `maxLen` characters (then "..."). Printable text passes unchanged.
std::string printable(std::string_view text, std::size_t maxLen = 4096);

// The same for a message of several lines: each line printable, the line breaks kept.
std::string printableLines(std::string_view text);

} // namespace util
