#pragma once

#include <string>

namespace platform {

// The decimal symbol of the user's regional settings (LC_NUMERIC of the environment), read
// without changing the process's own locale. Empty when it cannot be read.
std::string regionalDecimalSymbol();

} // namespace platform
