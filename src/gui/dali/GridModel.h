#pragma once

#include "dali/Grid.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace dali {

// Shows a core grid in a view: grid row 0 is the view's header, grid rows 1.. are the view's
// rows 0.., grid column c is the view's column c (column 0 the fixed labels). The grid stays the
// only store of the values.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(Grid& grid, QObject* parent);

    Grid& grid() const { return m_grid; }

    // Hints of the header cells of data columns 1 onwards.
    void setHeaderHints(const QStringList& hints);

    // A check-box cell of the grid: its check box when it has one, otherwise its "Y" / "N" text.
    bool flag(int row, int col) const;
    void setFlag(int row, int col, bool on);

    // What a cell shows and is measured by: its text up to kShownBytes (cut at a character's
    // start), so that a cell of megabytes is drawn as fast as a short one. The whole text stays
    // in the grid, and the cell's editor gets all of it.
    static constexpr std::size_t kShownBytes = 4096;
    static QString shownText(const std::string& text);

    // Grid row and column of a view index, and back.
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex indexOf(int gridRow, int col) const { return index(gridRow - 1, col); }

    // The grid changed behind the model's back (documents read, row commands, menu commands).
    void refresh();
    void refreshCell(int row, int col);
    void refreshHeaders();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Grid& m_grid;
    QStringList m_hints;
};

} // namespace dali
