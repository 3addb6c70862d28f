#pragma once

#include "dali/DaliVocabulary.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The fixed English texts of the DALI tables' lists, in list order. They are stored in the
// documents as shown.
namespace dali {

inline constexpr std::array<std::string_view, 3> kRecallLevels = {
    vocab::kRecallNone, vocab::kRecallMinMax, vocab::kRecallOldValue};

inline constexpr std::array<std::string_view, 11> kFunctionTexts = {
    "Function Null", "Multiplication", "Division", "Addition",   "Subtraction", "Set Out",
    "Dim Up",        "Dim Down",       "Toggle",   "Ramp Start", "Ramp Stop"};

inline constexpr std::array<std::string_view, 9> kConditionTexts = {
    "No Condition",          "When Equal to Value",   "When Lower to Value",
    "When Greater to Value", "AND Logic with Value",  "OR Logic with Value",
    "XOR Logic with Value",  "NAND Logic with Value", "NOR Logic with Value"};

inline constexpr std::array<std::string_view, 17> kEventTexts = {
    "Button Released",  "Button Pressed",    "Short Press",     "Double Press",
    "Long Press Start", "Long Press Repeat", "Long Press Stop", "Button Free",
    "Button Stuck",     "No Movement",       "Vacant",          "Presence Sensor",
    "Movement",         "Still Vacant",      "Occupied",        "Still Occupied",
    "Movement Sensor"};

inline constexpr std::array<std::string_view, 2> kDevSenTexts = {vocab::kDevice, vocab::kSensor};

inline constexpr std::array<std::string_view, 10> kDeviceTypes = {
    "Fluorescent Lamp", "Emergency Lamp", "High Voltage Discharge", "Alogen Lamp",   "Dimmer",
    "Converter",        "Led Lamp",       "Actuator On Off",        "Color Control", "Sequencer"};

inline constexpr std::array<std::string_view, 7> kSensorTypes = {
    "Generic Input", "Push Button",  "Absolute Input", "Occupancy Sensor",
    "Light Sensor",  "Color Sensor", "Relative Input"};

inline constexpr std::array<std::string_view, 2> kNumBytesTexts = {"1", "2"};

// "DALI Channel 0" ... "DALI Channel 63", "DALI Group 1" ... "DALI Group 16", "DALI Broadcast".
const std::vector<std::string>& channelTexts();

// The condition an event text requires, or empty when `event` is none of the 17 event texts
// (compared exactly, letter case included).
std::string_view requiredCondition(std::string_view event);

} // namespace dali
