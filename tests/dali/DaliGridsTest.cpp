/*
 * Checks, without a window, the grids that stand behind the DALI dialog: their empty state, their
 * texts from the string table, the copying of value tables into a grid and back, the condition set
 * for a chosen event, and the compiled function list. Grid row 0 is the header and column 0 holds
 * the row label, so data rows count from 1 while the value tables count from 0. Every test builds
 * its own grids, so the tests share no state and can run in any order.
 */
#include "dali/DaliGrids.h"
#include "lang/StringTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DaliGrids, EmptyTablesAsTheDialogFirstShowsThem) {
    const dali::Grid devices = dali::makeDeviceGrid();
    const dali::Grid functions = dali::makeFunctionsGrid();
    const dali::Grid rules = dali::makeRulesGrid();
    // Row counts include the header: 64 devices, 250 functions and 256 rules.
    ASSERT_EQ(devices.rowCount(), 65);
    ASSERT_EQ(functions.rowCount(), 251);
    ASSERT_EQ(rules.rowCount(), 257);
    ASSERT_EQ(rules.colCount(), 13);
    for (int r = 1; r < rules.rowCount(); ++r) {
        EXPECT_TRUE(rules.hasCheckBox(r, dali::rule::kEnable));
        EXPECT_TRUE(rules.isChecked(r, dali::rule::kEnable));
        EXPECT_EQ(rules.text(r, 0), std::to_string(r));
    }
    EXPECT_EQ(functions.text(250, 0), "250");
    // Devices start unticked, unlike rules, whose rows start enabled.
    EXPECT_FALSE(devices.isChecked(64, dali::dev::kEnable));
    EXPECT_EQ(devices.text(64, dali::dev::kRecallLevel), "None");
    EXPECT_EQ(rules.column(dali::rule::kMnemonic).width, 130);
    EXPECT_EQ(rules.column(dali::rule::kFunction).colour, (dali::Rgb{213, 213, 255}));
}

TEST(DaliGrids, HeadersLabelsAndHintsComeFromTheTable) {
    lang::StringTable table;
    table.Fill_English_Table();
    // Single entries are replaced after the table has been filled; a fill that came later could
    // put the English words back.
    table.set(2513, "Funzione");
    table.set(2527, "Scegli la funzione");
    table.set(673, "Dispositivo 63");
    dali::Grid devices = dali::makeDeviceGrid();
    dali::Grid rules = dali::makeRulesGrid();
    dali::setDeviceGridTexts(devices, table);
    dali::setRulesGridTexts(rules, table);
    EXPECT_EQ(rules.text(0, dali::rule::kFunction), "Funzione");
    // Row 64 is device 63, because devices are numbered from 0 and grid rows from 1.
    EXPECT_EQ(devices.text(64, 0), "Dispositivo 63");
    const auto hints = dali::rulesHints(table);
    ASSERT_EQ(hints.size(), 12u);
    // The row-number column has no hint, so 13 columns give 12 hints and a column's hint sits at
    // its index minus one.
    EXPECT_EQ(hints[dali::rule::kFunction - 1], "Scegli la funzione");
    EXPECT_EQ(dali::functionsHints(table).size(), 7u);
}

TEST(DaliGrids, ValuesSurviveTheGridBothWays) {
    auto values = std::make_unique<dali::DaliAccessValues>();
    values->devices[5] = {"Y", "Y", "Recall Old Value Level for Switch"};
    values->functions[2] = {"Toggle", "No Condition", "2,5", "DALI Group 3", "", "1", "Hall"};
    // Index 255 is the last rule and lands in grid row 256, which puts the upper edge of the copy
    // loops to the test.
    values->rules[255].enable = false;
    values->rules[255].deviceSensor = "Device";
    values->rules[255].mnemonic = " odd <&> ";
    dali::Grid devices = dali::makeDeviceGrid();
    dali::Grid functions = dali::makeFunctionsGrid();
    dali::Grid rules = dali::makeRulesGrid();
    dali::putDevices(values->devices, devices);
    dali::putFunctions(values->functions, functions);
    dali::putRules(values->rules, rules);
    EXPECT_EQ(dali::takeDevices(devices), values->devices);
    EXPECT_EQ(dali::takeFunctions(functions), values->functions);
    EXPECT_EQ(dali::takeRules(rules), values->rules);
}

TEST(DaliGrids, PutRulesClearsEarlierEditsAndMarks) {
    dali::Grid rules = dali::makeRulesGrid();
    rules.setText(3, dali::rule::kType, "Dimmer");
    // Text, read-only mark and tick are all changed first, because a default table has to reset
    // the three of them.
    rules.setReadOnly(3, dali::rule::kType, true);
    rules.setChecked(3, dali::rule::kEnable, false);
    dali::putRules(dali::RuleTable{}, rules);
    EXPECT_EQ(rules.text(3, dali::rule::kType), "");
    EXPECT_FALSE(rules.isReadOnly(3, dali::rule::kType));
    EXPECT_TRUE(rules.isChecked(3, dali::rule::kEnable));
}

TEST(DaliGrids, ChosenEventSetsTheConditionTypedNumberLeavesIt) {
    struct Case {
        const char* event;
        const char* condition;
    };
    // Matching is case-sensitive: "occupied" counts as typed text and leaves the condition alone.
    const Case cases[] = {
        {"Long Press Stop", "When Equal to Value"},
        {"Button Released", "When Equal to Value"},
        {"Vacant", "NAND Logic with Value"},
        {"Presence Sensor", "NAND Logic with Value"},
        {"Occupied", "AND Logic with Value"},
        {"Movement Sensor", "AND Logic with Value"},
        {"12.5", "No Condition"},
        {"occupied", "No Condition"},
    };
    for (const Case& c : cases) {
        dali::Grid functions = dali::makeFunctionsGrid();
        functions.setText(4, dali::fun::kCondition, "No Condition");
        dali::SetConditionOnEvent(functions, c.event, 4);
        EXPECT_EQ(functions.text(4, dali::fun::kCondition), c.condition) << c.event;
    }
}

TEST(DaliGrids, FunctionListHasEveryRowWithItsMnemonic) {
    dali::Grid functions = dali::makeFunctionsGrid();
    functions.setText(3, dali::fun::kMnemonic, "Hall");
    const auto list = dali::Compile_Function(functions);
    // Entry 0 stands for no function, so an entry's index equals its grid row.
    ASSERT_EQ(list.size(), 251u);
    EXPECT_EQ(list[0], "0 - None");
    EXPECT_EQ(list[1], "1 - ");
    EXPECT_EQ(list[3], "3 - Hall");
    EXPECT_EQ(list[250], "250 - ");
}

} // namespace
