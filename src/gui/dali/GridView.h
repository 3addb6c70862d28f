#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace dali {

class GridModel;

// Editors of a grid, chosen per column at edit time.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `items` gives the entries of a list editor for a cell (row and column of the grid).
    using ListItems = std::function<QStringList(int row, int column)>;

    GridDelegate(GridModel& model, QObject* parent);

    void setListItems(ListItems items) { m_items = std::move(items); }

    // The editor open in the table, if any.
    QWidget* openEditor() const { return m_editor; }

    // The next list editor opens its list at once (the cell was clicked, not typed into).
    void openNextListAtOnce(bool atOnce) { m_openListAtOnce = atOnce; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // The selection of a list editor changed (grid row and column, the new text).
    void comboChanged(int row, int column, const QString& text);

private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const;

    GridModel& m_model;
    ListItems m_items;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_openListAtOnce = false;
};

// Loads the tables' fonts (regular and bold), so that the first table to be shown does not wait
// for them. Cheap once done.
void prepareTableFonts();

// The table control of the DALI pages: header row 22 px high and bold, Tahoma 8 pt, current cell
// bold, resizable columns, range selection; header hints, header popup menus, Enter and header
// double-click hooks.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(QWidget* parent, const QString& objectName, GridModel& model);

    GridModel& gridModel() const { return m_model; }
    GridDelegate* delegate() const { return m_delegate; }

    // The grid's current cell (row 1.., column 1..) as the view shows it; 0 when none.
    int currentGridRow() const;
    int currentGridColumn() const;
    void setCurrentGridCell(int row, int column);

    // Writes an open editor's text into its cell and closes it, so that a command acting on
    // the table sees, and keeps, what the user typed.
    void commitEdit();

    using QTableView::edit;

    // Called with the Enter key; returns true when the key was consumed.
    std::function<bool()> onEnter;

    // Called first with every key pressed while no editor is open; returns true when the key
    // was consumed (the dialog's row commands).
    std::function<bool(QKeyEvent*)> onKey;

    // Delete and Backspace clear the selected cells (the current one at least): text cells and
    // lists that take a text, and fixed lists too unless this is off (a list whose empty
    // text means nothing to its document).
    bool clearsListCells = true;
    // Clears as Delete does; true when a cell changed.
    bool clearSelectedCells();

signals:
    void headerMenuRequested(int column, const QPoint& globalPos);
    void headerDoubleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    GridModel& m_model;
    GridDelegate* m_delegate = nullptr;
};

} // namespace dali
