/*
 * Copies, pastes, inserts and deletes rows of a Grid, and handles the header double-click and the
 * Enter key. The row commands form two families: the plain one moves texts only, while the _Check
 * one also carries check-box states, and its insert and delete shift whole cells. Both fill the
 * RowClipboard passed by the caller and share mayPaste, which decides before anything is written,
 * so a refused paste leaves the grid unchanged. Row labels stay in place because the commands
 * start at column 1.
 */
#include "dali/RowCommands.h"

#include "util/Convert.h"

#include <algorithm>

namespace dali {

namespace {

bool validDataRow(const Grid& grid, int row) {
    return row >= 1 && row < grid.rowCount();
}

int visibleDataColumns(const Grid& grid) {
    int n = 0;
    for (int c = 1; c < grid.colCount(); ++c) {
        n += grid.column(c).visible ? 1 : 0;
    }
    return n;
}

// Plain tables: text in any data column that is not a check-box column, blanks not counted.
bool plainRowInUse(const Grid& grid, int row) {
    for (int c = 1; c < grid.colCount(); ++c) {
        if (grid.column(c).editor != Editor::CheckBox &&
            !util::trimmed(grid.text(row, c)).empty()) {
            return true;
        }
    }
    return false;
}

// Check-box tables: any text in a cell without a check box, blanks counted.
bool checkRowInUse(const Grid& grid, int row) {
    for (int c = 1; c < grid.colCount(); ++c) {
        if (!grid.hasCheckBox(row, c) && !grid.text(row, c).empty()) {
            return true;
        }
    }
    return false;
}

// The checks every paste makes before it writes; Pasted when it may go ahead.
PasteResult mayPaste(bool copied, std::size_t tableColumns, const RowClipboard& clipboard,
                     bool inUse, const AskFn& ask) {
    // Tested before the width, since an empty clipboard would otherwise be reported as a bad copy
    // instead of a missing one.
    if (!copied) {
        return PasteResult::NotCopied;
    }
    if (clipboard.texts.size() != tableColumns) {
        return PasteResult::WrongWidth;
    }
    // Asked last, so the user is only questioned about a paste that can otherwise go ahead; an
    // empty `ask` counts as No.
    if (inUse && !(ask && ask(kMsgRowInUse))) {
        return PasteResult::Declined;
    }
    return PasteResult::Pasted;
}

// The opened or freed row of a check-box table: no text, column 1's check box in `tickFirst`,
// other check boxes unticked, and every data cell `readOnly`.
void blankCheckRow(Grid& grid, int row, bool tickFirst, bool readOnly) {
    for (int c = 1; c < grid.colCount(); ++c) {
        Cell& cell = grid.cell(row, c);
        if (cell.hasCheckBox) {
            cell.checked = c == 1 && tickFirst;
        } else {
            cell.text.clear();
        }
        cell.readOnly = readOnly;
    }
}

} // namespace

int pasteMessage(PasteResult result) {
    switch (result) {
    case PasteResult::NotCopied:
        return kMsgNothingCopied;
    case PasteResult::WrongWidth:
        return kMsgBadCopy;
    case PasteResult::Pasted:
    case PasteResult::Declined:
        break;
    }
    return 0;
}

void Grid_Copy_Row(const Grid& grid, int row, RowClipboard& clipboard) {
    // Returning before the clear keeps an earlier copy intact when the row is invalid.
    if (!validDataRow(grid, row)) {
        return;
    }
    clipboard.texts.clear();
    for (int c = 1; c < grid.colCount(); ++c) {
        if (grid.column(c).visible) {
            clipboard.texts.push_back(grid.text(row, c));
        }
    }
}

PasteResult Grid_Paste_Row(Grid& grid, int row, bool copied, const RowClipboard& clipboard,
                           const AskFn& ask) {
    if (!validDataRow(grid, row)) {
        return PasteResult::Declined;
    }
    // The width is counted at paste time, so showing or hiding a column after the copy makes the
    // paste fail with WrongWidth.
    const PasteResult result = mayPaste(copied, static_cast<std::size_t>(visibleDataColumns(grid)),
                                        clipboard, copied && plainRowInUse(grid, row), ask);
    if (result != PasteResult::Pasted) {
        return result;
    }
    // `next` advances on visible columns only: with column 2 of 3 hidden, the second copied text
    // lands in column 3 and column 2 keeps its own.
    std::size_t next = 0;
    for (int c = 1; c < grid.colCount(); ++c) {
        if (grid.column(c).visible) {
            grid.setText(row, c, clipboard.texts[next++]);
        }
    }
    return result;
}

void Grid_Insert_Row(int row, Grid& grid, bool tickFirst) {
    if (!validDataRow(grid, row)) {
        return;
    }
    // Runs from the bottom up so that each row is read before it is overwritten. With 5 rows and
    // `row` 2, row 3 goes to 4, then 2 to 3, and the old row 4 is lost.
    for (int r = grid.rowCount() - 2; r >= row; --r) {
        for (int c = 1; c < grid.colCount(); ++c) {
            grid.setText(r + 1, c, grid.text(r, c));
        }
    }
    for (int c = 1; c < grid.colCount(); ++c) {
        grid.setText(row, c, c == 1 && tickFirst ? "Y" : "");
    }
}

void Grid_Delete_Row(int row, Grid& grid) {
    if (!validDataRow(grid, row)) {
        return;
    }
    // Runs from the top down, the reverse of insertion, for the same reason. The last row is then
    // left as a duplicate and is emptied below.
    for (int r = row; r <= grid.rowCount() - 2; ++r) {
        for (int c = 1; c < grid.colCount(); ++c) {
            grid.setText(r, c, grid.text(r + 1, c));
        }
    }
    for (int c = 1; c < grid.colCount(); ++c) {
        grid.setText(grid.rowCount() - 1, c, "");
    }
}

void Grid_Copy_Row_Check(const Grid& grid, int row, RowClipboard& clipboard) {
    if (!validDataRow(grid, row)) {
        return;
    }
    clipboard.texts.clear();
    // One mark per data column, column c at index c - 1, recording which values came from a check
    // box. The max keeps a grid without columns from turning -1 into a huge size.
    clipboard.marks.assign(static_cast<std::size_t>(std::max(grid.colCount() - 1, 0)), false);
    for (int c = 1; c < grid.colCount(); ++c) {
        const Cell& cell = grid.cell(row, c);
        if (cell.hasCheckBox) {
            clipboard.texts.emplace_back(cell.checked ? "Y" : "N");
            clipboard.marks[static_cast<std::size_t>(c - 1)] = true;
        } else {
            clipboard.texts.push_back(cell.text);
        }
    }
}

PasteResult Grid_Paste_Row_Check(Grid& grid, int row, bool copied, const RowClipboard& clipboard,
                                 const AskFn& ask) {
    if (!validDataRow(grid, row)) {
        return PasteResult::Declined;
    }
    const PasteResult result =
        mayPaste(copied, static_cast<std::size_t>(std::max(grid.colCount() - 1, 0)), clipboard,
                 copied && checkRowInUse(grid, row), ask);
    if (result != PasteResult::Pasted) {
        return result;
    }
    for (int c = 1; c < grid.colCount(); ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        const std::string& value = clipboard.texts[i];
        // A clipboard filled only by Grid_Copy_Row has no marks; the size test then treats its
        // values as plain text.
        const bool fromCheckBox = i < clipboard.marks.size() && clipboard.marks[i];
        Cell& cell = grid.cell(row, c);
        // A check-box value goes into a check box; a cell without one keeps it as text
        // rather than growing a check box of its own.
        if (fromCheckBox && cell.hasCheckBox) {
            cell.checked = value == "Y";
        } else {
            cell.text = value;
        }
    }
    return result;
}

void Grid_Insert_Row_Check(int row, Grid& grid, bool tickFirst) {
    if (!validDataRow(grid, row)) {
        return;
    }
    for (int r = grid.rowCount() - 2; r >= row; --r) {
        for (int c = 1; c < grid.colCount(); ++c) {
            // The whole cell is copied, so the check box itself and the read-only mark move along
            // with the text.
            grid.cell(r + 1, c) = grid.cell(r, c);
        }
    }
    // The opened row still holds its old cells, so its check boxes remain and are only reset; the
    // row becomes editable.
    blankCheckRow(grid, row, tickFirst, false);
}

void Grid_Delete_Row_Check(int row, Grid& grid, bool tickFirst) {
    if (!validDataRow(grid, row)) {
        return;
    }
    for (int r = row; r <= grid.rowCount() - 2; ++r) {
        for (int c = 1; c < grid.colCount(); ++c) {
            grid.cell(r, c) = grid.cell(r + 1, c);
        }
    }
    // Unlike an inserted row, the row freed at the end becomes read-only.
    blankCheckRow(grid, grid.rowCount() - 1, tickFirst, true);
}

bool Grid_Header_DblClick(Grid& grid, int row, int col, bool autoSize, const MeasureFn& measure) {
    if (!autoSize || row != 0 || col < 0 || col >= grid.colCount() || !measure) {
        return false;
    }
    int widest = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const Cell& cell = grid.cell(r, col);
        if (!cell.hasCheckBox) {
            widest = std::max(widest, measure(cell.text));
        }
    }
    // With a widest text of 80 pixels the column becomes 92 wide; a column holding only check
    // boxes shrinks to the padding alone.
    grid.column(col).width = widest + kAutoSizePadding;
    return true;
}

bool Grid_Enter_Key(Grid& grid, char& key, bool jump) {
    if (!jump || key != 13) {
        return false;
    }
    const int row = grid.currentRow();
    const int col = grid.currentCol();
    // In the header or label column the current cell stays put, yet the key is still consumed
    // below.
    if (row > 0 && col > 0) {
        // In a grid of 5 rows and 4 columns, (2, 3) moves on to (3, 1), and (4, 3) wraps to (1,
        // 1).
        if (col < grid.colCount() - 1) {
            grid.setCurrent(row, col + 1);
        } else if (row < grid.rowCount() - 1) {
            grid.setCurrent(row + 1, 1);
        } else {
            grid.setCurrent(1, 1);
        }
    }
    key = 0;
    return true;
}

} // namespace dali
