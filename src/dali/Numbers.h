#pragma once

#include <string_view>

namespace dali {

// The decimal separator of the user's regional settings: ',' or '.'; ',' when the setting
// is anything else, empty or cannot be read.
char Get_Decimal_Separator();

// A typed number with either ',' or '.' as its decimal separator: every ',' / '.' becomes the
// separator `separator`, then the whole text must be one number. False when it is not.
bool Text_To_Float(std::string_view text, char separator, double& value);

} // namespace dali
