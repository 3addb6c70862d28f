#pragma once

#include "dali/DaliDocuments.h"
#include "dali/Grid.h"

#include <string>
#include <vector>

namespace lang {
class StringTable;
}

// The three tables of the DALI Access dialog as grids: layout, texts from the string table,
// and the values going to and from the documents' structs.
namespace dali {

// Device table ACG_DALI_Device: 65 rows, 4 columns. Enable and Min-Max Value are check boxes:
// their state is what takeDevices reads ("Y" ticked, "N" not).
namespace dev {
inline constexpr int kEnable = 1;
inline constexpr int kMinMax = 2;
inline constexpr int kRecallLevel = 3;
inline constexpr int kColumns = 4;
} // namespace dev

// Functions table ACG: 251 rows, 8 columns.
namespace fun {
inline constexpr int kFunction = 1;
inline constexpr int kCondition = 2;
inline constexpr int kValue = 3;
inline constexpr int kChannel = 4;
inline constexpr int kBrightness = 5;
inline constexpr int kNextFunction = 6;
inline constexpr int kMnemonic = 7;
inline constexpr int kColumns = 8;
} // namespace fun

// Set Access table ASG: 257 rows, 13 columns; column 1 is a check box in every rule row.
namespace rule {
inline constexpr int kEnable = 1;
inline constexpr int kDevSen = 2;
inline constexpr int kType = 3;
inline constexpr int kChannelNumber = 4;
inline constexpr int kInstance = 5;
inline constexpr int kCommand = 6;
inline constexpr int kTimeSend = 7;
inline constexpr int kTimeOut = 8;
inline constexpr int kFunction = 9;
inline constexpr int kPosition = 10;
inline constexpr int kNumBytes = 11;
inline constexpr int kMnemonic = 12;
inline constexpr int kColumns = 13;
} // namespace rule

// Grids with their column definitions (widths, colours, editors) and row numbers; every data
// cell empty, device check boxes unticked, rule check boxes ticked.
Grid makeDeviceGrid();
Grid makeFunctionsGrid();
Grid makeRulesGrid();

// Set_Lang: headers and device row labels from the string table. No data cell changes.
void setDeviceGridTexts(Grid& grid, const lang::StringTable& table);
void setFunctionsGridTexts(Grid& grid, const lang::StringTable& table);
void setRulesGridTexts(Grid& grid, const lang::StringTable& table);

// Header hints, for data columns 1 onwards (Hint and Hint_Fun).
std::vector<std::string> rulesHints(const lang::StringTable& table);
std::vector<std::string> functionsHints(const lang::StringTable& table);

// Values into a grid made by the matching make...Grid (all data rows are replaced) and back.
void putDevices(const DeviceTable& devices, Grid& grid);
void putFunctions(const FunctionTable& functions, Grid& grid);
void putRules(const RuleTable& rules, Grid& grid);
DeviceTable takeDevices(const Grid& grid);
FunctionTable takeFunctions(const Grid& grid);
RuleTable takeRules(const Grid& grid);

// SetConditionOnEvent: a chosen event sets the Condition of Functions row `row`; any other text
// (a typed number) leaves it.
void SetConditionOnEvent(Grid& functions, const std::string& event, int row);

// Compile_Function: the function list of the rules, "0 - None" then "a - <Mnemonic>" for every
// Functions row.
std::vector<std::string> Compile_Function(const Grid& functions);

} // namespace dali
