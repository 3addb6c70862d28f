#pragma once

#include <span>
#include <string_view>

namespace lang {

// One built-in English text. Entries not listed hold a single blank.
struct EnglishEntry {
    int index;
    std::string_view text;
};

// The built-in English texts that carry text, in ascending index order, UTF-8.
std::span<const EnglishEntry> englishEntries();

} // namespace lang
