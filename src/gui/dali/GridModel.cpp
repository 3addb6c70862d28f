/*
 * Adapts a grid to Qt's table model interface, reading each value from the grid on request and
 * keeping no copy. Edits from a view arrive through setData, which checks the cell's flags, writes
 * to the grid and announces the change. Code that alters the grid directly has to call one of the
 * refresh methods, since views learn of changes only through the signals. View rows are one less
 * than grid rows because grid row 0 serves as the header.
 */
#include "gui/dali/GridModel.h"

#include "gui/parts/PlainText.h"
#include "util/Convert.h"

#include <QColor>
#include <QFont>

namespace dali {

namespace {

// The fixed column's colour, as a fixed column of a table control is drawn.
const QColor kFixedColour(240, 240, 240);

QColor toQColor(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

// The grid is held by reference and must outlive the model.
GridModel::GridModel(Grid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

QString GridModel::shownText(const std::string& text) {
    if (text.size() <= kShownBytes) {
        return QString::fromStdString(text);
    }
    std::size_t end = kShownBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character occupies
    // bytes 4095 and 4096, the cut steps back from 4096 to 4095 and drops it whole. Reading
    // text[end] is in range because the text is longer than the limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end; // not inside a character's bytes
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
}

void GridModel::setHeaderHints(const QStringList& hints) {
    m_hints = hints;
    refreshHeaders();
}

bool GridModel::flag(int row, int col) const {
    const Cell& c = m_grid.cell(row, col);
    if (c.hasCheckBox) {
        return c.checked;
    }
    // Case and surrounding blanks do not matter: " y " counts as set, and any text other than Y as
    // not set.
    return util::toUpperAscii(util::trimmed(c.text)) == "Y";
}

// Emits no signal; setData does that for edits from a view, and other callers follow up with
// refreshCell.
void GridModel::setFlag(int row, int col, bool on) {
    // A cell that shows its state as "Y" / "N" text keeps that text in step with the box.
    Cell& c = m_grid.cell(row, col);
    c.checked = on;
    // A cell with a check box and no text stays without text; one without a check box has only its
    // text to carry the state.
    if (!c.hasCheckBox || !c.text.empty()) {
        c.text = on ? "Y" : "N";
    }
}

void GridModel::refresh() {
    // An empty table has no valid corner indexes to report. The signal covers changed contents
    // only, not a changed number of rows or columns.
    if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void GridModel::refreshCell(int row, int col) {
    const QModelIndex i = indexOf(row, col);
    emit dataChanged(i, i);
}

void GridModel::refreshHeaders() {
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // Table cells have no children, hence 0 under a valid parent. The lower bound keeps a grid
    // without even a header row from giving -1.
    return parent.isValid() ? 0 : std::max(0, m_grid.rowCount() - 1);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.colCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = gridRow(index);
    const int col = index.column();
    const Column& column = m_grid.column(col);
    // Column 0 holds the row labels, so it is drawn as text whatever editor its column names.
    const bool check = col > 0 && column.editor == Editor::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // Check-box columns give no text, so the Y or N kept in the cell is not drawn beside the
        // box.
        if (check) {
            return {};
        }
        return shownText(m_grid.text(row, col));
    case Qt::EditRole:
        if (check) {
            return {};
        }
        // Editors get the full text; handing them the shortened one would cut a long cell when the
        // edit is committed.
        return QString::fromStdString(m_grid.text(row, col));
    case Qt::CheckStateRole:
        if (check) {
            return flag(row, col) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::BackgroundRole:
        return col == 0 ? kFixedColour : toQColor(column.colour);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column.centred ? Qt::AlignHCenter : Qt::AlignLeft));
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Label cells, read-only cells and columns without an editor carry neither flag, so writes to
    // them are turned down here too.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
        return false;
    }
    const int row = gridRow(index);
    const int col = index.column();
    if (role == Qt::CheckStateRole) {
        setFlag(row, col, value.value<Qt::CheckState>() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        m_grid.setText(row, col, value.toString().toStdString());
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    const Editor editor = m_grid.column(col).editor;
    if (col == 0 || editor == Editor::None || m_grid.isReadOnly(gridRow(index), col)) {
        return f;
    }
    // Check-box cells are deliberately not editable, which keeps a text editor from opening over
    // the box.
    return f | (editor == Editor::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.colCount()) {
        // Vertical headers and sections out of range get Qt's default answer.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(m_grid.text(0, section));
    case Qt::ToolTipRole:
        // Hints only over the header cells of data columns.
        if (section >= 1 && section - 1 < m_hints.size()) {
            return ui::plainToolTip(m_hints[section - 1]);
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace dali
