#include "dali/Numbers.h"

#include "platform/Locale.h"

#include <charconv>
#include <string>

namespace dali {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Sign, digits with at most one separator and at least one digit, optional exponent: the whole
// text, nothing before or after ("inf", "nan", hexadecimal and blanks are not numbers).
bool isDecimalNumber(std::string_view s, char separator) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == separator) {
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
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == s.size();
}

} // namespace

char Get_Decimal_Separator() {
    const std::string symbol = platform::decimalSymbol();
    if (!symbol.empty() && (symbol[0] == ',' || symbol[0] == '.')) {
        return symbol[0];
    }
    return ',';
}

bool Text_To_Float(std::string_view text, char separator, double& value) {
    const char sep = separator == '.' ? '.' : ',';
    const char other = sep == '.' ? ',' : '.';
    std::string s(text);
    for (char& c : s) {
        if (c == other) {
            c = sep;
        }
    }
    if (!isDecimalNumber(s, sep)) {
        return false;
    }
    // Parsed locale-free: the separator becomes '.', a leading '+' is dropped.
    for (char& c : s) {
        if (c == sep) {
            c = '.';
        }
    }
    const std::size_t start = (!s.empty() && s[0] == '+') ? 1 : 0;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), parsed);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace dali
