// The Windows form of platform/Locale.h: the decimal symbol of the user's regional settings.
#include "platform/Locale.h"

#include "platform/windows/SystemText.h"

#include <windows.h>

namespace platform {

std::string regionalDecimalSymbol() {
    wchar_t symbol[8] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    return n > 1 ? windows::fromWide(std::wstring_view(symbol, static_cast<std::size_t>(n - 1)))
                 : std::string();
}

} // namespace platform
