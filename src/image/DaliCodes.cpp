/*
 * Holds the fixed tables that pair the texts of the DALI documents with numeric codes, and
 * searches them in both directions. Callers pick a table through its accessor and pass it to find
 * or nameOf. The tables have static storage, so the spans and the texts returned stay valid for
 * the whole run.
 */
#include "image/DaliCodes.h"

#include "util/HotPath.h"

namespace image::codes {

namespace {

// These codes overlap with those of kDeviceTypes: 1 is "Push Button" here and "Emergency Lamp"
// there, so a code means something only together with its table.
constexpr Code kSensorTypes[] = {
    {"Generic Input", 0}, {"Push Button", 1},  {"Absolute Input", 2}, {"Occupancy Sensor", 3},
    {"Light Sensor", 4},  {"Color Sensor", 5}, {"Relative Input", 6},
};

// Texts are compared as spelled here, "Alogen Lamp" included; changing one stops documents with
// the old spelling from matching.
constexpr Code kDeviceTypes[] = {
    {"Fluorescent Lamp", 0}, {"Emergency Lamp", 1},  {"High Voltage Discharge", 2},
    {"Alogen Lamp", 3},      {"Dimmer", 4},          {"Converter", 5},
    {"Led Lamp", 6},         {"Actuator On Off", 7}, {"Color Control", 8},
    {"Sequencer", 9},
};

// The codes have gaps, so a code is not a position in the table: "Double Press" is entry 3 but
// code 5.
constexpr Code kButtonEvents[] = {
    {"Button Released", 0},  {"Button Pressed", 1},   {"Short Press", 2},
    {"Double Press", 5},     {"Long Press Start", 9}, {"Long Press Repeat", 11},
    {"Long Press Stop", 12}, {"Button Free", 14},     {"Button Stuck", 15},
};

constexpr Code kFunctions[] = {
    {"Function Null", 0}, {"Multiplication", 1}, {"Division", 2},   {"Addition", 3},
    {"Subtraction", 4},   {"Set Out", 17},       {"Dim Up", 18},    {"Dim Down", 19},
    {"Toggle", 20},       {"Ramp Start", 21},    {"Ramp Stop", 22},
};

constexpr Code kConditions[] = {
    {"No Condition", 0},          {"When Equal to Value", 1},   {"When Lower to Value", 2},
    {"When Greater to Value", 3}, {"AND Logic with Value", 4},  {"OR Logic with Value", 5},
    {"XOR Logic with Value", 6},  {"NAND Logic with Value", 7}, {"NOR Logic with Value", 8},
};

// Some texts share a code and differ only in the condition: "Vacant" and "Occupied" are both 2,
// the first with NAND and the second with AND. The code alone does not identify the text.
constexpr OccupancyValue kOccupancy[] = {
    {"No Movement", 1, kConditionNand},     {"Movement", 1, kConditionAnd},
    {"Vacant", 2, kConditionNand},          {"Occupied", 2, kConditionAnd},
    {"Still Vacant", 4, kConditionAnd},     {"Still Occupied", 6, kConditionAnd},
    {"Presence Sensor", 8, kConditionNand}, {"Movement Sensor", 8, kConditionAnd},
};

} // namespace

TESSARON_HOT std::span<const Code> sensorTypes() {
    return kSensorTypes;
}
TESSARON_HOT std::span<const Code> deviceTypes() {
    return kDeviceTypes;
}
TESSARON_HOT std::span<const Code> buttonEvents() {
    return kButtonEvents;
}
TESSARON_HOT std::span<const Code> functions() {
    return kFunctions;
}
TESSARON_HOT std::span<const Code> conditions() {
    return kConditions;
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
