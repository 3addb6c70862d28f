#include "platform/Locale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace platform {

std::string decimalSymbol() {
    // The user's own numeric locale from the environment, without touching the process's.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        return {};
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string symbol = radix != nullptr ? radix : "";
    freelocale(loc);
    return symbol;
}

} // namespace platform
