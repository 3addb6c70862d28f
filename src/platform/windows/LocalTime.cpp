// The Windows form of platform/LocalTime.h.
#include "platform/LocalTime.h"

namespace platform {

std::tm localTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

} // namespace platform
