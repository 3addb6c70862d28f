/*
 * Drives Ctrl+C and Ctrl+V in the tables of the DALI Access dialog and checks the clipboard, the
 * cells and the messages afterwards. The fixture opens the Plant1 configuration and shows the
 * dialog before a test begins; a test then fills the cells or the clipboard, selects a block,
 * sends the key and reads the result back. Values refused by a paste are gathered in one message,
 * whose expected text is put together from the string table and the column headings. Rows are
 * counted from 1 in the helpers, while column 0 is the fixed label column.
 */
#include "gui/dali/TFDALI_Access.h"

#include "app/Configurations.h"
#include "dali/DaliGrids.h"
#include "gui/TableCells.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>

using testing_support::UiFixture;
using ui::Messages;
using namespace testing_support::cells;

namespace fs = std::filesystem;

namespace {

// Ctrl+C and Ctrl+V of DALI Access with the system clipboard, as a spreadsheet meets them.
class DaliClipboardTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
        // The folder, the open configuration and its file paths come before show(), because the
        // dialog reads its documents when it opens.
        fs::create_directories(state->Projects_Dir / "Plant1");
        app::openConfiguration(*state, "Plant1");
        app::Set_Files(*state);
        dlg().show();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (dlg().isVisible()) {
            dlg().reject();
        }
    }

    TFDALI_Access& dlg() { return *windows->FDALI_Access; }
    QTableView* table(const char* name) { return child<QTableView>(&dlg(), name); }
    void showPage(int page) {
        child<QTabWidget>(&dlg(), "PC_DALI")->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // setCurrentIndex() changes the selection as well, so the block is selected after it and
    // replaces what it left. Both corners belong to the block, and the current cell stays at its
    // top left, which is where a paste starts.
    void select(QTableView* view, int top, int left, int bottom, int right) {
        view->setFocus();
        view->setCurrentIndex(at(view, top, left));
        view->selectionModel()->select(QItemSelection(at(view, top, left), at(view, bottom, right)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    void key(QTableView* view, Qt::Key k) {
        QTest::keyClick(view, k, Qt::ControlModifier);
        dropClosedEditors();
    }
    QString msg(int index) { return ui::qs(state->str(index)); }
    // "Row 3, Function: ", the way the message names a cell.
    QString place(const char* view, int row, int col) {
        // A column past the last one has no heading, so the message gives its number: column 4 of
        // the device table reads "4: ".
        return ui::qs(lang::formatMessage(state->str(lang::added::kPasteRow), {row})) +
               (col < table(view)->model()->columnCount()
                    ? table(view)->model()->headerData(col, Qt::Horizontal).toString()
                    : QString::number(col)) +
               ": ";
    }
};

TEST_F(DaliClipboardTest, CopiedCellsGoToTheClipboardAsTabsAndAnEscapedTable) {
    showPage(2);
    QTableView* acg = table("ACG");
    choose(acg, 1, dali::fun::kFunction, "Toggle");
    type(acg, 1, dali::fun::kBrightness, "=1+1");
    type(acg, 1, dali::fun::kMnemonic, "<b>Hall</b> & \"main\"");
    choose(acg, 2, dali::fun::kFunction, "Set Out");
    select(acg, 1, dali::fun::kBrightness, 2, dali::fun::kMnemonic);
    key(acg, Qt::Key_C);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The block is three columns wide, Brightness to Mnemonic, so each line holds two tabs. In the
    // plain text a leading = gets an apostrophe, which keeps a spreadsheet from taking it as a
    // formula, and a text with quotes is quoted with its own quotes doubled. The HTML keeps =1+1
    // as it is and escapes the markup instead.
    EXPECT_EQ(data->text(), "'=1+1\t\t\"<b>Hall</b> & \"\"main\"\"\"\n\t\t\n");
    EXPECT_EQ(data->html(), "<table><tr><td>=1+1</td><td></td><td>&lt;b&gt;Hall&lt;/b&gt; "
                            "&amp; &quot;main&quot;</td></tr><tr><td></td><td></td><td></td>"
                            "</tr></table>");
    // The row copy stays: the button pastes the copied row.
    acg->setCurrentIndex(at(acg, 4, dali::fun::kMnemonic));
    QTest::mouseClick(child<QPushButton>(&dlg(), "Btn_PasteRow"), Qt::LeftButton);
    // Function lies outside the copied block, so Toggle here shows that the whole of row 1 was
    // kept for Paste Row.
    EXPECT_EQ(text(acg, 4, dali::fun::kFunction), "Toggle");
    EXPECT_EQ(text(acg, 4, dali::fun::kMnemonic), "<b>Hall</b> & \"main\"");

    // Ctrl+V with the program's own copy on the clipboard is Paste Row, as before.
    acg->setCurrentIndex(at(acg, 6, dali::fun::kMnemonic));
    key(acg, Qt::Key_V);
    // Pasting the clipboard's three cells from Mnemonic would have left Function empty.
    EXPECT_EQ(text(acg, 6, dali::fun::kFunction), "Toggle");
    EXPECT_TRUE(Messages::shown().isEmpty());
}

TEST_F(DaliClipboardTest, SpreadsheetCellsPasteFromTheTopLeftCellThroughEachCellsRules) {
    showPage(2);
    QTableView* acg = table("ACG");
    type(acg, 3, dali::fun::kMnemonic, "kept");
    // Four lines pasted from row 2 end in row 5; the line of empty cells falls on row 4 and is not
    // refused. The quotes around 2,5 belong to the clipboard format and are not part of the value.
    QGuiApplication::clipboard()->setText("Toggle\tNo Condition\tVacant\n"
                                          "Nope\tNo Condition\t\"2,5\"\n"
                                          "\t\t\n"
                                          "Dim Up\tWhen Equal\t7\n");
    // The selection is two rows by one column, yet four rows by three columns are pasted: the
    // block on the clipboard sets the size.
    select(acg, 2, dali::fun::kFunction, 3, dali::fun::kFunction);
    key(acg, Qt::Key_V);

    // Row 2: choosing the event set its condition, as the list does.
    EXPECT_EQ(text(acg, 2, dali::fun::kFunction), "Toggle");
    // The cells go in from left to right: No Condition is written first, then Vacant in Value
    // replaces it.
    EXPECT_EQ(text(acg, 2, dali::fun::kCondition), "NAND Logic with Value");
    EXPECT_EQ(text(acg, 2, dali::fun::kValue), "Vacant");
    // Row 3: the refused Function stays as it was, the rest is pasted.
    EXPECT_EQ(text(acg, 3, dali::fun::kFunction), "");
    EXPECT_EQ(text(acg, 3, dali::fun::kValue), "2,5");
    EXPECT_EQ(text(acg, 3, dali::fun::kMnemonic), "kept");
    EXPECT_EQ(text(acg, 5, dali::fun::kFunction), "Dim Up");
    // "When Equal" is only the beginning of the list's "When Equal to Value", and a beginning is
    // not accepted.
    EXPECT_EQ(text(acg, 5, dali::fun::kCondition), "");
    EXPECT_EQ(Messages::shownTexts(),
              QStringList({msg(lang::added::kPasteRefused) + "\n" + place("ACG", 3, 1) +
                           msg(lang::added::kCsvNotInList) + "Nope\n" + place("ACG", 5, 2) +
                           msg(lang::added::kCsvNotInList) + "When Equal"}));

    // Set Access: the Type list is the one of the Dev/Sen pasted before it.
    Messages::clearShown();
    showPage(1);
    QTableView* asg = table("ASG");
    QGuiApplication::clipboard()->setText("N\tSensor\tLed Lamp\t12\nY\tDevice\tLed Lamp\t13\n");
    select(asg, 1, dali::rule::kEnable, 1, dali::rule::kEnable);
    key(asg, Qt::Key_V);
    EXPECT_FALSE(ticked(asg, 1, dali::rule::kEnable));
    // Led Lamp is refused for the Sensor of row 1 and taken for the Device of row 2. The refusal
    // does not stop the cells after it: channel number 12 is still pasted.
    EXPECT_EQ(text(asg, 1, dali::rule::kType), "");
    EXPECT_EQ(text(asg, 1, dali::rule::kChannelNumber), "12");
    EXPECT_EQ(text(asg, 2, dali::rule::kType), "Led Lamp");
    EXPECT_EQ(Messages::shownTexts(),
              QStringList({msg(lang::added::kPasteRefused) + "\n" + place("ASG", 1, 3) +
                           msg(lang::added::kCsvNotInList) + "Led Lamp"}));
}

TEST_F(DaliClipboardTest, TheDeviceTableCopiesAndPastesItsCells) {
    QTableView* devices = table("ACG_DALI_Device");
    // From row 63 the third line falls on row 65, past the 64 devices, and its fourth value falls
    // past the last column. The lower-case y ticks its box too.
    QGuiApplication::clipboard()->setText(
        "Y\ty\tRecall Min-Max Level for Switch\nmaybe\tN\t\nY\tN\tNone\textra\n");
    select(devices, 63, dali::dev::kEnable, 63, dali::dev::kEnable);
    key(devices, Qt::Key_V);
    EXPECT_TRUE(ticked(devices, 63, dali::dev::kEnable));
    EXPECT_TRUE(ticked(devices, 63, dali::dev::kMinMax));
    EXPECT_EQ(text(devices, 63, dali::dev::kRecallLevel), "Recall Min-Max Level for Switch");
    EXPECT_FALSE(ticked(devices, 64, dali::dev::kEnable));
    EXPECT_EQ(text(devices, 64, dali::dev::kRecallLevel), "None"); // empty is no Recall Level
    ASSERT_EQ(Messages::shownTexts().size(), 1);
    const QString shown = Messages::shownTexts().front();
    EXPECT_TRUE(
        shown.contains(place("ACG_DALI_Device", 64, 1) + msg(lang::added::kCsvNotAFlag) + "maybe"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(place("ACG_DALI_Device", 64, 3) + msg(lang::added::kCsvNotInList)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(place("ACG_DALI_Device", 65, 1) + msg(lang::added::kCsvNoCell)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(place("ACG_DALI_Device", 65, 4) + msg(lang::added::kCsvNoCell)))
        << shown.toStdString();

    Messages::clearShown();
    select(devices, 63, 0, 64, dali::dev::kRecallLevel);
    key(devices, Qt::Key_C);
    // The labels are string-table entries 610 + row - 1, so rows 63 and 64 give 672 and 673.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              msg(672) + "\tY\tY\tRecall Min-Max Level for Switch\n" + msg(673) + "\tN\tN\tNone\n");
    // Pasted back one row up: the row labels are passed over, nothing refused.
    select(devices, 62, 0, 62, 0);
    key(devices, Qt::Key_V);
    EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    // The copy of row 63 is now in row 62, and the unticked copy of row 64 has replaced row 63.
    EXPECT_TRUE(ticked(devices, 62, dali::dev::kMinMax));
    EXPECT_FALSE(ticked(devices, 63, dali::dev::kEnable));
}

} // namespace
