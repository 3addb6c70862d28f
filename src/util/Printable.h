#pragma once

#include "util/Convert.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// How much of a path or a message the commands print: enough for any real path.
inline constexpr std::size_t kPrintableOutputMax = 4096;

// A message of several lines made printable as `printable` does each line, nothing cut and the
// line breaks kept.
std::string printableLines(std::string_view text);

} // namespace util
