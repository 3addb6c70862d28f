/*
 * Text helpers for untrusted or hand-typed bytes: strict integer parsing, trimming, ASCII case
 * folding, UTF-8 checking and escaping for display. They work byte by byte and ignore the locale,
 * so UTF-8 letters outside ASCII pass through case folding unchanged. utf8Char() is the shared
 * decoder: isValidUtf8() steps through a text by the lengths it returns, and printable() also uses
 * its code points to choose between copying and escaping. No state is kept between calls.
 */
#include "util/Convert.h"

#include "util/HotPath.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace util {

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The explicit length 3 makes the zero byte part of the set; built from the bare literal, the
    // view would end before it. A name with a zero inside would then pass, and be cut short
    // wherever it is used as a C string.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

TESSARON_HOT std::optional<int> parseInt(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) {
        ++p;
    }
    if (p == end) {
        return std::nullopt;
    }
    // Leading zeros are digits like any other; the value stops at 2^31, the magnitude of the
    // least int.
    std::uint64_t value = 0;
    do {
        // Unsigned arithmetic makes one test enough: a character below '0' wraps to a huge number,
        // so '/' (47) gives 4294967295 and is refused as more than 9.
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) {
            return std::nullopt;
        }
        value = value * 10 + digit;
        // Checked after each digit, so the value before the next multiplication is at most 2^31
        // and the 64-bit product cannot overflow, however long the text is.
        if (value > 2147483648ULL) {
            return std::nullopt;
        }
    } while (++p != end);
    if (negative) {
        // Negated in 64 bits because 2147483648 does not fit an int, while -2147483648 does.
        return static_cast<int>(-static_cast<std::int64_t>(value));
    }
    // The loop lets 2147483648 through for the negative case; without a sign it is one too many.
    if (value > 2147483647ULL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

TESSARON_HOT std::string_view trimmedView(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative, and UTF-8
    // letters at the ends would be trimmed as blanks.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) {
        --e;
    }
    // The result points into the caller's text and must not outlive it. For a text of blanks alone
    // b has reached e, which gives an empty view.
    return text.substr(b, e - b);
}

std::string trimmed(std::string_view text) {
    return std::string(trimmedView(text));
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 character at `i` (with its code point), 0 when there is none.
std::size_t utf8Char(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // The last byte needed is at i + extra, so a character cut off by the end of the text is
    // refused before anything past it is read.
    if (i + extra >= s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A4 starts as 3 and becomes 3 * 64 + 0x24 =
        // 0xE4.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The bit patterns alone also admit overlong forms (C0 80 decodes to 0), surrogates and values
    // past the Unicode range.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

} // namespace

bool isValidUtf8(std::string_view s) {
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8Char(s, i, cp);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string printable(std::string_view text, std::size_t maxBytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // Going past maxBytes is what marks the text as too long, so the loop runs until that has
    // happened and leaves the rest unread.
    while (i < text.size() && out.size() <= maxBytes) {
        std::uint32_t cp = 0;
        const std::size_t len = utf8Char(text, i, cp);
        if (len != 0 && cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp >= 0xA0)) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // One escape per byte: a C1 control stands for its two bytes.
        for (const std::size_t end = i + (len == 0 ? 1 : len); i < end; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b == '\n') {
                out += "\\n";
            } else if (b == '\r') {
                out += "\\r";
            } else if (b == '\t') {
                out += "\\t";
            } else {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
    }
    if (out.size() > maxBytes) {
        std::size_t cut = maxBytes >= 3 ? maxBytes - 3 : 0;
        // out[cut] is the first byte dropped. If it continues a character, the cut moves back to
        // that character's first byte: with three bytes at 6 to 8 and cut at 7, it becomes 6 and
        // the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
        out += "...";
    }
    return out;
}

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace util
