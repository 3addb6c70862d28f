#pragma once

#include "dali/CellInput.h"
#include "dali/Grid.h"

#include <QString>
#include <string>
#include <vector>

class QMimeData;
class QTableView;

namespace lang {
class StringTable;
}

// Cells of the DALI tables to and from a spreadsheet through the system clipboard.
namespace dali {

// A rectangle of grid cells, rows and columns inclusive; empty when right < left.
struct CellBlock {
    int top = 1;
    int left = 1;
    int bottom = 0;
    int right = 0;
};

// The selected cells' bounding rectangle; the current cell when nothing is selected.
CellBlock selectedBlock(const QTableView& view);

// The cells as a spreadsheet pastes them: tab-separated text (quoted where a cell holds a tab,
// a quote or a line break, a formula-looking text protected as the exported files have it) and
// an HTML table of the same texts, escaped. "Y" / "N" for a check box.
QString tabSeparated(const Grid& grid, const CellBlock& block);
QString htmlTable(const Grid& grid, const CellBlock& block);
QMimeData* copiedCells(const Grid& grid, const CellBlock& block);

// A value a paste did not put in: the grid cell it was meant for and why, in the user's words.
struct PasteRefusal {
    int row = 0;
    int column = 0;
    std::string reason;
};

// Puts tab-separated text (as a spreadsheet copies cells) into the grid from (top, left), each
// value through enterText, rows and columns as the text has them. Values landing on the row
// labels are passed over; a refused value, or one with no cell under it, leaves the cell as it
// was and is returned.
std::vector<PasteRefusal> pasteCells(Grid& grid, DaliTable table, int top, int left,
                                     const QString& text,
                                     const std::vector<std::string>& functionList,
                                     const lang::StringTable& texts);

// The message for the refusals of a paste: a heading, then one line per value naming its row
// and the column's header (its number past the last column).
std::string pasteRefusalText(const lang::StringTable& texts, const Grid& grid,
                             const std::vector<PasteRefusal>& refusals);

} // namespace dali
