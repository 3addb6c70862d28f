#pragma once

#include "dali/DaliDocuments.h"
#include "dali/DaliGrids.h"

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
    {"Function", fun::kFunction, &FunctionRow::function},
    {"Condition", fun::kCondition, &FunctionRow::condition},
    {"Value", fun::kValue, &FunctionRow::value},
    {"Channel", fun::kChannel, &FunctionRow::channel},
    {"Val", fun::kBrightness, &FunctionRow::val},
    {"Next_Function", fun::kNextFunction, &FunctionRow::nextFunction},
    {"Mnemonic", fun::kMnemonic, &FunctionRow::mnemonic},
}};

// After `Enable`, which is the check box of column 1.
inline constexpr std::array<TextField<RuleRow>, 11> kRule = {{
    {"DeviceSensor", rule::kDevSen, &RuleRow::deviceSensor},
    {"Type", rule::kType, &RuleRow::type},
    {"ChannelNumber", rule::kChannelNumber, &RuleRow::channelNumber},
    {"Instance", rule::kInstance, &RuleRow::instance},
    {"Command", rule::kCommand, &RuleRow::command},
    {"TimeSend", rule::kTimeSend, &RuleRow::timeSend},
    {"TimeOut", rule::kTimeOut, &RuleRow::timeOut},
    {"Function", rule::kFunction, &RuleRow::function},
    {"Position", rule::kPosition, &RuleRow::position},
    {"NumBytes", rule::kNumBytes, &RuleRow::numBytes},
    {"Mnemonic", rule::kMnemonic, &RuleRow::mnemonic},
}};

} // namespace dali::fields
