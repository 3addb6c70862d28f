/*
 * Decides whether a text may stand in a table cell and writes it there when it may. enterText runs
 * its tests in a fixed order: position, unchanged text, lock, check box, list; the first that
 * applies settles the outcome. It takes what the cell shows now from cellText and the entries a
 * list cell accepts from cellList, so the text a copy gives can be entered again in the same data
 * cell. The grid is not touched until the tests that apply have passed.
 */
#include "dali/CellInput.h"

#include "dali/DaliGrids.h"
#include "dali/DaliLists.h"
#include "util/Convert.h"

#include <algorithm>

namespace dali {

namespace {

// The views point into the array or strings passed in, which must outlive the returned list.
template <std::size_t N>
std::vector<std::string_view> listOf(const std::array<std::string_view, N>& texts) {
    return {texts.begin(), texts.end()};
}

std::vector<std::string_view> listOf(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

bool isCheckBox(const Grid& grid, int row, int col) {
    return grid.column(col).editor == Editor::CheckBox || grid.hasCheckBox(row, col);
}

} // namespace

std::vector<std::string_view> cellList(const Grid& grid, DaliTable table, int row, int col,
                                       const std::vector<std::string>& functionList) {
    switch (table) {
    case DaliTable::Devices:
        return col == dev::kRecallLevel ? listOf(kRecallLevels) : std::vector<std::string_view>{};
    case DaliTable::Functions:
        switch (col) {
        case fun::kFunction:
            return listOf(kFunctionTexts);
        case fun::kCondition:
            return listOf(kConditionTexts);
        case fun::kValue:
            return listOf(kEventTexts);
        case fun::kChannel:
            return listOf(channelTexts());
        default:
            return {};
        }
    case DaliTable::Rules:
        switch (col) {
        case rule::kDevSen:
            return listOf(kDevSenTexts);
        case rule::kType: {
            // A Type can be judged only once the row's Dev/Sen is set: code that fills a row must
            // enter Dev/Sen first, or a new Type finds an empty list and is refused.
            const std::string& devSen = grid.text(row, rule::kDevSen);
            if (devSen == vocab::kSensor) {
                return listOf(kSensorTypes);
            }
            if (devSen == vocab::kDevice) {
                return listOf(kDeviceTypes);
            }
            return {};
        }
        case rule::kFunction:
            return listOf(functionList);
        case rule::kNumBytes:
            return listOf(kNumBytesTexts);
        default:
            return {};
        }
    }
    return {};
}

std::string cellText(const Grid& grid, int row, int col) {
    if (row > 0 && col > 0 && isCheckBox(grid, row, col)) {
        const Cell& c = grid.cell(row, col);
        // Without a box of its own the cell keeps its state as text: " y " reads as on, and
        // anything else, empty included, as off.
        const bool on =
            c.hasCheckBox ? c.checked : util::toUpperAscii(util::trimmed(c.text)) == vocab::kYes;
        return on ? vocab::kYes : vocab::kNo;
    }
    return grid.text(row, col);
}

CellRefusal enterText(Grid& grid, DaliTable table, int row, int col, const std::string& text,
                      const std::vector<std::string>& functionList) {
    if (!grid.validCell(row, col) || row < 1) {
        return CellRefusal::Locked;
    }
    // This comes before the lock test, so a row label or read-only cell accepts the text it
    // already shows. It also skips SetConditionOnEvent.
    if (text == cellText(grid, row, col)) {
        return CellRefusal::None;
    }
    const Editor editor = grid.column(col).editor;
    if (col == 0 || editor == Editor::None || grid.isReadOnly(row, col)) {
        return CellRefusal::Locked;
    }
    if (isCheckBox(grid, row, col)) {
        const std::string flag = util::toUpperAscii(util::trimmed(text));
        if (flag != vocab::kYes && flag != vocab::kNo) {
            return CellRefusal::NotAFlag;
        }
        // As the check box is clicked: a cell that shows its state as text keeps the text in
        // step.
        Cell& c = grid.cell(row, col);
        c.checked = flag == vocab::kYes;
        // cellText reads the text of a cell without its own box, so there the text must change
        // along with the flag.
        if (!c.hasCheckBox || !c.text.empty()) {
            c.text = flag;
        }
        return CellRefusal::None;
    }
    if (editor == Editor::List) {
        const std::vector<std::string_view> list = cellList(grid, table, row, col, functionList);
        const bool listed = std::find(list.begin(), list.end(), text) != list.end();
        const bool clears = text.empty() && table != DaliTable::Devices;
        if (!listed && !clears) {
            return CellRefusal::NotInList;
        }
    }
    grid.setText(row, col, text);
    if (table == DaliTable::Functions && col == fun::kValue) {
        SetConditionOnEvent(grid, text, row);
    }
    return CellRefusal::None;
}

} // namespace dali
