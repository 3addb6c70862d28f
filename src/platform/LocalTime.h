#pragma once

#include <ctime>

namespace platform {

// `time` in the user's time zone, read without the shared buffer of std::localtime.
std::tm localTime(std::time_t time);

} // namespace platform
