#pragma once

#include <string>

namespace platform {

// The decimal symbol of the user's regional settings; empty when it cannot be read.
std::string decimalSymbol();

} // namespace platform
