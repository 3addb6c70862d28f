#pragma once

#include "dali/DaliLists.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The codes the gateway understands for the texts of the DALI documents: the DALI lists'
// own tables (dali/DaliLists.h), used both to build the images and to describe them.
namespace image::codes {

using Code = dali::ListItem;

std::span<const Code> sensorTypes();  // input devices (sensor flag 1)
std::span<const Code> deviceTypes();  // control gear (sensor flag 0)
std::span<const Code> buttonEvents(); // push-button events of rules and functions
std::span<const Code> functions();
std::span<const Code> conditions();

// A function value's occupancy texts and the condition each is written with.
struct OccupancyValue {
    std::string_view text;
    int code;
    int condition;
};
std::span<const OccupancyValue> occupancyValues();
inline constexpr int kPushButton = dali::kPushButtonCode;
inline constexpr int kConditionEqual = 1;
inline constexpr int kConditionAnd = 4;
inline constexpr int kConditionNand = 7;

// The code of an exact text (case and blanks count); nothing when the table lacks it.
std::optional<int> find(std::span<const Code> table, std::string_view text);
// The text of a code (its first entry); empty when the table lacks it.
std::string_view nameOf(std::span<const Code> table, int code);

// Addressing index: 0 to 63 channels, 64 to 79 groups 1 to 16, 80 broadcast.
inline constexpr int kGroupBase = 63; // group g is index g + 63
inline constexpr int kBroadcast = 80;
inline constexpr int kAddressingIndexes = 81;

} // namespace image::codes
