#pragma once

#include <string>
#include <string_view>

namespace dali {

// "," or "." from a regional decimal symbol: its first character when that is one of them,
// "," for anything else and for an empty symbol.
char decimalSeparatorOf(std::string_view regionalSymbol);

// The decimal separator of the user's regional settings, as decimalSeparatorOf gives it.
char Get_Decimal_Separator();

// Where Get_Decimal_Separator reads the regional symbol: tests set their own; nullptr restores
// the platform's (platform::regionalDecimalSymbol).
using DecimalSymbolSource = std::string (*)();
void setDecimalSymbolSource(DecimalSymbolSource source);

// A typed number with "," or "." as its decimal separator, whichever `separator` is: both are
// accepted. An optional sign, digits with at most one separator, an optional exponent; blanks
// at either end are ignored. False (and `value` unchanged) for anything else.
bool Text_To_Float(std::string_view text, char separator, double& value);

} // namespace dali
