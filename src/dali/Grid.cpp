/*
 * Keeps all cells in one block sized at construction, and changes check boxes, the current cell
 * and row labels in place.
 */
#include "dali/Grid.h"

#include <string>

namespace dali {

Grid::Grid(int rowCount, int colCount)
    : m_rows(rowCount), m_cols(colCount),
      m_cells(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount)),
      m_columns(static_cast<std::size_t>(colCount)) {}

void Grid::setChecked(int row, int col, bool checked) {
    Cell& c = cell(row, col);
    c.hasCheckBox = true;
    c.checked = checked;
}

void Grid::setCurrent(int row, int col) {
    // A position outside the grid leaves the current cell as it was; header and label cells are
    // accepted.
    if (validCell(row, col)) {
        m_currentRow = row;
        m_currentCol = col;
    }
}

void Grid::numberRows() {
    if (m_cols == 0) {
        return;
    }
    for (int r = 1; r < m_rows; ++r) {
        setText(r, 0, std::to_string(r));
    }
}

} // namespace dali
