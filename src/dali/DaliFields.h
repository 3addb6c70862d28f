#pragma once

#include "dali/DaliDocuments.h"
#include "dali/DaliGrids.h"
#include "dali/DaliVocabulary.h"

#include <array>
#include <string>

// Where each text value of a DALI2_Access.xml row lives: its attribute, in write order, and its
// table column. The reader, the writer and the grids all walk these lists.
namespace dali::fields {

template <typename Row> struct TextField {
    const char* attribute;
    int column;
    std::string Row::*member;
};

inline constexpr std::array<TextField<FunctionRow>, 7> kFunction = {{
    {vocab::function::kFunction, fun::kFunction, &FunctionRow::function},
    {vocab::function::kCondition, fun::kCondition, &FunctionRow::condition},
    {vocab::function::kValue, fun::kValue, &FunctionRow::value},
    {vocab::function::kChannel, fun::kChannel, &FunctionRow::channel},
    {vocab::function::kVal, fun::kBrightness, &FunctionRow::val},
    {vocab::function::kNextFunction, fun::kNextFunction, &FunctionRow::nextFunction},
    {vocab::function::kMnemonic, fun::kMnemonic, &FunctionRow::mnemonic},
}};

// After `Enable`, which is the check box of column 1.
inline constexpr std::array<TextField<RuleRow>, 11> kRule = {{
    {vocab::rule::kDeviceSensor, rule::kDevSen, &RuleRow::deviceSensor},
    {vocab::rule::kType, rule::kType, &RuleRow::type},
    {vocab::rule::kChannelNumber, rule::kChannelNumber, &RuleRow::channelNumber},
    {vocab::rule::kInstance, rule::kInstance, &RuleRow::instance},
    {vocab::rule::kCommand, rule::kCommand, &RuleRow::command},
    {vocab::rule::kTimeSend, rule::kTimeSend, &RuleRow::timeSend},
    {vocab::rule::kTimeOut, rule::kTimeOut, &RuleRow::timeOut},
    {vocab::rule::kFunction, rule::kFunction, &RuleRow::function},
    {vocab::rule::kPosition, rule::kPosition, &RuleRow::position},
    {vocab::rule::kNumBytes, rule::kNumBytes, &RuleRow::numBytes},
    {vocab::rule::kMnemonic, rule::kMnemonic, &RuleRow::mnemonic},
}};

} // namespace dali::fields
