#include "platform/Locale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace platform {

std::string regionalDecimalSymbol() {
    // A private locale object: setlocale() would change how the whole process formats numbers.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) {
        return {};
    }
    const char* symbol = nl_langinfo_l(RADIXCHAR, loc);
    std::string result = symbol != nullptr ? symbol : "";
    freelocale(loc);
    return result;
}

} // namespace platform
