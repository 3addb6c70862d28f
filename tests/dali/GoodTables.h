/*
 * Builds a set of DALI tables with valid entries that a test can alter before handing them to the
 * code it checks.
 */
#pragma once

#include "dali/DaliDocuments.h"

#include <memory>

namespace testing_support {

// Three good functions and two good active rules; each case spoils one value.
inline std::unique_ptr<dali::DaliAccessValues> goodTables() {
    auto t = std::make_unique<dali::DaliAccessValues>();
    t->functions[0] = {"Toggle", "When Equal to Value", "Short Press", "DALI Group 1", "", "2",
                       "Hall"};
    t->functions[1] = {"Set Out", "AND Logic with Value", "Occupied", "DALI Channel 4", "200", "",
                       "Desk"};
    t->functions[2] = {"Addition", "When Greater to Value", "3,5", "DALI Broadcast", "", "0", ""};
    // The rule names its function as number and mnemonic, so "1 - Hall" stands for functions[0].
    t->rules[0] = {true,  "Sensor", "Push Button", "0", "0", "140",
                   "500", "2000",   "1 - Hall",    "0", "1", "button"};
    t->rules[1] = {true,        "Device", "Led Lamp", "63",   "255", "255",
                   "100000000", "0",      "0 - None", "1440", "",    "lamp"};
    return t;
}

} // namespace testing_support
