/*
 * Feeds Controllo_dati one altered copy of a valid set of function and rule tables at a time and
 * compares its answer with an expected message, or with none. A table of cases holds the
 * alterations, and one loop runs them with both decimal separators on newly made tables, so no
 * case sees another's changes. Cases with two faults pin the order of the checks: function
 * conditions before next-function numbers, function values before rules, and rules before
 * brightness. A separate test turns such a message into text through a string table.
 */
#include "dali/DaliChecks.h"
#include "dali/DaliDocuments.h"
#include "dali/GoodTables.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace {

using CheckFailure = lang::Message;
using Tables = dali::DaliAccessValues;
using testing_support::goodTables;

struct CheckCase {
    const char* name;
    std::function<void(Tables&)> change;
    // nullopt means the tables must pass. Otherwise the message number is followed by the values
    // for its text: first the row, counted from 1, and for some messages then the upper limit. A
    // next function of "4" in functions[1] gives {2552, {2, 3}}: row 2, limit 3.
    std::optional<CheckFailure> expected;
};

// The limits here depend on goodTables having three functions in use (N = 3): a next function of 3
// passes and 4 fails. Changing the number of functions there shifts the expected limits of these
// cases.
const CheckCase kCases[] = {
    {"good tables pass", [](Tables&) {}, std::nullopt},
    {"empty tables pass", [](Tables& t) { t = Tables{}; }, std::nullopt},
    // Functions
    {"empty condition", [](Tables& t) { t.functions[1].condition = "  "; },
     CheckFailure{2550, {2}}},
    {"no condition and empty value",
     [](Tables& t) { t.functions[2] = {"Toggle", "No Condition", "", "", "", "", ""}; },
     CheckFailure{2551, {3}}},
    {"value not a number", [](Tables& t) { t.functions[2].value = "1.000,5"; },
     CheckFailure{2551, {3}}},
    {"value 3.5 with a point", [](Tables& t) { t.functions[2].value = " 3.5 "; }, std::nullopt},
    {"button event needs equal",
     [](Tables& t) { t.functions[0].condition = "AND Logic with Value"; }, CheckFailure{2564, {1}}},
    {"vacant with equal",
     [](Tables& t) {
         // The same value is used again in the next case with NAND, where it passes, so 2565 comes
         // from the pairing with "When Equal to Value" and not from the text "Vacant" itself.
         t.functions[1].value = "Vacant";
         t.functions[1].condition = "When Equal to Value";
     },
     CheckFailure{2565, {2}}},
    {"vacant with nand",
     [](Tables& t) {
         t.functions[1].value = "Vacant";
         t.functions[1].condition = "NAND Logic with Value";
     },
     std::nullopt},
    {"occupied needs and", [](Tables& t) { t.functions[1].condition = "OR Logic with Value"; },
     CheckFailure{2566, {2}}},
    {"event texts compare with case", [](Tables& t) { t.functions[1].value = "occupied"; },
     CheckFailure{2551, {2}}},
    {"condition check comes before next function",
     [](Tables& t) {
         // Row 1 has a bad next function and row 3 an empty condition. Getting 2550 for row 3
         // proves that the conditions of all rows are checked before the next functions; a single
         // pass row by row would stop at row 1 with 2552.
         t.functions[0].nextFunction = "9";
         t.functions[2].condition = "";
     },
     CheckFailure{2550, {3}}},
    {"next function N passes", [](Tables& t) { t.functions[0].nextFunction = "3"; }, std::nullopt},
    {"next function N+1 fails", [](Tables& t) { t.functions[1].nextFunction = "4"; },
     CheckFailure{2552, {2, 3}}},
    {"next function negative", [](Tables& t) { t.functions[1].nextFunction = "-1"; },
     CheckFailure{2552, {2, 3}}},
    {"next function not a number", [](Tables& t) { t.functions[1].nextFunction = "2a"; },
     CheckFailure{2552, {2, 3}}},
    {"rows after the first empty one are not checked",
     [](Tables& t) {
         // A name of blanks counts as empty and ends the table, so N drops from 3 to 2. Row 4 is
         // full of faults that must go unseen, and the two references below are set to 2 to stay
         // within the smaller N.
         t.functions[2].function = " ";
         t.functions[3] = {"Toggle", "", "bad", "", "", "99", ""};
         t.functions[0].nextFunction = "2";
         t.rules[0].function = "2 - Desk";
     },
     std::nullopt},
    {"N counts the rows in use",
     [](Tables& t) {
         // Row 4 is valid but lies behind the gap, so N is 2 and not 3. The next function 3 is
         // therefore refused, with 2 as the limit in the message.
         t.functions[2].function = "";
         t.functions[3] = {"Toggle", "No Condition", "1", "", "", "", ""};
         t.functions[0].nextFunction = "3";
     },
     CheckFailure{2552, {1, 2}}},
    // Set Access
    {"device with a sensor type", [](Tables& t) { t.rules[1].type = "Push Button"; },
     CheckFailure{2529, {2}}},
    {"device type in lower case", [](Tables& t) { t.rules[1].type = " led lamp "; }, std::nullopt},
    {"sensor with a device type", [](Tables& t) { t.rules[0].type = "Dimmer"; },
     CheckFailure{2530, {1}}},
    {"any other Dev/Sen is taken as sensor",
     [](Tables& t) {
         // Dev/Sen is compared with case, unlike the type, where " led lamp " passes. Lower-case
         // "device" is thus checked against the sensor types, and "Led Lamp" fails with 2530
         // instead of passing.
         t.rules[1].deviceSensor = "device";
         t.rules[1].type = "Led Lamp";
     },
     CheckFailure{2530, {2}}},
    {"channel 64", [](Tables& t) { t.rules[1].channelNumber = "64"; }, CheckFailure{2531, {2}}},
    {"channel with a blank", [](Tables& t) { t.rules[1].channelNumber = " 6"; },
     CheckFailure{2531, {2}}},
    {"instance 256", [](Tables& t) { t.rules[1].instance = "256"; }, CheckFailure{2532, {2}}},
    {"command 256", [](Tables& t) { t.rules[1].command = "256"; }, CheckFailure{2536, {2}}},
    {"command -1", [](Tables& t) { t.rules[0].command = "-1"; }, CheckFailure{2536, {1}}},
    {"time send empty", [](Tables& t) { t.rules[0].timeSend = ""; }, CheckFailure{2533, {1}}},
    {"time send too long", [](Tables& t) { t.rules[1].timeSend = "100000001"; },
     CheckFailure{2533, {2}}},
    {"timeout too long", [](Tables& t) { t.rules[0].timeOut = "100000001"; },
     CheckFailure{2534, {1}}},
    {"function beyond N", [](Tables& t) { t.rules[0].function = "4 - Nothing"; },
     CheckFailure{2553, {1, 3}}},
    {"function bare number passes", [](Tables& t) { t.rules[0].function = "3"; }, std::nullopt},
    {"function number of a renamed function", [](Tables& t) { t.rules[0].function = "3 - Old"; },
     std::nullopt},
    {"function text without number", [](Tables& t) { t.rules[0].function = "Hall"; },
     CheckFailure{2553, {1, 3}}},
    {"function empty passes", [](Tables& t) { t.rules[0].function = "   "; }, std::nullopt},
    {"rule names function 1 without functions",
     [](Tables& t) {
         // With no functions N is 0. Rule 1 still passes because 0 is within the range, while rule
         // 2 names function 1 and fails with the limit 0.
         t.functions = dali::FunctionTable{};
         t.rules[1].function = "1 - Hall";
         t.rules[0].function = "0 - None";
     },
     CheckFailure{2553, {2, 0}}},
    {"position 1441", [](Tables& t) { t.rules[0].position = "1441"; },
     CheckFailure{2535, {1, 1440}}},
    {"inactive rule is not checked",
     [](Tables& t) {
         // Channel 99 would give 2531 in a ticked rule, as 64 already does; unticking the rule
         // skips its checks.
         t.rules[1].enable = false;
         t.rules[1].channelNumber = "99";
     },
     std::nullopt},
    {"rules end at the first empty Dev/Sen",
     [](Tables& t) {
         // The blank Dev/Sen ends the rules at row 3, so neither the bad type in that row nor the
         // one in the enabled row 4 is reported.
         t.rules[2].deviceSensor = " ";
         t.rules[2].type = "rubbish";
         t.rules[3] = {true, "Device", "rubbish", "", "", "", "", "", "", "", "", ""};
     },
     std::nullopt},
    {"brightness 255 passes", [](Tables& t) { t.functions[1].val = "255"; }, std::nullopt},
    {"brightness 256", [](Tables& t) { t.functions[1].val = "256"; }, CheckFailure{785, {2}}},
    {"brightness not a number", [](Tables& t) { t.functions[0].val = "full"; },
     CheckFailure{785, {1}}},
    {"brightness negative", [](Tables& t) { t.functions[2].val = "-1"; }, CheckFailure{785, {3}}},
    {"brightness is checked after the rules",
     [](Tables& t) {
         // Both faults are present: brightness 300 would give 785 for row 2, but the position in
         // rule 1 is reported first.
         t.functions[1].val = "300";
         t.rules[0].position = "1441";
     },
     CheckFailure{2535, {1, 1440}}},
    {"functions are checked before rules",
     [](Tables& t) {
         // The rule fault alone would give 2530 for row 1; the value "x" in function row 3 wins
         // because it is found earlier.
         t.rules[0].type = "Dimmer";
         t.functions[2].value = "x";
     },
     CheckFailure{2551, {3}}},
};

TEST(ControlloDati, EveryCheckWithItsPassingAndFailingBoundary) {
    for (const CheckCase& c : kCases) {
        // The expected result must not depend on the separator: " 3.5 " passes and "1.000,5" fails
        // with either one.
        for (char separator : {'.', ','}) {
            // The tables are built again for each run because the change edits them in place.
            auto t = goodTables();
            c.change(*t);
            // EXPECT lets the loop go on after a mismatch, so one run lists all failing cases with
            // their separator.
            EXPECT_EQ(dali::Controllo_dati(t->functions, t->rules, separator), c.expected)
                << c.name << " (separator " << separator << ")";
        }
    }
}

TEST(ControlloDati, FailureTextFillsRowAndLimit) {
    lang::StringTable table;
    table.Fill_English_Table();
    // The text is set here so that the result does not hang on the wording loaded above. The
    // message values fill the %d places from left to right: 2 is the row, 3 the limit.
    table.set(2552, "Functions - Error Row %d!! Next Function must be between 0 and %d");
    EXPECT_EQ(lang::messageText(table, {2552, {2, 3}}),
              "Functions - Error Row 2!! Next Function must be between 0 and 3");
}

} // namespace
