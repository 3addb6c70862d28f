#include "dali/Numbers.h"

#include "platform/Locale.h"
#include "util/HotPath.h"

#include <charconv>
#include <string>

namespace dali {

char decimalSeparatorOf(std::string_view regionalSymbol) {
    if (!regionalSymbol.empty() && (regionalSymbol[0] == ',' || regionalSymbol[0] == '.')) {
        return regionalSymbol[0];
    }
    return ',';
}

namespace {

DecimalSymbolSource g_symbolSource = nullptr;

} // namespace

void setDecimalSymbolSource(DecimalSymbolSource source) {
    g_symbolSource = source;
}

char Get_Decimal_Separator() {
    return decimalSeparatorOf(g_symbolSource != nullptr ? g_symbolSource()
                                                        : platform::regionalDecimalSymbol());
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The number's shape, checked before conversion so that from_chars never sees "inf", "nan"
// or hexadecimal, which a person does not type as a number.
TESSARON_HOT bool hasNumberShape(std::string_view s, char point) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == point) {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == s.size();
}

} // namespace

TESSARON_HOT bool Text_To_Float(std::string_view text, char separator, double& value) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlank(text[b])) {
        ++b;
    }
    while (e > b && isBlank(text[e - 1])) {
        --e;
    }
    // Either separator becomes the one of the regional settings; the conversion itself then
    // reads it as a point, independent of the process locale.
    std::string s(text.substr(b, e - b));
    const char other = separator == '.' ? ',' : '.';
    for (char& c : s) {
        if (c == other) {
            c = separator;
        }
    }
    if (!hasNumberShape(s, separator)) {
        return false;
    }
    for (char& c : s) {
        if (c == separator) {
            c = '.';
        }
    }
    const char* first = s.data();
    if (*first == '+') {
        ++first;
    }
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), parsed);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace dali
