#include "dali/Numbers.h"

#include "platform/Locale.h"
#include "util/HotPath.h"

#include <charconv>
#include <cstdint>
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

// A number of the shape hasNumberShape accepts with "." as its point and no exponent, when its
// digits make an integer of at most 2^53 and it has at most 22 decimals: both that integer and
// the power of ten are then exact doubles, and their quotient is the correctly rounded value,
// the one from_chars gives. False, `value` unchanged, for any other.
TESSARON_HOT bool exactQuotient(const char* first, const char* end, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *first == '-';
    std::uint64_t digits = 0;
    int decimals = -1; // none before the point
    for (const char* p = negative ? first + 1 : first; p != end; ++p) {
        if (*p == '.') {
            decimals = 0;
            continue;
        }
        if (!isDigit(*p)) {
            return false; // an exponent
        }
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        if (digits > (std::uint64_t{1} << 53) || (decimals >= 0 && ++decimals > 22)) {
            return false;
        }
    }
    const double quotient = static_cast<double>(digits) / kPowersOfTen[decimals > 0 ? decimals : 0];
    value = negative ? -quotient : quotient;
    return true;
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
    // Either separator becomes a point, which the conversion reads independent of the process
    // locale. A typed number fits the buffer on the stack; a longer text is copied.
    const std::string_view typed = text.substr(b, e - b);
    const char other = separator == '.' ? ',' : '.';
    char small[32];
    std::string large;
    char* s = small;
    if (typed.size() > sizeof small) {
        large.resize(typed.size());
        s = large.data();
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        s[i] = typed[i] == separator || typed[i] == other ? '.' : typed[i];
    }
    const char* const end = s + typed.size();
    if (!hasNumberShape({s, typed.size()}, '.')) {
        return false;
    }
    const char* first = s;
    if (*first == '+') {
        ++first;
    }
    if (exactQuotient(first, end, value)) {
        return true;
    }
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(first, end, parsed);
    if (ec != std::errc() || ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace dali
