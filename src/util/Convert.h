#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One conversion helper per rule; every reader and check uses these.
namespace util {

// An integer as a person types one: decimal digits with an optional leading "-", within
// 32 bits. Blanks, "+", hexadecimal, fractions or trailing characters make it not an integer.
std::optional<int> parseInt(std::string_view text);

// parseInt, with `fallback` for text that is not an integer.
inline int toIntOr(std::string_view text, int fallback) {
    const std::optional<int> value = parseInt(text);
    return value ? *value : fallback;
}

// parseInt, with -1 for text that is not an integer.
inline int toIntOrMinus1(std::string_view text) {
    return toIntOr(text, -1);
}

// Text without blanks and control characters (code 0 to 32) at both ends.
std::string trimmed(std::string_view text);

// The part of `text` that trimmed() gives, without a copy.
std::string_view trimmedView(std::string_view text);

// Upper case of the ASCII letters a to z; other characters unchanged.
std::string toUpperAscii(std::string_view text);

// Lower case of the ASCII letters A to Z; other characters unchanged.
std::string toLowerAscii(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

// A text from elsewhere (a device, a peer) made fit for a log line, standard output or a label:
// control characters (C0, DEL, C1) and bytes that are not UTF-8 written as \n, \r, \t or \xNN,
// and the text cut to at most `maxBytes` bytes on a character boundary, "..." marking the cut.
// Applied twice it changes nothing more (a backslash stays as it is).
inline constexpr std::size_t kPrintableMax = 200;
std::string printable(std::string_view text, std::size_t maxBytes = kPrintableMax);

// Equal when only the case of the ASCII letters a to z differs.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// True when `name` is one plain file or folder name: not empty, no separator, not "." or "..".
bool isPlainName(std::string_view name);

// The low 8 bits of a value.
inline unsigned char low8(int value) {
    return static_cast<unsigned char>(value & 0xFF);
}

} // namespace util
