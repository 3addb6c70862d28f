#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dali {

// An RGB colour hint for the view.
struct Rgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

// How a column's cells are edited; the view picks its delegate from this.
enum class Editor {
    None,         // fixed, not editable (row numbers, device labels)
    CheckBox,     // a check box
    List,         // drop-down list, no typed text
    ListWithText, // drop-down list that also accepts typed text
    Text,         // plain text
};

// The column definition, shared by every cell of the column.
struct Column {
    int width = 64;
    Rgb colour = kWhite;
    bool centred = false;
    bool visible = true;
    Editor editor = Editor::Text;
};

// One cell. A cell carrying a check box keeps its state in `checked`; its text is not shown.
struct Cell {
    std::string text;
    bool hasCheckBox = false;
    bool checked = false;
    bool readOnly = false;
};

// An editable table as data, knowing nothing of widgets. Row 0 is the header row and column 0
// the fixed column of row labels; data cells are rows 1..rowCount()-1, columns 1..colCount()-1.
// Addressed as (row, col) everywhere. The size is fixed when the grid is made.
class Grid {
public:
    Grid() = default;
    Grid(int rowCount, int colCount);

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }

    Cell& cell(int row, int col) { return m_cells[index(row, col)]; }
    const Cell& cell(int row, int col) const { return m_cells[index(row, col)]; }

    const std::string& text(int row, int col) const { return cell(row, col).text; }
    void setText(int row, int col, std::string text) { cell(row, col).text = std::move(text); }

    bool hasCheckBox(int row, int col) const { return cell(row, col).hasCheckBox; }
    bool isChecked(int row, int col) const { return cell(row, col).checked; }
    // Gives the cell a check box (if it has none) in the given state.
    void setChecked(int row, int col, bool checked);

    bool isReadOnly(int row, int col) const { return cell(row, col).readOnly; }
    void setReadOnly(int row, int col, bool readOnly) { cell(row, col).readOnly = readOnly; }

    Column& column(int col) { return m_columns[static_cast<std::size_t>(col)]; }
    const Column& column(int col) const { return m_columns[static_cast<std::size_t>(col)]; }

    // The current cell (where the keyboard acts); starts at (1, 1).
    int currentRow() const { return m_currentRow; }
    int currentCol() const { return m_currentCol; }
    void setCurrent(int row, int col);

    // Writes 1, 2, 3 ... into column 0 of the data rows.
    void numberRows();

    bool validCell(int row, int col) const {
        return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
    }

private:
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols) +
               static_cast<std::size_t>(col);
    }

    int m_rows = 0;
    int m_cols = 0;
    int m_currentRow = 1;
    int m_currentCol = 1;
    std::vector<Cell> m_cells;
    std::vector<Column> m_columns;
};

} // namespace dali
