/*
 * Builds the three grids of the DALI dialog and carries values between their cells and the device,
 * function and rule tables. Constant column definitions drive both the layout and the header
 * texts. A make function lays out a grid without language texts, a set-texts function fills in the
 * headers, a put function loads values and a take function reads them back. Grid row 0 holds the
 * headers, so table index i lives at grid row i + 1 in both directions.
 */
#include "dali/DaliGrids.h"

#include "dali/DaliFields.h"
#include "dali/DaliLists.h"
#include "lang/StringTable.h"
#include "util/Convert.h"

#include <array>

namespace dali {

namespace {

// A definition's place in its array is its grid column, so the entries must stay in the order of
// the column constants that the field lists and the put and take functions use.
struct ColumnDef {
    int header; // string-table entry of the header
    int hint;   // string-table entry of the header hint, 0 for none
    int width;
    Rgb colour;
    Editor editor;
};

constexpr Rgb kCyan{224, 250, 254};
constexpr Rgb kGreen{168, 255, 168};
constexpr Rgb kOrange{255, 216, 176};
constexpr Rgb kViolet{213, 213, 255};
constexpr Rgb kPink{252, 214, 244};
constexpr Rgb kYellow{255, 255, 168};

constexpr std::array<ColumnDef, dev::kColumns> kDeviceColumns = {{
    {758, 0, 200, kWhite, Editor::None},
    {759, 0, 90, kWhite, Editor::CheckBox},
    {762, 0, 90, kWhite, Editor::CheckBox},
    {763, 0, 190, kWhite, Editor::List},
}};

// The string-table entries do not follow column order: 2560 and 2561 stand between 2542 and 2543.
// An entry therefore cannot be computed from the column number.
constexpr std::array<ColumnDef, fun::kColumns> kFunctionColumns = {{
    {2539, 0, 40, kWhite, Editor::None},
    {2540, 2545, 140, kCyan, Editor::List},
    {2541, 2546, 140, kGreen, Editor::List},
    {2542, 2547, 140, kGreen, Editor::ListWithText},
    {2560, 2562, 140, kYellow, Editor::List},
    {2561, 2563, 140, kYellow, Editor::Text},
    {2543, 2548, 140, kOrange, Editor::Text},
    {2544, 2549, 200, kWhite, Editor::Text},
}};

constexpr std::array<ColumnDef, rule::kColumns> kRuleColumns = {{
    {2500, 0, 40, kWhite, Editor::None},
    {2501, 2515, 50, kOrange, Editor::CheckBox},
    {2502, 2516, 80, kCyan, Editor::List},
    {2503, 2517, 120, kCyan, Editor::List},
    {2504, 2518, 80, kCyan, Editor::Text},
    {2505, 2519, 60, kCyan, Editor::Text},
    {2510, 2524, 70, kGreen, Editor::Text},
    {2507, 2521, 70, kGreen, Editor::Text},
    {2508, 2522, 70, kGreen, Editor::Text},
    {2513, 2527, 70, kViolet, Editor::List},
    {2509, 2523, 70, kPink, Editor::Text},
    {2558, 2559, 70, kPink, Editor::List},
    {2514, 2528, 130, kWhite, Editor::Text},
}};

// One row is added for the headers, so 250 function rows make a grid of 251. The column count
// comes from the array's own size and so cannot drift from the definitions.
template <std::size_t N> Grid makeGrid(int dataRows, const std::array<ColumnDef, N>& defs) {
    Grid grid(dataRows + 1, static_cast<int>(N));
    for (std::size_t c = 0; c < N; ++c) {
        Column& column = grid.column(static_cast<int>(c));
        column.width = defs[c].width;
        column.colour = defs[c].colour;
        column.editor = defs[c].editor;
        column.centred = defs[c].editor == Editor::CheckBox;
    }
    grid.numberRows();
    return grid;
}

template <std::size_t N>
void setHeaders(Grid& grid, const lang::StringTable& table, const std::array<ColumnDef, N>& defs) {
    for (std::size_t c = 0; c < N; ++c) {
        grid.setText(0, static_cast<int>(c), table.text(defs[c].header));
    }
}

template <std::size_t N>
std::vector<std::string> hints(const lang::StringTable& table,
                               const std::array<ColumnDef, N>& defs) {
    std::vector<std::string> out;
    // Column 0 has no hint and is skipped, which shifts the result by one: element 0 belongs to
    // column 1. For the rules that is entry 2515.
    for (std::size_t c = 1; c < N; ++c) {
        out.push_back(table.text(defs[c].hint));
    }
    return out;
}

// The same test as the writer's flagOf, so a cell shown ticked is also one that would be saved as
// 1. A lower-case y counts; empty or other text reads as unticked.
bool isY(const std::string& cell) {
    return util::toUpperAscii(util::trimmed(cell)) == "Y";
}

char yesNo(bool on) {
    return on ? 'Y' : 'N';
}

// The state is stored twice, as tick and as letter. takeDevices reads the tick alone, so both have
// to be set together.
void setFlagCell(Grid& grid, int row, int col, bool on) {
    Cell& cell = grid.cell(row, col);
    cell.hasCheckBox = true;
    cell.checked = on;
    cell.text.assign(1, yesNo(on));
    cell.readOnly = false;
}

// The check box state is reset as well, so a cell that held a box before becomes a plain text
// cell.
void setTextCell(Grid& grid, int row, int col, const std::string& text) {
    Cell& cell = grid.cell(row, col);
    cell.text = text;
    cell.hasCheckBox = false;
    cell.checked = false;
    cell.readOnly = false;
}

} // namespace

Grid makeDeviceGrid() {
    Grid grid = makeGrid(kDeviceCount, kDeviceColumns);
    // Loading the defaults gives the flag cells their check boxes before any document is read. The
    // functions grid has no such column and needs no fill.
    putDevices(DeviceTable{}, grid);
    return grid;
}

Grid makeFunctionsGrid() {
    return makeGrid(kFunctionRows, kFunctionColumns);
}

Grid makeRulesGrid() {
    Grid grid = makeGrid(kRuleRows, kRuleColumns);
    // A default rule is enabled, so a new grid starts with its rules ticked and their texts blank.
    putRules(RuleTable{}, grid);
    return grid;
}

void setDeviceGridTexts(Grid& grid, const lang::StringTable& table) {
    setHeaders(grid, table, kDeviceColumns);
    for (int n = 0; n < kDeviceCount && n + 1 < grid.rowCount(); ++n) {
        // Replaces column 0 of the data rows: device 0 in row 1 takes entry 610, device 63 in row
        // 64 takes 673.
        grid.setText(n + 1, 0, table.text(610 + n));
    }
}

void setFunctionsGridTexts(Grid& grid, const lang::StringTable& table) {
    setHeaders(grid, table, kFunctionColumns);
}

void setRulesGridTexts(Grid& grid, const lang::StringTable& table) {
    setHeaders(grid, table, kRuleColumns);
}

std::vector<std::string> rulesHints(const lang::StringTable& table) {
    return hints(table, kRuleColumns);
}

std::vector<std::string> functionsHints(const lang::StringTable& table) {
    return hints(table, kFunctionColumns);
}

void putDevices(const DeviceTable& devices, Grid& grid) {
    for (int n = 0; n < kDeviceCount && n + 1 < grid.rowCount(); ++n) {
        const DeviceRow& d = devices[static_cast<std::size_t>(n)];
        setFlagCell(grid, n + 1, dev::kEnable, isY(d.enable));
        setFlagCell(grid, n + 1, dev::kMinMax, isY(d.minMax));
        setTextCell(grid, n + 1, dev::kRecallLevel, d.recallLevel);
    }
}

// Blank rows are written too, so texts from an earlier load do not linger below a shorter list.
void putFunctions(const FunctionTable& functions, Grid& grid) {
    for (int i = 0; i < kFunctionRows && i + 1 < grid.rowCount(); ++i) {
        const FunctionRow& f = functions[static_cast<std::size_t>(i)];
        for (const auto& field : fields::kFunction) {
            setTextCell(grid, i + 1, field.column, f.*field.member);
        }
    }
}

void putRules(const RuleTable& rules, Grid& grid) {
    for (int i = 0; i < kRuleRows && i + 1 < grid.rowCount(); ++i) {
        const RuleRow& x = rules[static_cast<std::size_t>(i)];
        Cell& enable = grid.cell(i + 1, rule::kEnable);
        enable.hasCheckBox = true;
        enable.checked = x.enable;
        // Unlike the device flags, this cell carries no letter; the tick alone holds the value.
        enable.text.clear();
        enable.readOnly = false;
        for (const auto& field : fields::kRule) {
            setTextCell(grid, i + 1, field.column, x.*field.member);
        }
    }
}

// Devices for which the grid has no row keep the defaults N, N and None.
DeviceTable takeDevices(const Grid& grid) {
    DeviceTable devices;
    for (int n = 0; n < kDeviceCount && n + 1 < grid.rowCount(); ++n) {
        DeviceRow& d = devices[static_cast<std::size_t>(n)];
        d.enable.assign(1, yesNo(grid.isChecked(n + 1, dev::kEnable)));
        d.minMax.assign(1, yesNo(grid.isChecked(n + 1, dev::kMinMax)));
        d.recallLevel = grid.text(n + 1, dev::kRecallLevel);
    }
    return devices;
}

// Texts are taken untrimmed and gaps stay in place. The cut comes later: dali2AccessXml ends the
// list at the first row with a blank function, so rows below a gap are taken here but not written.
FunctionTable takeFunctions(const Grid& grid) {
    FunctionTable functions;
    for (int i = 0; i < kFunctionRows && i + 1 < grid.rowCount(); ++i) {
        FunctionRow& f = functions[static_cast<std::size_t>(i)];
        for (const auto& field : fields::kFunction) {
            f.*field.member = grid.text(i + 1, field.column);
        }
    }
    return functions;
}

RuleTable takeRules(const Grid& grid) {
    RuleTable rules;
    for (int i = 0; i < kRuleRows && i + 1 < grid.rowCount(); ++i) {
        RuleRow& x = rules[static_cast<std::size_t>(i)];
        x.enable = grid.isChecked(i + 1, rule::kEnable);
        for (const auto& field : fields::kRule) {
            x.*field.member = grid.text(i + 1, field.column);
        }
    }
    return rules;
}

void SetConditionOnEvent(Grid& functions, const std::string& event, int row) {
    // Row 0 is refused because it holds the headers, and a grid too narrow for the condition
    // column is left alone.
    if (row < 1 || row >= functions.rowCount() || functions.colCount() <= fun::kCondition) {
        return;
    }
    const std::string_view condition = requiredCondition(event);
    // An empty result means the event dictates no condition, so the text already in the cell
    // stays.
    if (!condition.empty()) {
        functions.setText(row, fun::kCondition, std::string(condition));
    }
}

// An entry's index equals its grid row, with "0 - None" in the header's place. Row 3 with mnemonic
// Hall gives "3 - Hall". Rows without a mnemonic are listed too, as "3 - ", since leaving them out
// would shift the later indexes.
std::vector<std::string> Compile_Function(const Grid& functions) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(functions.rowCount()));
    list.emplace_back("0 - None");
    for (int a = 1; a < functions.rowCount(); ++a) {
        list.push_back(std::to_string(a) + " - " +
                       (functions.colCount() > fun::kMnemonic ? functions.text(a, fun::kMnemonic)
                                                              : std::string()));
    }
    return list;
}

} // namespace dali
