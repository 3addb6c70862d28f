#pragma once

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Driving the editing tables cell by cell as a user does: click, type, choose from a list.
// Grid coordinates: rows 1.. are data rows, column 0 the fixed column.
namespace testing_support::cells {

inline QModelIndex at(QTableView* view, int row, int col) {
    return view->model()->index(row - 1, col);
}
inline QString text(QTableView* view, int row, int col) {
    return at(view, row, col).data(Qt::DisplayRole).toString();
}
inline bool ticked(QTableView* view, int row, int col) {
    return at(view, row, col).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}
// Every cell of a table as shown, row by row: its text and, where it has one, its check box.
inline QStringList shownCells(QTableView* view) {
    QStringList cells;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            const QVariant check = i.data(Qt::CheckStateRole);
            cells << i.data(Qt::DisplayRole).toString() +
                         (check.isValid() ? QStringLiteral("|%1").arg(check.toInt()) : QString());
        }
    }
    return cells;
}
inline void clickCell(QTableView* view, int row, int col) {
    const QRect r = view->visualRect(at(view, row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Closed editors go at the next event loop pass; gone, they cannot be found instead of the one
// just opened.
inline void dropClosedEditors() {
    QApplication::processEvents(); // an editor commits and closes queued after Enter
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
inline void enter(QWidget* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    dropClosedEditors();
}

// Types into a text cell: the cell's editor, then Enter.
inline void type(QTableView* view, int row, int col, const QString& value) {
    dropClosedEditors();
    view->setCurrentIndex(at(view, row, col));
    view->edit(at(view, row, col));
    auto* line = view->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, value);
    enter(line);
}

// The open list editor of a cell; nullptr when the cell has none.
inline QComboBox* openList(QTableView* view, int row, int col) {
    dropClosedEditors();
    view->setCurrentIndex(at(view, row, col));
    view->edit(at(view, row, col));
    return view->findChild<QComboBox*>();
}
inline QStringList listItems(QTableView* view, int row, int col) {
    QStringList items;
    if (QComboBox* combo = openList(view, row, col)) {
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        QTest::keyClick(combo, Qt::Key_Escape);
        dropClosedEditors();
    }
    return items;
}
inline void choose(QTableView* view, int row, int col, const QString& item) {
    QComboBox* combo = openList(view, row, col);
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    combo->setCurrentIndex(i);
    enter(combo);
}
// Types a text of one's own into a list cell that takes one (e.g. a number as Value).
inline void typeInList(QTableView* view, int row, int col, const QString& value) {
    QComboBox* combo = openList(view, row, col);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isEditable());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), value);
    enter(combo->lineEdit()); // where the keys go while typing
}

} // namespace testing_support::cells
