#pragma once

#include "dali/DaliVocabulary.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The fixed English texts of the DALI tables' lists, in list order, each with the code the
// gateway gets for it. They are stored in the documents as shown. The dialog's lists, its
// checks, the image compiler and the decoder all take them from these tables, so a text added
// to a list has its code in the same line.
namespace dali {

struct ListItem {
    std::string_view text;
    int code;
};

// An event of a function's Event / Value: the value it stands for and the condition it requires.
struct EventItem {
    std::string_view text;
    int code;
    std::string_view condition;
};

inline constexpr std::array<std::string_view, 3> kRecallLevels = {
    vocab::kRecallNone, vocab::kRecallMinMax, vocab::kRecallOldValue};

inline constexpr ListItem kFunctionList[] = {
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},   {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},    {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
};

inline constexpr ListItem kConditionList[] = {
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8},
};

inline constexpr std::string_view kConditionEqual = "When Equal to Value";
inline constexpr std::string_view kConditionNand = "NAND Logic with Value";
inline constexpr std::string_view kConditionAnd = "AND Logic with Value";

// The first nine are the push-button events, which a rule's Event takes too.
inline constexpr std::size_t kButtonEventCount = 9;
inline constexpr EventItem kEventList[] = {
    {"Button Released", 0, kConditionEqual},
    {"Button Pressed", 1, kConditionEqual},
    {"Short Press", 2, kConditionEqual},
    {"Double Press", 5, kConditionEqual},
    {"Long Press Start", 9, kConditionEqual},
    {"Long Press Repeat", 11, kConditionEqual},
    {"Long Press Stop", 12, kConditionEqual},
    {"Button Free", 14, kConditionEqual},
    {"Button Stuck", 15, kConditionEqual},
    {"No Movement", 1, kConditionNand},
    {"Vacant", 2, kConditionNand},
    {"Presence Sensor", 8, kConditionNand},
    {"Movement", 1, kConditionAnd},
    {"Still Vacant", 4, kConditionAnd},
    {"Occupied", 2, kConditionAnd},
    {"Still Occupied", 6, kConditionAnd},
    {"Movement Sensor", 8, kConditionAnd},
};

inline constexpr ListItem kDeviceTypeList[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9},
};

inline constexpr ListItem kSensorTypeList[] = {
    {"Generic Input", 0}, {"Push Button", 1},  {"Absolute Input", 2}, {"Occupancy Sensor", 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
};
inline constexpr int kPushButtonCode = 1; // the sensor type whose events have names

namespace detail {
template <class Item, std::size_t N>
constexpr std::array<std::string_view, N> textsOf(const Item (&items)[N]) {
    std::array<std::string_view, N> texts{};
    for (std::size_t i = 0; i < N; ++i) {
        texts[i] = items[i].text;
    }
    return texts;
}
template <class Item, std::size_t N> constexpr bool distinct(const Item (&items)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (items[i].text == items[j].text || items[i].code == items[j].code) {
                return false;
            }
        }
    }
    return true;
}
} // namespace detail

// A code that two texts share could not be read back into the text it came from.
static_assert(detail::distinct(kFunctionList) && detail::distinct(kConditionList) &&
              detail::distinct(kDeviceTypeList) && detail::distinct(kSensorTypeList));

// The lists as the dialog offers them.
inline constexpr auto kFunctionTexts = detail::textsOf(kFunctionList);
inline constexpr auto kConditionTexts = detail::textsOf(kConditionList);
inline constexpr auto kEventTexts = detail::textsOf(kEventList);
inline constexpr auto kDeviceTypes = detail::textsOf(kDeviceTypeList);
inline constexpr auto kSensorTypes = detail::textsOf(kSensorTypeList);

inline constexpr std::array<std::string_view, 2> kDevSenTexts = {vocab::kDevice, vocab::kSensor};

inline constexpr std::array<std::string_view, 2> kNumBytesTexts = {"1", "2"};

// "DALI Channel 0" ... "DALI Channel 63", "DALI Group 1" ... "DALI Group 16", "DALI Broadcast".
const std::vector<std::string>& channelTexts();

// The condition an event text requires, or empty when `event` is none of the 17 event texts
// (compared exactly, letter case included).
std::string_view requiredCondition(std::string_view event);

// The listed type a rule's Type stands for, as the check reads it: trimmed, letter case
// ignored, in the device types for a device rule and the sensor types for a sensor rule;
// nothing when it is none of them.
const ListItem* listedType(std::string_view type, bool sensor);

// What the device gets for a Functions cell, as the image compiler reads it.
int channelIndex(std::string_view channel); // the addressing index, 0 to 255

} // namespace dali
