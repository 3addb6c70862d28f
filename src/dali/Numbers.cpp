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
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(first, end, parsed);
    if (ec != std::errc() || ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace dali
