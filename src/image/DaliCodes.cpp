#include "image/DaliCodes.h"

#include "util/HotPath.h"

#include <array>

namespace image::codes {

namespace {

// The events and values of the one event list, split as the compiler reads them.
constexpr int conditionCode(std::string_view text) {
    for (const Code& c : dali::kConditionList) {
        if (c.text == text) {
            return c.code;
        }
    }
    return -1;
}

constexpr auto kButtonEvents = [] {
    std::array<Code, dali::kButtonEventCount> events{};
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i] = {dali::kEventList[i].text, dali::kEventList[i].code};
    }
    return events;
}();

constexpr std::size_t kOccupancyCount = std::size(dali::kEventList) - dali::kButtonEventCount;
constexpr auto kOccupancy = [] {
    std::array<OccupancyValue, kOccupancyCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const dali::EventItem& e = dali::kEventList[dali::kButtonEventCount + i];
        values[i] = {e.text, e.code, conditionCode(e.condition)};
    }
    return values;
}();
static_assert(conditionCode(dali::kConditionEqual) == kConditionEqual &&
              conditionCode(dali::kConditionAnd) == kConditionAnd &&
              conditionCode(dali::kConditionNand) == kConditionNand);

} // namespace

TESSARON_HOT std::span<const Code> sensorTypes() {
    return dali::kSensorTypeList;
}
TESSARON_HOT std::span<const Code> deviceTypes() {
    return dali::kDeviceTypeList;
}
TESSARON_HOT std::span<const Code> buttonEvents() {
    return kButtonEvents;
}
TESSARON_HOT std::span<const Code> functions() {
    return dali::kFunctionList;
}
TESSARON_HOT std::span<const Code> conditions() {
    return dali::kConditionList;
}
TESSARON_HOT std::span<const OccupancyValue> occupancyValues() {
    return kOccupancy;
}

// A linear search. The empty result keeps an unknown text apart from a real code 0 such as
// "Function Null".
TESSARON_HOT std::optional<int> find(std::span<const Code> table, std::string_view text) {
    for (const Code& c : table) {
        if (c.text == text) {
            return c.code;
        }
    }
    return std::nullopt;
}

std::string_view nameOf(std::span<const Code> table, int code) {
    for (const Code& c : table) {
        if (c.code == code) {
            return c.text;
        }
    }
    return {};
}

} // namespace image::codes
