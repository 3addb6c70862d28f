/*
 * Works the DALI Access dialog as a user does, through its buttons, tables, list popups, header
 * menus and keys, and checks the cells, the messages and the two XML documents that come out. The
 * main fixture opens the Plant1 configuration but leaves the dialog hidden: open() shows it, which
 * reads the documents, and OK or Cancel ends the round. Messages are recorded, so a test clears
 * the record, scripts the answers to expected questions, acts and compares. A smaller fixture near
 * the end leaves the tables alone before the first showing, to see them built page by page.
 */
#include "gui/dali/TFDALI_Access.h"
#include "app/Configurations.h"
#include "dali/DaliDocuments.h"
#include "dali/DaliGrids.h"
#include "dali/DaliLists.h"
#include "gui/QtMessages.h"
#include "gui/TableCells.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/dali/GridModel.h"
#include "gui/parts/ComboBox.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "support/HeldProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <optional>

using testing_support::QtMessages;
using testing_support::readFile;
using testing_support::UiFixture;
using testing_support::writeFile;
using ui::Messages;

namespace fs = std::filesystem;
using namespace testing_support::cells;

namespace {

// Every test also runs the dialog's three table models under QAbstractItemModelTester: each
// change they signal is checked against the rules of Qt's item models.
class DaliAccessTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
        fs::create_directories(state->Projects_Dir / "Plant1");
        app::openConfiguration(*state, "Plant1");
        app::Set_Files(*state);
        // The testers are attached before the dialog is first shown, so the filling of the tables
        // at the opening is checked as well. In Warning mode a broken rule becomes a Qt message
        // and the test runs on; TearDown collects these messages and fails the test for them.
        for (const char* name : {"ACG_DALI_Device", "ASG", "ACG"}) {
            m_modelTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                table(name)->model(), QAbstractItemModelTester::FailureReportingMode::Warning));
        }
        m_modelMessages = std::make_unique<QtMessages>();
    }
    // The dialog is closed while the testers are still attached, so that what closing does to the
    // models is checked too. The faults are copied out before the recorder goes, and the
    // expectation comes last, once everything has been released.
    void TearDown() override {
        if (dlg().isVisible()) {
            dlg().reject();
        }
        const QStringList faults = QtMessages::modelTest();
        m_modelMessages.reset();
        m_modelTesters.clear();
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }

    TFDALI_Access& dlg() { return *windows->FDALI_Access; }
    QTableView* table(const char* name) { return child<QTableView>(&dlg(), name); }

    // One tester for each of the three table models, released in TearDown while the dialog still
    // exists.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_modelTesters;
    // Holds the Qt messages of one test, among them the ones the model testers write.
    std::unique_ptr<QtMessages> m_modelMessages;
    QTabWidget* pages() { return child<QTabWidget>(&dlg(), "PC_DALI"); }
    QPushButton* button(const char* name) { return child<QPushButton>(&dlg(), name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // show() returns at once, unlike exec(), so the test goes on while the dialog is open.
    // Handling the pending events lets the layout finish before sizes, visibility or focus are
    // read.
    void open() {
        dlg().show();
        QApplication::processEvents();
    }
    void cancel() {
        click("Btn_Cancel");
        QApplication::processEvents();
    }
    void showPage(int page) {
        pages()->setCurrentIndex(page);
        QApplication::processEvents();
    }

    QString msg(int index) { return ui::qs(state->str(index)); }
    // Fills the places of a message with numbers: msg(2554, {1}) is the question about deleting
    // row 1.
    QString msg(int index, std::initializer_list<int> args) {
        return ui::qs(lang::formatMessage(state->str(index), args));
    }

    // A full function (row r) and a rule pointing at it, in the dialog's tables.
    void fillFunction(int row, const QString& mnemonic) {
        // Condition is not set here, because choosing the event Short Press in Value sets it to
        // "When Equal to Value". With Next Function at 0 the row passes the checks of OK without
        // needing another function to point at.
        QTableView* acg = table("ACG");
        choose(acg, row, dali::fun::kFunction, "Toggle");
        choose(acg, row, dali::fun::kValue, "Short Press");
        choose(acg, row, dali::fun::kChannel, "DALI Group 3");
        type(acg, row, dali::fun::kBrightness, "200");
        type(acg, row, dali::fun::kNextFunction, "0");
        type(acg, row, dali::fun::kMnemonic, mnemonic);
    }
    void fillRule(int row, const QString& function) {
        // Dev/Sen has to come before Type, whose list is empty until Dev/Sen is chosen. The
        // function must be the full text of a list entry, such as "1 - Toggle hall". That list is
        // rebuilt at a page change, so a test fills the functions first and then shows page 1.
        QTableView* asg = table("ASG");
        choose(asg, row, dali::rule::kDevSen, "Sensor");
        choose(asg, row, dali::rule::kType, "Push Button");
        type(asg, row, dali::rule::kChannelNumber, "12");
        type(asg, row, dali::rule::kInstance, "1");
        type(asg, row, dali::rule::kCommand, "140");
        type(asg, row, dali::rule::kTimeSend, "500");
        type(asg, row, dali::rule::kTimeOut, "3000");
        choose(asg, row, dali::rule::kFunction, function);
        type(asg, row, dali::rule::kPosition, "10");
        choose(asg, row, dali::rule::kNumBytes, "2");
        type(asg, row, dali::rule::kMnemonic, "Hall button");
    }
};

TEST_F(DaliAccessTest, FirstOpeningShowsTheDefaultsOnEveryPage) {
    open();
    EXPECT_EQ(dlg().size(), QSize(1200, 496));
    EXPECT_EQ(dlg().windowTitle(), msg(600));
    EXPECT_EQ(child<QLabel>(&dlg(), "L_SW_Code")->text(), "SW40217");
    EXPECT_EQ(child<QLabel>(&dlg(), "L_SW_Desc")->text(), msg(601));
    EXPECT_EQ(pages()->currentIndex(), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pages()->tabText(p), msg(2555 + p));
    }

    QTableView* devices = table("ACG_DALI_Device");
    ASSERT_EQ(devices->model()->rowCount(), 64);
    for (int r = 1; r <= 64; ++r) {
        // Row r takes its label from entry 610 + r - 1: row 1 shows entry 610 and row 64 shows
        // entry 673.
        EXPECT_EQ(text(devices, r, 0), msg(610 + r - 1));
        EXPECT_FALSE(ticked(devices, r, dali::dev::kEnable));
        EXPECT_FALSE(ticked(devices, r, dali::dev::kMinMax));
        EXPECT_EQ(text(devices, r, dali::dev::kRecallLevel), "None");
    }
    QTableView* rules = table("ASG");
    ASSERT_EQ(rules->model()->rowCount(), 256);
    for (int r = 1; r <= 256; ++r) {
        EXPECT_EQ(text(rules, r, 0), QString::number(r));
        EXPECT_TRUE(ticked(rules, r, dali::rule::kEnable));
        // Column 0 is the row number and column 1 the check box, which starts ticked here, unlike
        // the device table's; the columns from 2 on start empty.
        for (int c = 2; c < dali::rule::kColumns; ++c) {
            EXPECT_EQ(text(rules, r, c), "");
        }
    }
    QTableView* functions = table("ACG");
    ASSERT_EQ(functions->model()->rowCount(), 250);
    EXPECT_EQ(text(functions, 250, 0), "250");
    EXPECT_EQ(text(functions, 1, dali::fun::kFunction), "");
}

TEST_F(DaliAccessTest, APageShownAtOnceAfterOpeningShowsItsTableFillingThePage) {
    // Switched to before the opening's first frame is out (as fast as a caller can): the
    // page's table is there, shown and laid out, in the tab order after the device table.
    dlg().show();
    // No events are handled between show() and the change of page. A processEvents() here would
    // let the opening finish and take away the very case under test.
    auto* tabs = dlg().findChild<QTabWidget*>(QStringLiteral("PC_DALI"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    QApplication::processEvents();
    QTableView* functions = table("ACG");
    ASSERT_NE(functions, nullptr);
    EXPECT_TRUE(functions->isVisible());
    EXPECT_EQ(functions->geometry(), functions->parentWidget()->rect());
    EXPECT_EQ(functions->model()->rowCount(), 250);
    // the focus chain from the device table: the rules, the functions, then the buttons
    QList<QWidget*> order;
    QWidget* w = table("ACG_DALI_Device");
    // The focus chain is a ring, so the walk ends when it is back at the device table. The test
    // comes after the first step because the walk also starts there. Other widgets on the way are
    // passed over, and only the order of these three counts.
    do {
        if (w == table("ASG") || w == functions || w == button("Btn_OK")) {
            order.append(w);
        }
        w = w->nextInFocusChain();
    } while (w != table("ACG_DALI_Device"));
    EXPECT_EQ(order, (QList<QWidget*>{table("ASG"), functions, button("Btn_OK")}));
    showPage(1);
    QTableView* rules = table("ASG");
    EXPECT_TRUE(rules->isVisible());
    EXPECT_EQ(rules->geometry(), rules->parentWidget()->rect());
    EXPECT_EQ(rules->model()->rowCount(), 256);
}

TEST_F(DaliAccessTest, TablesHaveTheirColumnsWidthsColoursAndHints) {
    open();
    // One expected column. The header and hint fields are string-table entries, and the width is
    // in pixels.
    struct Col {
        const char* table;
        int col;
        int header;
        int width;
        QColor colour;
        int hint; // 0: none
    };
    const QColor white(255, 255, 255);
    const Col cols[] = {
        {"ACG_DALI_Device", 0, 758, 200, QColor(240, 240, 240), 0},
        {"ACG_DALI_Device", 1, 759, 90, white, 0},
        {"ACG_DALI_Device", 2, 762, 90, white, 0},
        {"ACG_DALI_Device", 3, 763, 190, white, 0},
        {"ASG", 0, 2500, 40, QColor(240, 240, 240), 0},
        {"ASG", 1, 2501, 50, QColor(255, 216, 176), 2515},
        {"ASG", 2, 2502, 80, QColor(224, 250, 254), 2516},
        {"ASG", 3, 2503, 120, QColor(224, 250, 254), 2517},
        {"ASG", 4, 2504, 80, QColor(224, 250, 254), 2518},
        {"ASG", 5, 2505, 60, QColor(224, 250, 254), 2519},
        {"ASG", 6, 2510, 70, QColor(168, 255, 168), 2524},
        {"ASG", 7, 2507, 70, QColor(168, 255, 168), 2521},
        {"ASG", 8, 2508, 70, QColor(168, 255, 168), 2522},
        {"ASG", 9, 2513, 70, QColor(213, 213, 255), 2527},
        {"ASG", 10, 2509, 70, QColor(252, 214, 244), 2523},
        {"ASG", 11, 2558, 70, QColor(252, 214, 244), 2559},
        {"ASG", 12, 2514, 130, white, 2528},
        {"ACG", 0, 2539, 40, QColor(240, 240, 240), 0},
        {"ACG", 1, 2540, 140, QColor(224, 250, 254), 2545},
        {"ACG", 2, 2541, 140, QColor(168, 255, 168), 2546},
        {"ACG", 3, 2542, 140, QColor(168, 255, 168), 2547},
        {"ACG", 4, 2560, 140, QColor(255, 255, 168), 2562},
        {"ACG", 5, 2561, 140, QColor(255, 255, 168), 2563},
        {"ACG", 6, 2543, 140, QColor(255, 216, 176), 2548},
        {"ACG", 7, 2544, 200, white, 2549},
    };
    for (const Col& c : cols) {
        SCOPED_TRACE(std::string(c.table) + " column " + std::to_string(c.col));
        QTableView* view = table(c.table);
        QAbstractItemModel* m = view->model();
        EXPECT_EQ(m->headerData(c.col, Qt::Horizontal).toString(), msg(c.header));
        EXPECT_EQ(view->columnWidth(c.col), c.width);
        // The colour is read from one row well inside the table, counted from 0 here since the
        // model is asked directly and not through at().
        EXPECT_EQ(m->index(17, c.col).data(Qt::BackgroundRole).value<QColor>(), c.colour);
        // A column without a hint is expected to give an empty text, not the text of entry 0.
        EXPECT_EQ(m->headerData(c.col, Qt::Horizontal, Qt::ToolTipRole).toString(),
                  c.hint ? msg(c.hint) : QString());
        EXPECT_EQ(m->index(0, c.col).data(Qt::ToolTipRole), QVariant()); // hints on headers only
    }
    EXPECT_EQ(table("ASG")->model()->columnCount(), 13);
    EXPECT_EQ(table("ACG")->model()->columnCount(), 8);
    EXPECT_EQ(table("ASG")->horizontalHeader()->height(), 22);
}

TEST_F(DaliAccessTest, ButtonBarFollowsThePage) {
    open();
    struct Place {
        const char* name;
        int left; // -1: hidden
    };
    struct PageCase {
        int page;
        std::vector<Place> places;
    };
    // Each button is 110 wide with a gap of 8, so the left edges step by 118: 16, 134, 252, 370,
    // 488, 606. On the two rule pages Delete Row and Insert Row stand where the device page has
    // Select All and Clear All, so the bar closes up without holes.
    const PageCase cases[] = {
        {0,
         {{"Btn_OK", 16},
          {"Btn_Cancel", 134},
          {"Btn_SelectAll", 252},
          {"Btn_ClearAll", 370},
          {"Btn_DelRow", -1},
          {"Btn_InsRow", -1},
          {"Btn_CopyRow", -1},
          {"Btn_PasteRow", -1}}},
        {1,
         {{"Btn_OK", 16},
          {"Btn_Cancel", 134},
          {"Btn_SelectAll", -1},
          {"Btn_ClearAll", -1},
          {"Btn_DelRow", 252},
          {"Btn_InsRow", 370},
          {"Btn_CopyRow", 488},
          {"Btn_PasteRow", 606}}},
        {2,
         {{"Btn_OK", 16},
          {"Btn_Cancel", 134},
          {"Btn_SelectAll", -1},
          {"Btn_ClearAll", -1},
          {"Btn_DelRow", 252},
          {"Btn_InsRow", 370},
          {"Btn_CopyRow", 488},
          {"Btn_PasteRow", 606}}},
    };
    for (const PageCase& pc : cases) {
        showPage(pc.page);
        for (const Place& p : pc.places) {
            SCOPED_TRACE(std::string(p.name) + " on page " + std::to_string(pc.page));
            QPushButton* b = button(p.name);
            EXPECT_EQ(b->isVisible(), p.left >= 0);
            // Only a visible button has its place checked; where a hidden one lies does not
            // matter.
            if (p.left >= 0) {
                EXPECT_EQ(b->geometry(), QRect(p.left, 6, 110, 28));
            }
        }
    }
    EXPECT_EQ(button("Btn_OK")->text(), msg(602));
    EXPECT_EQ(button("Btn_OK")->toolTip(), msg(606));
    EXPECT_EQ(button("Btn_DelRow")->text(), "Delete Row");
    EXPECT_EQ(button("Btn_PasteRow")->text(), "Paste Row");
}

TEST_F(DaliAccessTest, FunctionListReflectsTheMnemonicsAtThePageChange) {
    open();
    showPage(2);
    type(table("ACG"), 3, dali::fun::kMnemonic, "Hall");
    showPage(1);
    const QStringList items = listItems(table("ASG"), 1, dali::rule::kFunction);
    // "0 - None" and the 250 functions make 251 entries, so the index of an entry is also its
    // function number. A function without a mnemonic is listed all the same, as "2 - " shows;
    // leaving such rows out would break that match.
    ASSERT_EQ(items.size(), 251);
    EXPECT_EQ(items[0], "0 - None");
    EXPECT_EQ(items[2], "2 - ");
    EXPECT_EQ(items[3], "3 - Hall");
    EXPECT_EQ(items[250], "250 - ");

    // Rows moved by a row command: the next page change lists them at their new numbers.
    showPage(2);
    // Inserting at row 1 pushes the rows below down by one, so Hall goes from 3 to 4 and entry 3
    // is left without a mnemonic.
    table("ACG")->setCurrentIndex(at(table("ACG"), 1, 1));
    click("Btn_InsRow");
    showPage(1);
    const QStringList moved = listItems(table("ASG"), 1, dali::rule::kFunction);
    ASSERT_EQ(moved.size(), 251);
    EXPECT_EQ(moved[3], "3 - ");
    EXPECT_EQ(moved[4], "4 - Hall");
}

TEST_F(DaliAccessTest, ChoosingAnEventSetsTheCondition) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    // One value for the Value column: typed tells whether it is typed into the cell or picked from
    // its list, and condition is what Condition must show afterwards.
    struct Case {
        const char* value;
        bool typed;
        const char* condition;
    };
    const Case cases[] = {
        {"Long Press Stop", false, "When Equal to Value"},
        {"Occupied", false, "AND Logic with Value"},
        {"Vacant", false, "NAND Logic with Value"},
        {"12.5", true, "OR Logic with Value"}, // typed number: condition left as it was
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // OR Logic with Value is a condition that none of the three events sets. A changed text
        // therefore comes from the event, and an unchanged one shows that the typed number left it
        // alone. Each case has a row of its own, so no case sees the result of another.
        choose(acg, row, dali::fun::kCondition, "OR Logic with Value");
        if (c.typed) {
            typeInList(acg, row, dali::fun::kValue, c.value);
        } else {
            choose(acg, row, dali::fun::kValue, c.value);
        }
        EXPECT_EQ(text(acg, row, dali::fun::kValue), c.value);
        EXPECT_EQ(text(acg, row, dali::fun::kCondition), c.condition);
        ++row;
    }
}

TEST_F(DaliAccessTest, TypeListDependsOnDevSen) {
    open();
    showPage(1);
    QTableView* asg = table("ASG");
    EXPECT_TRUE(listItems(asg, 1, dali::rule::kType).isEmpty());
    choose(asg, 1, dali::rule::kDevSen, "Sensor");
    // The lists are compared by size with the tables of the dali module, so adding a type there
    // needs no change here.
    EXPECT_EQ(listItems(asg, 1, dali::rule::kType).size(),
              static_cast<qsizetype>(dali::kSensorTypes.size()));
    choose(asg, 1, dali::rule::kType, "Push Button");
    choose(asg, 1, dali::rule::kDevSen, "Device");
    const QStringList types = listItems(asg, 1, dali::rule::kType);
    ASSERT_EQ(types.size(), static_cast<qsizetype>(dali::kDeviceTypes.size()));
    EXPECT_EQ(types.front(), "Fluorescent Lamp");
    // Changing Dev/Sen keeps the Type; the checks reject it on OK.
    EXPECT_EQ(text(asg, 1, dali::rule::kType), "Push Button");
    EXPECT_EQ(listItems(asg, 1, dali::rule::kNumBytes), QStringList({"1", "2"}));
}

TEST_F(DaliAccessTest, PageIsKeptAcrossOpeningsAndOnlyFunctionsCopyOutlivesThem) {
    open();
    showPage(2);
    cancel();
    open();
    // The same dialog object is shown again, so the page it was left on comes back with its own
    // row buttons.
    EXPECT_EQ(pages()->currentIndex(), 2);
    EXPECT_TRUE(button("Btn_DelRow")->isVisible());

    // A Set Access row copied during one opening cannot be pasted in the next.
    showPage(1);
    table("ASG")->setCurrentIndex(at(table("ASG"), 1, 2));
    click("Btn_CopyRow");
    cancel();
    open();
    table("ASG")->setCurrentIndex(at(table("ASG"), 2, 2));
    Messages::clearShown();
    click("Btn_PasteRow");
    // Message 902 is the answer of Paste Row when it has no copied row, which is the state Set
    // Access is in after each opening.
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(902)}));

    // A Functions row copied during one opening pastes in the next.
    showPage(2);
    type(table("ACG"), 1, dali::fun::kMnemonic, "Kept");
    // The row is copied with a mnemonic that was never saved. Cancel then drops the edit from the
    // table but not from the copy, so after the next opening row 5 can receive "Kept" while row 1
    // is empty again.
    click("Btn_CopyRow");
    cancel();
    open();
    table("ACG")->setCurrentIndex(at(table("ACG"), 5, 1));
    Messages::clearShown();
    click("Btn_PasteRow");
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_EQ(text(table("ACG"), 5, dali::fun::kMnemonic), "Kept");
    EXPECT_EQ(text(table("ACG"), 1, dali::fun::kMnemonic), ""); // cancelled edit is gone
}

TEST_F(DaliAccessTest, CancelWritesNothingAndAsksNothing) {
    open();
    click("Btn_SelectAll");
    EXPECT_TRUE(ticked(table("ACG_DALI_Device"), 64, dali::dev::kEnable));
    cancel();
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_EQ(dlg().result(), QDialog::Rejected);
    EXPECT_TRUE(Messages::shown().isEmpty());
    // Neither document may appear, not even one with default values: an absent document is what
    // makes the next opening show the defaults, with the Select All of this round forgotten.
    EXPECT_FALSE(fs::exists(state->File_DALI_Access));
    EXPECT_FALSE(fs::exists(state->File_DALI2_Access));
    open();
    EXPECT_FALSE(ticked(table("ACG_DALI_Device"), 1, dali::dev::kEnable));
}

// Escape: an open cell editor takes the first one; after a change the dialog asks before it
// throws the edits away, and without a change (or with the change undone) it closes at once.
TEST_F(DaliAccessTest, EscapeAfterAChangeAsksBeforeDroppingTheEdits) {
    const QString question = QStringLiteral("Do you want to exit without saving changes?");
    QTableView* acg = nullptr;

    open();
    // The key is sent to the table, which has no editor open and lets it through to the dialog.
    QTest::keyClick(table("ACG_DALI_Device"), Qt::Key_Escape);
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_TRUE(Messages::shown().isEmpty());

    open();
    showPage(2);
    acg = table("ACG");
    type(acg, 1, dali::fun::kMnemonic, "Hall");
    // a cell editor is open: the first Escape closes it, the dialog stays
    acg->setCurrentIndex(at(acg, 2, dali::fun::kMnemonic));
    acg->edit(at(acg, 2, dali::fun::kMnemonic));
    // An editor is a child widget of the table while it is open, so it can be found from there.
    // The assertion guards the key clicks below, which would otherwise go to a null pointer.
    auto* line = acg->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "typed");
    QTest::keyClick(line, Qt::Key_Escape);
    dropClosedEditors();
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_EQ(text(acg, 2, dali::fun::kMnemonic), "");
    // the second asks; No keeps the dialog and the edit
    Messages::scriptAnswers({false});
    // The scripted false answers No to the question this key brings up. The key goes to the table,
    // as the editor is already gone.
    QTest::keyClick(acg, Qt::Key_Escape);
    EXPECT_EQ(Messages::shownTexts(), QStringList{question});
    EXPECT_EQ(Messages::shown().front().kind, ui::MessageKind::Confirm);
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_EQ(text(acg, 1, dali::fun::kMnemonic), "Hall");
    // Yes closes without writing
    Messages::clearShown();
    Messages::scriptAnswers({true});
    QTest::keyClick(acg, Qt::Key_Escape);
    EXPECT_EQ(Messages::shownTexts(), QStringList{question});
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_EQ(dlg().result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(state->File_DALI2_Access));

    // a change on the device page, then undone: nothing to lose, no question
    Messages::clearShown();
    open();
    showPage(0);
    click("Btn_SelectAll");
    // The boxes were all unticked at the opening, so the two clicks end where they began. No
    // question may follow, which means that the values are compared with those read at the
    // opening; a mere record of having been touched would ask here.
    click("Btn_ClearAll");
    QTest::keyClick(table("ACG_DALI_Device"), Qt::Key_Escape);
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_TRUE(Messages::shown().isEmpty());

    // the Cancel button keeps closing at once
    open();
    click("Btn_SelectAll");
    cancel();
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_TRUE(Messages::shown().isEmpty());

    // documents with content read back unchanged: Escape right after opening asks nothing
    const fs::path example =
        fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "examples" / "Plant1";
    // The dialog is closed at this point, so the next opening reads these files. copy_file() fails
    // when its target exists, so this also relies on nothing above having saved a document.
    fs::copy_file(example / "DALI_Access.xml", state->File_DALI_Access);
    fs::copy_file(example / "DALI2_Access.xml", state->File_DALI2_Access);
    open();
    // Makes sure the example was really loaded; with empty tables the Escape below would pass
    // without proving anything.
    ASSERT_EQ(text(table("ASG"), 1, dali::rule::kDevSen), "Sensor");
    QTest::keyClick(table("ACG_DALI_Device"), Qt::Key_Escape);
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_TRUE(Messages::shown().isEmpty());
}

// A list cell that is current opens its list with one click (a double-click opens it too);
// the Functions list of 251 entries shows a bounded number of rows with a scroll bar.
TEST_F(DaliAccessTest, AListCellOpensItsListWithOneClickAndLongListsScroll) {
    open();
    showPage(1);
    QTableView* asg = table("ASG");
    // The list may open a little after the click, so it is waited for, up to three seconds. After
    // a timeout combo can be null or an editor whose list is closed, and in both cases the caller
    // gets null.
    auto openPopup = [asg]() -> QComboBox* {
        QComboBox* combo = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                combo = asg->findChild<QComboBox*>();
                return combo != nullptr && combo->view()->isVisible();
            },
            3000);
        return combo != nullptr && combo->view()->isVisible() ? combo : nullptr;
    };
    // hidePopup() closes only the list, and the Escape after it closes the editor. The closed
    // editor must be gone before the next openPopup(), which would otherwise find this old combo
    // box first. A failing ASSERT inside the lambda leaves the lambda, not the test.
    auto closePopup = [asg](QComboBox* combo) {
        combo->hidePopup();
        QTest::keyClick(combo, Qt::Key_Escape);
        dropClosedEditors();
        ASSERT_EQ(asg->findChild<QComboBox*>(), nullptr);
    };

    clickCell(asg, 1, dali::rule::kFunction); // makes the cell current
    // Waiting longer than the double-click interval makes the next click a second single click and
    // not half of a double-click. It also gives a list that opened wrongly on the first click the
    // time to show up.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(asg->findChild<QComboBox*>(), nullptr);
    clickCell(asg, 1, dali::rule::kFunction); // one more click: the list is open
    QComboBox* functions = openPopup();
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->count(), 251);
    const QAbstractItemView* list = functions->view();
    // The popup may be as tall as 17 rows at the most, far fewer than the 251 entries; a scroll
    // range above 0 shows that the others can still be reached.
    EXPECT_LE(list->height(), 17 * list->sizeHintForRow(0));
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    closePopup(functions);

    // a double-click on another list cell opens its list at once
    const QRect cell = asg->visualRect(at(asg, 2, dali::rule::kDevSen));
    // The current cell is still in row 1, so this one is not current yet: the double-click has to
    // go to the cell and open its list in one go.
    QTest::mouseClick(asg->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(asg->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(asg->viewport(), Qt::LeftButton, {}, cell.center());
    QComboBox* devSen = openPopup();
    ASSERT_NE(devSen, nullptr);
    EXPECT_EQ(devSen->count(), 2); // Device, Sensor
    closePopup(devSen);

    // typing into a list cell opens its editor for the keys, not its list
    asg->setCurrentIndex(at(asg, 3, dali::rule::kNumBytes));
    QTest::keyClick(asg, Qt::Key_2);
    QApplication::processEvents();
    QComboBox* typed = asg->findChild<QComboBox*>();
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->view()->isVisible());
}

TEST_F(DaliAccessTest, SelectAllAndHeaderMenusSetEveryDevice) {
    open();
    QTableView* devices = table("ACG_DALI_Device");
    // The actions are triggered without opening the menus. In PM_RecallLevel action 2 sets "Recall
    // Old Value Level for Switch" and action 1 "Recall Min-Max Level for Switch"; in
    // PM_MinMaxValue action 0 ticks the box and action 1 clears it, each for the whole column.
    child<QMenu>(&dlg(), "PM_RecallLevel")->actions()[2]->trigger();
    child<QMenu>(&dlg(), "PM_MinMaxValue")->actions()[0]->trigger();
    click("Btn_SelectAll");
    for (int r = 1; r <= 64; ++r) {
        EXPECT_EQ(text(devices, r, dali::dev::kRecallLevel), "Recall Old Value Level for Switch");
        EXPECT_TRUE(ticked(devices, r, dali::dev::kMinMax));
        EXPECT_TRUE(ticked(devices, r, dali::dev::kEnable));
    }
    click("Btn_ClearAll");
    child<QMenu>(&dlg(), "PM_MinMaxValue")->actions()[1]->trigger();
    child<QMenu>(&dlg(), "PM_RecallLevel")->actions()[1]->trigger();
    EXPECT_FALSE(ticked(devices, 40, dali::dev::kEnable));
    EXPECT_FALSE(ticked(devices, 40, dali::dev::kMinMax));
    EXPECT_EQ(text(devices, 40, dali::dev::kRecallLevel), "Recall Min-Max Level for Switch");
    // A click on a check box toggles that device only.
    clickCell(devices, 3, dali::dev::kEnable);
    EXPECT_TRUE(ticked(devices, 3, dali::dev::kEnable));
    EXPECT_FALSE(ticked(devices, 4, dali::dev::kEnable));
}

TEST_F(DaliAccessTest, OkWritesBothDocumentsAndTheRowsReadBackEqual) {
    open();
    click("Btn_SelectAll");
    clickCell(table("ACG_DALI_Device"), 2, dali::dev::kEnable); // device 1 off again
    choose(table("ACG_DALI_Device"), 5, dali::dev::kRecallLevel, "Recall Min-Max Level for Switch");
    showPage(2);
    fillFunction(1, "Toggle hall");
    fillFunction(2, "Second");
    showPage(1);
    fillRule(1, "1 - Toggle hall");
    fillRule(2, "2 - Second");
    clickCell(table("ASG"), 2, dali::rule::kEnable); // rule 2 inactive
    // Taken before OK. After the reopening the tables are filled from the written documents, so
    // equal cells show that the writing and the reading agree, for the filled rows and for the
    // empty ones.
    const QStringList devices = shownCells(table("ACG_DALI_Device"));
    const QStringList functions = shownCells(table("ACG"));
    const QStringList rules = shownCells(table("ASG"));

    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_EQ(dlg().result(), QDialog::Accepted);
    const std::string xml = readFile(state->File_DALI_Access);
    // The elements count devices from 0 and the table counts rows from 1: row 2, switched off
    // above, is DALI_ID_DEVICE_1.
    EXPECT_NE(xml.find("<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"), std::string::npos);
    EXPECT_NE(xml.find("<DALI_ID_DEVICE_1>0</DALI_ID_DEVICE_1>"), std::string::npos);
    EXPECT_NE(readFile(state->File_DALI2_Access).find("Toggle hall"), std::string::npos);

    open();
    EXPECT_EQ(shownCells(table("ACG_DALI_Device")), devices);
    EXPECT_EQ(shownCells(table("ACG")), functions);
    EXPECT_EQ(shownCells(table("ASG")), rules);
    EXPECT_FALSE(ticked(table("ASG"), 2, dali::rule::kEnable));
    EXPECT_EQ(text(table("ASG"), 1, dali::rule::kFunction), "1 - Toggle hall");
}

// The device takes 255 functions, the table shows 250: the rows after it are kept as they are
// and written back after the last, and the user is told once at the opening.
TEST_F(DaliAccessTest, FunctionsAfterTheTablesLastAreKeptAndSaidOnce) {
    // Written exactly as the dialog writes a row, with the same order of attributes and the
    // ampersand escaped, because the saved document is searched below for this very text.
    const auto functionRow = [](int n) {
        return "<row Function=\"Dim Up\" Condition=\"When Greater to Value\" Value=\"" +
               std::to_string(n) +
               "\" Channel=\"DALI Group 2\" Val=\"7\" Next_Function=\"0\" "
               "Mnemonic=\"f" +
               std::to_string(n) + " &amp; more\"/>";
    };
    // 251 is the smallest number that leaves a row over and 255 is the device's full number, so
    // the message must speak of 1 row and then of 5.
    for (const int count : {251, 255}) {
        SCOPED_TRACE(count);
        std::string rows;
        for (int n = 1; n <= count; ++n) {
            rows += functionRow(n);
        }
        writeFile(state->File_DALI2_Access,
                  "<DALI2_Access><DALI2_Functions_Rules>" + rows +
                      "</DALI2_Functions_Rules><DALI2_SetAccess_Rules/></DALI2_Access>");
        // The message comes up during open(), so the record has to be cleared before it and not
        // after.
        Messages::clearShown();
        open();
        EXPECT_EQ(Messages::shownTexts(),
                  QStringList({msg(lang::added::kDaliFunctionsKept, {count - 250})}));
        EXPECT_EQ(Messages::shown().front().kind, ui::MessageKind::Warning);
        EXPECT_EQ(text(table("ACG"), 250, dali::fun::kMnemonic), "f250 & more");

        showPage(2);
        // The edit is in a row the table shows, so that the document written on OK has a change in
        // it as well as the rows kept out of sight.
        type(table("ACG"), 3, dali::fun::kMnemonic, "renamed");
        Messages::clearShown();
        click("Btn_OK");
        EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
        EXPECT_FALSE(dlg().isVisible());
        const std::string written = readFile(state->File_DALI2_Access);
        EXPECT_NE(written.find("Mnemonic=\"renamed\""), std::string::npos);
        for (int n = 251; n <= count; ++n) {
            EXPECT_NE(written.find(functionRow(n)), std::string::npos) << "row " << n << " kept";
        }
        // Finding the texts says nothing about their order. Reading the document back shows that
        // no row was lost or added and that the last one is still last. A result that counts as
        // true is a failure here, hence ASSERT_FALSE.
        dali::Dali2Rows back;
        ASSERT_FALSE(dali::readDali2Rows(state->File_DALI2_Access, back));
        EXPECT_EQ(back.functions.size(), static_cast<std::size_t>(count)) << "in their places";
        EXPECT_EQ(back.functions.back().mnemonic, "f" + std::to_string(count) + " & more");
    }
}

TEST_F(DaliAccessTest, FailingCheckShowsItsMessageAndKeepsTheDialogOpen) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    choose(acg, 1, dali::fun::kFunction, "Set Out");
    choose(acg, 1, dali::fun::kCondition, "No Condition");
    choose(acg, 2, dali::fun::kFunction, "Set Out");
    choose(acg, 2, dali::fun::kCondition, "No Condition");
    type(acg, 1, dali::fun::kValue, "5");
    type(acg, 2, dali::fun::kValue, "5");
    // Two functions are in use, so 3 is one past the last and is refused. The 2 typed further down
    // is accepted although it stands in row 2 itself: a function may name its own row.
    type(acg, 2, dali::fun::kNextFunction, "3");
    click("Btn_OK");
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(2552, {2, 2})}));
    EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_EQ(pages()->currentIndex(), 2);
    // The checks run before any writing, so a fault on the Functions page also keeps the device
    // document from being written.
    EXPECT_FALSE(fs::exists(state->File_DALI_Access));
    EXPECT_EQ(text(acg, 2, dali::fun::kNextFunction), "3");

    type(acg, 2, dali::fun::kNextFunction, "2");
    Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_TRUE(fs::exists(state->File_DALI2_Access));
}

TEST_F(DaliAccessTest, DeleteRowAsksWithTheRowNumberAndOnlyYesDeletes) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    type(acg, 1, dali::fun::kMnemonic, "one");
    type(acg, 2, dali::fun::kMnemonic, "two");
    clickCell(acg, 1, 0);
    Messages::scriptAnswers({false});
    click("Btn_DelRow");
    // The message carries the number of the row that was clicked, and Delete Row acts on that same
    // row.
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(2554, {1})}));
    EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Confirm);
    EXPECT_EQ(text(acg, 1, dali::fun::kMnemonic), "one");

    Messages::clearShown();
    Messages::scriptAnswers({true});
    click("Btn_DelRow");
    // The rows below move up by one. Column 0 is the position of a row and not part of its
    // content, so it does not move along.
    EXPECT_EQ(text(acg, 1, dali::fun::kMnemonic), "two");
    EXPECT_EQ(text(acg, 1, 0), "1"); // row numbers stay

    // Insert on the Set Access page opens a ticked, empty row.
    showPage(1);
    QTableView* asg = table("ASG");
    // The deletion made "two" function 1, and the page change just above put "1 - two" in the
    // list.
    fillRule(1, "1 - two");
    clickCell(asg, 1, 0);
    click("Btn_InsRow");
    EXPECT_EQ(text(asg, 1, dali::rule::kDevSen), "");
    EXPECT_TRUE(ticked(asg, 1, dali::rule::kEnable));
    EXPECT_EQ(text(asg, 2, dali::rule::kDevSen), "Sensor");
}

TEST_F(DaliAccessTest, TextStillInAnOpenEditorCountsForTheCommands) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    // Opens an editor and types, but does not press Enter, so the text is in the editor and not
    // yet in the model. An editor closed earlier has to be gone first, or findChild() could return
    // that one and the keys would be lost.
    const auto typeWithoutEnter = [&](int row, int col, const QString& value) {
        dropClosedEditors();
        acg->setCurrentIndex(at(acg, row, col));
        acg->edit(at(acg, row, col));
        QTest::keyClicks(acg->findChild<QLineEdit*>(), value);
    };
    typeWithoutEnter(1, dali::fun::kMnemonic, "moved");
    // The text has to go into row 1 before the rows move. Taken over after the insertion it would
    // land in the new empty row, and dropped it would be missing from row 2.
    click("Btn_InsRow");
    EXPECT_EQ(text(acg, 1, dali::fun::kMnemonic), "");
    EXPECT_EQ(text(acg, 2, dali::fun::kMnemonic), "moved");

    // A row counts as in use once it has a Function; the condition and the value let it pass the
    // checks of OK. Row 2 holds only a mnemonic, so it is not in use and does not stand in the
    // way.
    choose(acg, 1, dali::fun::kFunction, "Set Out");
    choose(acg, 1, dali::fun::kCondition, "No Condition");
    type(acg, 1, dali::fun::kValue, "1");
    typeWithoutEnter(1, dali::fun::kMnemonic, "saved");
    click("Btn_OK");
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_NE(readFile(state->File_DALI2_Access).find("Mnemonic=\"saved\""), std::string::npos);
}

TEST_F(DaliAccessTest, ClickOnTheFixedColumnSelectsTheRow) {
    open();
    showPage(1);
    QTableView* asg = table("ASG");
    type(asg, 7, dali::rule::kMnemonic, "seventh");
    clickCell(asg, 3, 3);
    clickCell(asg, 7, 0);
    // The selection model counts from 0, so table row 7 is row 6 here. A click on an ordinary cell
    // of row 8 must select that cell alone.
    EXPECT_TRUE(asg->selectionModel()->isRowSelected(6, QModelIndex()));
    clickCell(asg, 8, 3);
    EXPECT_FALSE(asg->selectionModel()->isRowSelected(7, QModelIndex()));

    // The selected row is the one the row buttons act on.
    clickCell(asg, 7, 0);
    click("Btn_InsRow");
    EXPECT_EQ(text(asg, 7, dali::rule::kMnemonic), "");
    EXPECT_EQ(text(asg, 8, dali::rule::kMnemonic), "seventh");
}

TEST_F(DaliAccessTest, EnterJumpsToTheNextCellOnlyWithTheOption) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    acg->setFocus();
    acg->setCurrentIndex(at(acg, 1, 7));
    QTest::keyClick(acg, Qt::Key_Return);
    EXPECT_EQ(acg->currentIndex(), at(acg, 1, 7)); // option off: no jump
    // With the option off, Enter opened the cell's editor, which now has the focus. The Escape
    // goes there, closes the editor and leaves the dialog open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dlg().isVisible()); // Enter never pressed a dialog button

    // The option is changed while the dialog is open and already holds for the next key, so it is
    // looked up at each key press and not only at the opening.
    state->Enable_Jump_Field_Tables = true;
    acg->setCurrentIndex(at(acg, 1, 7));
    QTest::keyClick(acg, Qt::Key_Return);
    // After the last column the jump goes to column 1 of the next row, passing over the fixed
    // column 0. From the last cell of row 250 it starts again at row 1.
    EXPECT_EQ(acg->currentIndex(), at(acg, 2, 1));
    acg->setCurrentIndex(at(acg, 250, 7));
    QTest::keyClick(acg, Qt::Key_Return);
    EXPECT_EQ(acg->currentIndex(), at(acg, 1, 1));
    // Enter in an editor commits the cell and moves on.
    type(acg, 1, dali::fun::kBrightness, "17");
    EXPECT_EQ(text(acg, 1, dali::fun::kBrightness), "17");
    // type() ends with Enter, which here both stores the 17 and moves on to the next column.
    EXPECT_EQ(acg->currentIndex(), at(acg, 1, dali::fun::kBrightness + 1));
    EXPECT_TRUE(dlg().isVisible());
}

TEST_F(DaliAccessTest, EnterOnACellThatCannotBeEditedOpensNothingAndSaysNothing) {
    open();
    struct Case {
        int page;
        const char* table;
        int row, column;
        bool editable;
    };
    const Case cases[] = {
        {0, "ACG_DALI_Device", 1, 0, false},                      // the fixed column
        {0, "ACG_DALI_Device", 1, dali::dev::kEnable, false},     // a check box
        {0, "ACG_DALI_Device", 1, dali::dev::kRecallLevel, true}, // a list
        {2, "ACG", 3, 0, false},
        {2, "ACG", 3, dali::fun::kBrightness, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " column " + std::to_string(c.column));
        showPage(c.page);
        QTableView* view = table(c.table);
        view->setFocus();
        view->setCurrentIndex(at(view, c.row, c.column));
        // Qt writes a message when edit() is called on a cell that cannot be edited. Clearing the
        // record just before the key means that an empty record afterwards shows no such call was
        // made.
        QtMessages::all().clear();
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_TRUE(QtMessages::all().isEmpty()) << QtMessages::all().join('\n').toStdString();
        // An editor that opens takes the focus from the table.
        EXPECT_EQ(QApplication::focusWidget() != view, c.editable);
        EXPECT_TRUE(dlg().isVisible());
        if (c.editable) {
            // The editor is closed before the next case, so that the table can have the focus
            // again and the focus check starts from a known state.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    }
}

TEST_F(DaliAccessTest, HeaderDoubleClickFitsTheColumnOnlyWithTheOption) {
    open();
    showPage(1);
    QTableView* asg = table("ASG");
    // Sixty wide letters need far more than the column's 130 pixels, so a fitted column cannot be
    // mistaken for an unchanged one.
    type(asg, 1, dali::rule::kMnemonic, QString(60, QLatin1Char('W')));
    QHeaderView* header = asg->horizontalHeader();
    const auto dblClickHeader = [&] {
        // The position follows the horizontal scrolling of the table. The 20 pixels keep the click
        // inside the section and away from its edge, where a double-click would be one on the
        // resize handle.
        const int x = header->sectionViewportPosition(dali::rule::kMnemonic) + 20;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    };
    dblClickHeader();
    EXPECT_EQ(asg->columnWidth(dali::rule::kMnemonic), 130);
    state->Double_Click_Auto_Size = true;
    dblClickHeader();
    EXPECT_GT(asg->columnWidth(dali::rule::kMnemonic),
              asg->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('W'))));
}

TEST_F(DaliAccessTest, MalformedDocumentOpensWithItsDefaultsAndIsNotReplaced) {
    // The two sound documents leave visible traces, a ticked device 1 and the mnemonic Hall, so
    // that the table of the unbroken document can be told from one that shows defaults.
    const std::string good = "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0></DALI_Access>";
    const std::string good2 = "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle\" "
                              "Mnemonic=\"Hall\"/></DALI2_Functions_Rules></DALI2_Access>";
    struct Case {
        bool brokenFirst;
        std::string dali;
        std::string dali2;
        std::string where;
    };
    // Columns are counted from 1. In the first text 13 characters of root tag, 18 of element tag,
    // the value 1 and the two characters </ come to 34, so the end tag's name starts at 35. In the
    // second, 14 and 23 characters of tags and the 15 of <row Function=" come to 52, and the
    // unfinished value starts at 53.
    const Case cases[] = {
        {true, "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEV", good2,
         " : line 1, column 35: Start-end tags mismatch"},
        {false, good, "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle",
         " : line 1, column 53: Error parsing element attribute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brokenFirst ? "DALI_Access.xml broken" : "DALI2_Access.xml broken");
        writeFile(state->File_DALI_Access, c.dali);
        writeFile(state->File_DALI2_Access, c.dali2);
        Messages::clearShown();
        open();
        const fs::path broken = c.brokenFirst ? state->File_DALI_Access : state->File_DALI2_Access;
        ASSERT_EQ(Messages::shown().size(), 1);
        EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
        // The words of every reader of the document: line and column, as Update Device and
        // tessaron-cli give them.
        EXPECT_EQ(Messages::shown()[0].text.toStdString(),
                  "Error! This document is not well-formed XML: " + broken.string() + c.where);
        // The broken document's table shows its defaults, the other one its values.
        EXPECT_EQ(ticked(table("ACG_DALI_Device"), 1, dali::dev::kEnable), !c.brokenFirst);
        EXPECT_EQ(text(table("ACG"), 1, dali::fun::kMnemonic), c.brokenFirst ? "Hall" : "");
        EXPECT_TRUE(dlg().isVisible());
        // Cancel and not OK, since OK would ask whether to replace the broken document. Both files
        // must still hold the bytes written above.
        cancel();
        EXPECT_EQ(readFile(state->File_DALI_Access), c.dali);
        EXPECT_EQ(readFile(state->File_DALI2_Access), c.dali2);
    }
}

TEST_F(DaliAccessTest, RightClickOnAHeaderOpensItsMenu) {
    open();
    QHeaderView* header = table("ACG_DALI_Device")->horizontalHeader();
    struct Case {
        int col;
        const char* menu; // nullptr: no menu for this column
    };
    const Case cases[] = {{dali::dev::kMinMax, "PM_MinMaxValue"},
                          {dali::dev::kRecallLevel, "PM_RecallLevel"},
                          {dali::dev::kEnable, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        const QPoint pos(header->sectionViewportPosition(c.col) + 10, 10);
        // The event goes straight to the viewport of the header, where Qt delivers it, with the
        // place given in viewport and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                header->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(header->viewport(), &event);
        // Both menus are looked at in each case, so opening the wrong one is noticed as well as
        // opening none. For a column without a menu the null pointer is tested before a string is
        // made from it.
        for (const char* name : {"PM_MinMaxValue", "PM_RecallLevel"}) {
            QMenu* menu = child<QMenu>(&dlg(), name);
            EXPECT_EQ(menu->isVisible(), c.menu && std::string(c.menu) == name) << name;
            // Hidden again, or a menu opened by this case would still be visible when the next one
            // is checked.
            menu->hide();
        }
    }
}

TEST_F(DaliAccessTest, DocumentThatCannotBeWrittenKeepsTheDialogOpenWithEveryEdit) {
    struct Case {
        bool blockFirst; // else the second document is blocked
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.blockFirst ? "DALI_Access.xml blocked" : "DALI2_Access.xml blocked");
        // Each round starts from an empty folder; this also removes the obstacle that the round
        // before put in the way.
        fs::remove_all(state->Project_Dir);
        fs::create_directories(state->Project_Dir);
        // A folder in the file's place: the rename over it fails even for the superuser.
        const fs::path blocked = c.blockFirst ? state->File_DALI_Access : state->File_DALI2_Access;
        Messages::clearShown();
        open();
        click("Btn_SelectAll");
        // Made only after the opening, so that the dialog reads a folder without documents and
        // meets the obstacle when it saves. The inner folder keeps the outer one from being empty.
        fs::create_directories(blocked / "in_the_way");
        click("Btn_OK");
        ASSERT_EQ(Messages::shown().size(), 1);
        const QString shown = Messages::shown()[0].text;
        EXPECT_TRUE(shown.contains(ui::qpath(blocked))) << shown.toStdString();
        // The two documents are one set: whichever is in the way, neither is replaced.
        EXPECT_FALSE(shown.contains(msg(lang::added::kDaliFirstSavedOnly)));
        EXPECT_TRUE(dlg().isVisible());
        EXPECT_TRUE(ticked(table("ACG_DALI_Device"), 64, dali::dev::kEnable));
        // The blocked path does exist, as a folder, so the test asks for a regular file and not
        // for mere existence.
        EXPECT_FALSE(fs::is_regular_file(state->File_DALI_Access));
        EXPECT_FALSE(fs::is_regular_file(state->File_DALI2_Access));
        cancel();
    }
}

// OK while another program writes the folder's documents: refused at once, naming that
// program's process; nothing written, the dialog open with every edit. Once it is gone, OK
// saves.
TEST_F(DaliAccessTest, OkWhileAnotherProgramWritesTheFolderIsRefusedNamingIt) {
    fs::create_directories(state->Project_Dir);
    dali::DaliAccessValues before;
    // A document of defaults is on disk before the opening, so that there are known bytes to
    // compare with after the refused OK.
    ASSERT_TRUE(
        dali::writeDaliDocuments(state->File_DALI_Access, state->File_DALI2_Access, before).ok());
    const std::string daliBefore = testing_support::readFile(state->File_DALI_Access);
    auto writer = testing_support::holdConfiguration(state->Project_Dir);
    // The other process must really hold the folder before OK is clicked, or the click would
    // simply save.
    ASSERT_TRUE(writer->held());
    // Cleared before open(), so the single message counted below also shows that reading is
    // allowed while the other program holds the folder.
    Messages::clearShown();
    open();
    click("Btn_SelectAll");
    click("Btn_OK");
    ASSERT_EQ(Messages::shown().size(), 1);
    const QString shown = Messages::shown()[0].text;
    EXPECT_TRUE(shown.startsWith(msg(lang::added::kConfigurationInUse))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ui::qpath(state->Project_Dir))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::number(writer->pid()))) << shown.toStdString();
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_TRUE(ticked(table("ACG_DALI_Device"), 64, dali::dev::kEnable));
    EXPECT_EQ(testing_support::readFile(state->File_DALI_Access), daliBefore);

    // Letting the writer go ends its hold. The same open dialog can then save, with the edits it
    // kept from the refused attempt.
    writer.reset();
    Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_FALSE(dlg().isVisible());
    EXPECT_NE(testing_support::readFile(state->File_DALI_Access), daliBefore);
}

// Another program saves the folder's documents after the dialog read them (a script importing a
// spreadsheet, another configurator): OK names the documents that changed, only those, and asks;
// No writes nothing and keeps the dialog with its edits, Yes writes both as the dialog shows them.
TEST_F(DaliAccessTest, OkAsksBeforeReplacingWhatAnotherProgramSavedMeanwhile) {
    fs::create_directories(state->Project_Dir);
    const fs::path folder = state->Project_Dir;
    // The CSV file lies outside the project folder, so that this folder changes only through the
    // import itself.
    testing_support::TempDir elsewhere;
    const fs::path devicesCsv = elsewhere / "devices.csv";
    writeFile(devicesCsv, "DALI ID Device;Enable;Min-Max Value;Recall Level\r\n"
                          "DALI ID Device 0;Y;Y;None\r\n");
    // Runs the real command line program as a separate process, and a failed import is reported
    // with that program's own error text.
    const auto import = [&] {
        const auto run = testing_support::runProgram(
            TESSARON_CLI_PATH, {"import", folder.string(), devicesCsv.string()});
        EXPECT_EQ(run.status, 0) << run.err;
    };
    // Writes or removes DALI2_Access.xml from another process: a text becomes its content, and no
    // value removes the file. writeDocumentSet() returns something that counts as true on failure,
    // so it is negated to give success.
    const auto inAnotherProcess = [&](std::optional<std::string> dali2) {
        EXPECT_TRUE(testing_support::writeInAnotherProcess(folder, [&] {
            const platform::SetDocument set[] = {{"DALI2_Access.xml", dali2}};
            return !platform::writeDocumentSet(folder, set);
        }));
    };
    const dali::DaliAccessValues defaults;
    const std::string defaultTables =
        dali::dali2AccessXml(defaults.functions, defaults.rules, defaults.moreFunctions);
    const fs::path first = state->File_DALI_Access;
    const fs::path second = state->File_DALI2_Access;
    // One way in which the folder can change under the open dialog. thereWhenOpened tells whether
    // both documents exist at the opening, and named lists the documents the question must
    // mention; an empty list means that OK saves without asking.
    struct Case {
        const char* what;
        bool thereWhenOpened;
        std::function<void()> otherProgram;
        std::vector<fs::path> named;
    };
    // Importing devices touches only DALI_Access.xml when both documents exist, but creates both
    // when there are none, so two are named then. Writing the same bytes again changes nothing the
    // user could lose and brings no question: the content is compared, not the time of the file.
    const Case cases[] = {
        {"DALI_Access.xml changed by tessaron-cli import", true, import, {first}},
        {"both created by tessaron-cli import", false, import, {first, second}},
        {"DALI2_Access.xml removed by another program",
         true,
         [&] { inAnotherProcess(std::nullopt); },
         {second}},
        {"DALI2_Access.xml written again with the same bytes",
         true,
         [&] { inAnotherProcess(defaultTables); },
         {}},
    };
    // What the dialog writes once the user has enabled every device.
    dali::DaliAccessValues edited;
    // The same values as Select All leaves in the dialog, put through the same writer, give the
    // bytes to expect on disk.
    for (dali::DeviceRow& device : edited.devices) {
        device.enable = "Y";
    }
    const std::string editedDevices = dali::daliAccessXml(edited.devices);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove() does nothing for a file that is not there, so the first round needs no special
        // case.
        fs::remove(first);
        fs::remove(second);
        if (c.thereWhenOpened) {
            ASSERT_TRUE(dali::writeDaliDocuments(first, second, defaults).ok());
        }
        open();
        click("Btn_SelectAll");
        c.otherProgram();
        // What the other program left behind, with no value for an absent file, so that a No can
        // be checked for leaving a removed document removed.
        std::vector<std::optional<std::string>> saved;
        for (const fs::path& path : {first, second}) {
            saved.push_back(fs::exists(path) ? std::optional(readFile(path)) : std::nullopt);
        }

        Messages::clearShown();
        click("Btn_OK");
        if (!c.named.empty()) {
            QString question;
            // One changed document is named on the line of the message itself, several are listed
            // on lines of their own between the message and the question.
            if (c.named.size() == 1) {
                question = msg(lang::added::kSavedElsewhereOne) + ui::qpath(c.named[0]) + "\n" +
                           msg(lang::added::kReplaceSavedOne);
            } else {
                question = msg(lang::added::kSavedElsewhereMany) + "\n" + ui::qpath(first) + "\n" +
                           ui::qpath(second) + "\n" + msg(lang::added::kReplaceSavedMany);
            }
            EXPECT_EQ(Messages::shownTexts(), QStringList({question}));
            ASSERT_EQ(Messages::shown().size(), 1);
            EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Confirm);
            // No, the default: both documents are the other program's, the dialog keeps the edits.
            EXPECT_TRUE(dlg().isVisible());
            EXPECT_TRUE(ticked(table("ACG_DALI_Device"), 64, dali::dev::kEnable));
            for (std::size_t i = 0; i < 2; ++i) {
                const fs::path& path = i == 0 ? first : second;
                EXPECT_EQ(fs::exists(path), saved[i].has_value()) << path;
                if (saved[i]) {
                    EXPECT_EQ(readFile(path), *saved[i]) << path;
                }
            }
            Messages::clearShown();
            Messages::scriptAnswers({true});
            click("Btn_OK");
            // The same question comes again: a No does not count as having accepted the other
            // program's changes, so a later OK cannot replace them silently.
            EXPECT_EQ(Messages::shownTexts(), QStringList({question}));
        } else {
            EXPECT_TRUE(Messages::shown().isEmpty());
        }
        EXPECT_FALSE(dlg().isVisible());
        // The import had switched on Min-Max for the first device. Nothing of it remains, since
        // the documents are written as the dialog shows them and not merged with what is on disk.
        EXPECT_EQ(readFile(first), editedDevices);
        EXPECT_EQ(readFile(second), defaultTables);
    }
}

TEST_F(DaliAccessTest, MainWindowOpensTheDialogOnceAConfigurationIsOpen) {
    bool shown = false;
    // Set up before the click, because a modal dialog keeps the click from returning until it is
    // closed. The callback notes whether the modal window is this dialog and closes it; the test
    // for null covers a call without any window.
    testing_support::whenModalShown([&](QWidget* modal) {
        shown = modal == &dlg();
        if (modal) {
            static_cast<QDialog*>(modal)->reject();
        }
    });
    QTest::mouseClick(child<QPushButton>(windows->FTessaroneFirmWare.get(), "Btn_DALI_Access"),
                      Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Messages::shown().isEmpty());
}

TEST_F(DaliAccessTest, ChangingTheLanguageChangesTextsButNoValue) {
    open();
    click("Btn_SelectAll");
    // Saved first, so that the next opening reads the tick from the document and the test can tell
    // a changed text from a changed value.
    click("Btn_OK");
    // Entry 759 is the heading of the Enable column and 610 the label of the first device row.
    // Only these two texts change, which is enough to see a heading and a row label renewed.
    state->String_Table.set(759, "Abilita");
    state->String_Table.set(610, "Dispositivo 0");
    windows->Change_Language();
    open();
    QTableView* devices = table("ACG_DALI_Device");
    EXPECT_EQ(devices->model()->headerData(1, Qt::Horizontal).toString(), "Abilita");
    EXPECT_EQ(text(devices, 1, 0), "Dispositivo 0");
    EXPECT_TRUE(ticked(devices, 1, dali::dev::kEnable));
}

} // namespace

TEST_F(DaliAccessTest, DeleteAndBackspaceClearTheCellAsAnEmptyTextWould) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    fillFunction(1, "one");
    fillFunction(2, "two");
    struct Case {
        int page;
        const char* table;
        int row;
        int col;
        Qt::Key key;
        QString before;
        QString after;
    };
    // Each kind of cell is cleared once: plain text, a list that also takes typed text, a fixed
    // list and the Recall Level. For the last an empty text means None, so it reads the same
    // before and after.
    const Case cases[] = {
        {2, "ACG", 2, dali::fun::kMnemonic, Qt::Key_Delete, "two", ""},      // text
        {2, "ACG", 2, dali::fun::kBrightness, Qt::Key_Backspace, "200", ""}, // text
        {2, "ACG", 2, dali::fun::kValue, Qt::Key_Delete, "Short Press", ""}, // list with text
        {2, "ACG", 1, dali::fun::kFunction, Qt::Key_Delete, "Toggle", ""},   // fixed list
        {0, "ACG_DALI_Device", 1, dali::dev::kRecallLevel, Qt::Key_Delete, "None", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        showPage(c.page);
        QTableView* view = table(c.table);
        view->setFocus();
        view->setCurrentIndex(at(view, c.row, c.col));
        // The starting text is confirmed first, or a cell that was empty from the beginning would
        // pass as cleared.
        ASSERT_EQ(text(view, c.row, c.col), c.before);
        QTest::keyClick(view, c.key);
        dropClosedEditors();
        // The cell is cleared directly; the key must not leave an editor open on it.
        EXPECT_EQ(view->findChild<QWidget*>("qt_editor"), nullptr);
        EXPECT_EQ(text(view, c.row, c.col), c.after);
    }
    // A check box is not a text: Delete leaves it.
    QTableView* devices = table("ACG_DALI_Device");
    clickCell(devices, 3, dali::dev::kEnable);
    ASSERT_TRUE(ticked(devices, 3, dali::dev::kEnable));
    QTest::keyClick(devices, Qt::Key_Delete);
    EXPECT_TRUE(ticked(devices, 3, dali::dev::kEnable));

    // Function 1 cleared: the first row not in use, so no function is written (N is 0) and the
    // value cleared in row 2 is not checked.
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(readFile(state->File_DALI2_Access).find("Mnemonic=\"two\""), std::string::npos);
    (void)acg;
}

TEST_F(DaliAccessTest, RowKeysDoWhatTheRowButtonsDo) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    fillFunction(1, "one");
    fillFunction(2, "two");
    acg->setFocus();
    // Puts the current cell in the given row before pressing Ctrl and the key, as the row commands
    // act on the row of the current cell.
    const auto key = [&](int row, Qt::Key k) {
        acg->setCurrentIndex(at(acg, row, dali::fun::kMnemonic));
        QTest::keyClick(acg, k, Qt::ControlModifier);
        dropClosedEditors();
    };

    key(1, Qt::Key_C);
    key(3, Qt::Key_V); // an empty row: no question
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_EQ(text(acg, 3, dali::fun::kMnemonic), "one");
    EXPECT_EQ(text(acg, 3, dali::fun::kChannel), "DALI Group 3");
    Messages::scriptAnswers({false});
    key(2, Qt::Key_V); // a row in use: message 900, No keeps it
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(900)}));
    EXPECT_EQ(text(acg, 2, dali::fun::kMnemonic), "two");

    Messages::clearShown();
    // Ctrl+Insert is another copy shortcut on some platforms; here it must insert a row. The
    // mnemonics from row 1 on are then one, empty, two, one.
    key(2, Qt::Key_Insert);
    EXPECT_EQ(text(acg, 2, dali::fun::kMnemonic), "");
    EXPECT_EQ(text(acg, 3, dali::fun::kMnemonic), "two");
    EXPECT_TRUE(Messages::shown().isEmpty());

    Messages::scriptAnswers({false});
    key(3, Qt::Key_Delete); // the button's question, with the row
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(2554, {3})}));
    EXPECT_EQ(text(acg, 3, dali::fun::kMnemonic), "two");
    Messages::clearShown();
    Messages::scriptAnswers({true});
    key(3, Qt::Key_Delete);
    EXPECT_EQ(Messages::shownTexts(), QStringList({msg(2554, {3})}));
    // Deleting "two" from row 3 moves up the copy of "one" that the insertion had pushed to row 4.
    EXPECT_EQ(text(acg, 3, dali::fun::kMnemonic), "one");

    // In an open editor the keys are the editor's: Ctrl+Delete deletes a word, not the row.
    Messages::clearShown();
    acg->setCurrentIndex(at(acg, 1, dali::fun::kMnemonic));
    acg->edit(at(acg, 1, dali::fun::kMnemonic));
    auto* line = acg->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Puts the cursor before the text and drops any selection, so that Ctrl+Delete has the whole
    // word "one" in front of it.
    line->setCursorPosition(0);
    QTest::keyClick(line, Qt::Key_Delete, Qt::ControlModifier);
    enter(line);
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_EQ(text(acg, 1, dali::fun::kMnemonic), "");
    // Had the key deleted row 1, the "one" of row 3 would now be in row 2. An empty row 2 shows
    // that the rows stayed where they were.
    EXPECT_EQ(text(acg, 2, dali::fun::kMnemonic), "");

    // The same keys on Set Access: a check-box row moves with its box.
    showPage(1);
    QTableView* asg = table("ASG");
    // "0 - None" is always in the Function list, so the rule does not depend on which functions
    // the steps above left behind.
    fillRule(1, "0 - None");
    asg->setFocus();
    asg->setCurrentIndex(at(asg, 1, dali::rule::kMnemonic));
    QTest::keyClick(asg, Qt::Key_C, Qt::ControlModifier);
    asg->setCurrentIndex(at(asg, 2, dali::rule::kMnemonic));
    QTest::keyClick(asg, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(asg, 2, dali::rule::kMnemonic), "Hall button");
    EXPECT_TRUE(ticked(asg, 2, dali::rule::kEnable));
}

TEST_F(DaliAccessTest, ADigitFindsAListItemByItsNumber) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    acg->setFocus();
    struct Case {
        int row;
        int col;
        QList<Qt::Key> keys;
        QString found;
    };
    const Case cases[] = {
        {1, dali::fun::kChannel, {Qt::Key_2}, "DALI Channel 2"},
        {2, dali::fun::kChannel, {Qt::Key_0}, "DALI Channel 0"},
        {3, dali::fun::kChannel, {Qt::Key_6}, "DALI Channel 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found.toStdString());
        dropClosedEditors();
        acg->setCurrentIndex(at(acg, c.row, c.col));
        for (Qt::Key k : c.keys) {
            // The key goes to the widget that has the focus: the table for the first key, and the
            // list editor it opens for a key that might follow.
            QTest::keyClick(QApplication::focusWidget(), k);
        }
        auto* combo = acg->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), c.found);
        enter(combo);
        EXPECT_EQ(text(acg, c.row, c.col), c.found);
    }
    // Digits typed at once make one number; the same search the list does when typed into.
    ui::ComboBox channels;
    channels.addItems(QStringList{"DALI Channel 1", "DALI Channel 12", "DALI Group 3"});
    // The whole number is compared and not its beginning: "1" finds DALI Channel 1 and not 12,
    // while "12" goes past entry 0 to entry 1. The words before the number do not matter, so "3"
    // finds the group, and a number that no item has gives -1.
    EXPECT_EQ(channels.findByNumber("12"), 1);
    EXPECT_EQ(channels.findByNumber("1"), 0);
    EXPECT_EQ(channels.findByNumber("3"), 2);
    EXPECT_EQ(channels.findByNumber("4"), -1);
    ui::ComboBox functions; // items that begin with their number are found by the list itself
    functions.addItems(QStringList{"0 - None", "1 - Toggle"});
    EXPECT_EQ(functions.findByNumber("1"), -1);
}

TEST_F(DaliAccessTest, AListPopupIsAsWideAsItsWidestItem) {
    open();
    showPage(2);
    const QString mnemonic = "Toggle the lights of the whole entrance hall";
    fillFunction(1, mnemonic);
    showPage(1);
    QTableView* asg = table("ASG");
    // The list is opened after a page change, so the long mnemonic given to function 1 is already
    // in it.
    QComboBox* combo = openList(asg, 1, dali::rule::kFunction);
    ASSERT_NE(combo, nullptr);
    const int item = combo->findText("1 - " + mnemonic);
    ASSERT_GE(item, 0);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The popup gets its final size and place when it is on the screen; measured earlier, the
    // widths below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int needed = list->fontMetrics().horizontalAdvance(combo->itemText(item));
    EXPECT_GT(needed, asg->columnWidth(dali::rule::kFunction)); // it would be cut in the cell
    // the whole item fits beside the scroll bar of the long list
    EXPECT_GE(list->viewport()->width(), needed);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    // and the popup stays on the screen
    const QRect screen = list->window()->screen()->availableGeometry();
    // A popup widened for a long item could run over the edge of the screen, so its frame has to
    // lie within the usable area as well.
    EXPECT_TRUE(screen.contains(list->window()->frameGeometry())) << screen.width();
    combo->hidePopup();
    QTest::keyClick(combo, Qt::Key_Escape);
    dropClosedEditors();
}

TEST_F(DaliAccessTest, AFailingCheckShowsItsPageWithTheFailingCellSelected) {
    open();
    showPage(2);
    QTableView* acg = table("ACG");
    fillFunction(1, "one");
    fillFunction(2, "two");
    showPage(1);
    fillRule(1, "1 - one");
    // spoil puts one fault into the tables and mend takes it out again, so each OK meets exactly
    // one. startPage differs from the page of the fault in each case, so the dialog has to change
    // the page by itself.
    struct Case {
        const char* what;
        int startPage;
        std::function<void()> spoil;
        std::function<void()> mend;
        int page;
        const char* table;
        int row;
        int col;
    };
    QTableView* asg = table("ASG");
    // The values lie just past what is accepted or well beyond it: next function 3 with two
    // functions in use, command 256 where 255 passes, brightness 300 where 255 passes. AND Logic
    // with Value is refused because the row's event, Short Press, needs "When Equal to Value".
    const Case cases[] = {
        {"next function out of range", 1, [&] { type(acg, 2, dali::fun::kNextFunction, "3"); },
         [&] { type(acg, 2, dali::fun::kNextFunction, "0"); }, 2, "ACG", 2,
         dali::fun::kNextFunction},
        {"condition of an event", 0,
         [&] { choose(acg, 2, dali::fun::kCondition, "AND Logic with Value"); },
         [&] { choose(acg, 2, dali::fun::kCondition, "When Equal to Value"); }, 2, "ACG", 2,
         dali::fun::kCondition},
        {"brightness out of range (785)", 1, [&] { type(acg, 1, dali::fun::kBrightness, "300"); },
         [&] { type(acg, 1, dali::fun::kBrightness, "255"); }, 2, "ACG", 1, dali::fun::kBrightness},
        {"rule command", 2, [&] { type(asg, 1, dali::rule::kCommand, "256"); },
         [&] { type(asg, 1, dali::rule::kCommand, "255"); }, 1, "ASG", 1, dali::rule::kCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        showPage(c.startPage);
        Messages::clearShown();
        click("Btn_OK");
        ASSERT_EQ(Messages::shown().size(), 1);
        EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(pages()->currentIndex(), c.page);
        QTableView* view = table(c.table);
        // The cell must be current, selected and in a table that has the focus, so that the user
        // can type the correction straight away.
        EXPECT_EQ(view->currentIndex(), at(view, c.row, c.col));
        EXPECT_TRUE(view->selectionModel()->isSelected(at(view, c.row, c.col)));
        EXPECT_TRUE(view->hasFocus());
        EXPECT_TRUE(dlg().isVisible());
        c.mend();
    }
    Messages::clearShown();
    // With the last fault mended the same tables are saved, so each of the errors above came from
    // its own fault and not from the filled rows.
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
}

TEST_F(DaliAccessTest, OkAsksBeforeReplacingADocumentThatCouldNotBeRead) {
    const std::string good = "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0></DALI_Access>";
    const std::string good2 = "<DALI2_Access><DALI2_Functions_Rules/></DALI2_Access>";
    const std::string broken = "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_ID_DEV";
    struct Case {
        const char* what;
        std::string dali; // empty: a file over the readers' bound
        std::string dali2;
        std::vector<bool> unreadable; // DALI_Access.xml, DALI2_Access.xml
    };
    const Case cases[] = {
        {"DALI_Access.xml not well-formed", broken, good2, {true, false}},
        {"DALI2_Access.xml not well-formed", good, "<DALI2_Access><row", {false, true}},
        {"both", broken, "<DALI2_Access", {true, true}},
        {"DALI_Access.xml too large", "", good2, {true, false}},
    };
    const auto put = [](const fs::path& path, const std::string& content) {
        if (content.empty()) {
            writeFile(path, "<DALI_Access/>");
            // 16777217 bytes, one more than 16 MiB. The file grows by zero bytes and is never
            // filled from memory.
            fs::resize_file(path, 16 * 1024 * 1024 + 1); // sparse: nothing reaches the disk
        } else {
            writeFile(path, content);
        }
    };
    // The question names one document by its full path; each unreadable document gets a question
    // of its own.
    const auto question = [this](const fs::path& path) {
        return msg(lang::added::kDaliReplaceUnreadable) + ui::qpath(path) + "\n" +
               msg(lang::added::kDaliReplaceQuestion);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(state->File_DALI_Access, c.dali);
        put(state->File_DALI2_Access, c.dali2);
        // The size stands in for the content, which would be 16 MiB to read and compare in the
        // last case.
        const std::uintmax_t size = fs::file_size(state->File_DALI_Access);
        // An unreadable document brings a message at the opening too, so the record is cleared
        // after this and before OK.
        open();
        QStringList questions;
        if (c.unreadable[0]) {
            questions << question(state->File_DALI_Access);
        }
        if (c.unreadable[1]) {
            questions << question(state->File_DALI2_Access);
        }

        // No (the default, and what Escape or closing the box gives) writes nothing.
        Messages::clearShown();
        click("Btn_OK");
        // The first No ends the saving: with both documents unreadable only the question about
        // DALI_Access.xml is asked, and neither file is touched.
        EXPECT_EQ(Messages::shownTexts(), questions.mid(0, 1));
        EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Confirm);
        EXPECT_TRUE(dlg().isVisible());
        EXPECT_EQ(fs::file_size(state->File_DALI_Access), size);
        if (!c.dali2.empty()) {
            EXPECT_EQ(readFile(state->File_DALI2_Access), c.dali2);
        }

        // Yes to every question replaces them.
        Messages::clearShown();
        // Two answers are enough for the case with both documents unreadable; the others use one.
        // The questions come in the order DALI_Access.xml, DALI2_Access.xml.
        Messages::scriptAnswers({true, true});
        click("Btn_OK");
        EXPECT_EQ(Messages::shownTexts(), questions);
        EXPECT_FALSE(dlg().isVisible());
        // rfind() with position 0 looks only at the beginning, so this asks whether the document
        // starts with its root element. It also holds for the file that was over the size limit a
        // moment before.
        EXPECT_EQ(readFile(state->File_DALI_Access).rfind("<DALI_Access>", 0), 0u);
        EXPECT_EQ(readFile(state->File_DALI2_Access).rfind("<DALI2_Access>", 0), 0u);
    }
    // Read well, both are replaced without a question.
    open();
    Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty());
    EXPECT_FALSE(dlg().isVisible());
}

TEST_F(DaliAccessTest, AHugeCellIsShownFromItsStartKeptWholeAndNotSavedPastTheBound) {
    // 4 MiB of a control character: the document holds it raw, its writer escapes each one, and
    // the escaped document would be larger than its reader takes.
    const std::string huge(4 * 1024 * 1024, '\x01');
    // The raw document is little more than 4 MiB and can be read. The shortest decimal escape,
    // &#1;, takes four characters, so on writing the cell alone grows to at least 16 MiB and the
    // markup around it carries the document over the limit.
    const std::string document = "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle\" "
                                 "Condition=\"When Equal to Value\" Value=\"Short Press\"/>"
                                 "<row Function=\"Toggle\" Condition=\"When Equal to Value\" "
                                 "Value=\"Short Press\" Mnemonic=\"" +
                                 huge + "\"/></DALI2_Functions_Rules></DALI2_Access>";
    writeFile(state->File_DALI2_Access, document);
    open();
    ASSERT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    showPage(2);
    QTableView* acg = table("ACG");
    // the cell shows (and is measured by) its start; its editor and the document get it all
    EXPECT_EQ(at(acg, 2, dali::fun::kMnemonic).data(Qt::DisplayRole).toString().size(),
              static_cast<qsizetype>(dali::GridModel::kShownBytes));
    EXPECT_EQ(at(acg, 2, dali::fun::kMnemonic).data(Qt::EditRole).toString().size(),
              static_cast<qsizetype>(huge.size()));

    Messages::clearShown();
    click("Btn_OK");
    const QString header =
        acg->model()->headerData(dali::fun::kMnemonic, Qt::Horizontal).toString();
    // The message gives the row, 2, and the heading of the column, which together lead to the cell
    // that makes the document too large.
    EXPECT_EQ(Messages::shownTexts(),
              QStringList({msg(lang::added::kDaliDocumentTooLarge, {2}) + header}));
    EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_EQ(pages()->currentIndex(), 2);
    EXPECT_EQ(acg->currentIndex(), at(acg, 2, dali::fun::kMnemonic));
    EXPECT_EQ(readFile(state->File_DALI2_Access), document);
    // The size is known before anything is written, so the device document, small as it is, is
    // held back too.
    EXPECT_FALSE(fs::exists(state->File_DALI_Access));

    // Half as many fit: saved, and read back whole.
    type(acg, 2, dali::fun::kMnemonic, "short");
    // Set through the model, since typing two million control characters into an editor is out of
    // the question. Row 2 was shortened first, so only this one large cell counts towards the
    // size.
    acg->model()->setData(at(acg, 1, dali::fun::kMnemonic),
                          QString::fromStdString(huge.substr(0, huge.size() / 2)));
    Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    EXPECT_FALSE(dlg().isVisible());
    dali::DaliAccessValues back;
    ASSERT_TRUE(
        dali::readDaliDocuments(state->File_DALI_Access, state->File_DALI2_Access, back).ok());
    // Rows are counted from 0 here: functions[0] is table row 1. Comparing the full text shows
    // that the shortened display did not find its way into the document.
    EXPECT_EQ(back.functions[0].mnemonic, huge.substr(0, huge.size() / 2));
    EXPECT_EQ(back.functions[1].mnemonic, "short");
}

// The dialog as the program opens it: nothing asked of it before it is shown, so the Set Access
// and Functions tables are built when their page first comes up.
class DaliAccessFirstOpening : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // No model testers here, unlike in the main fixture: attaching them means asking for the
        // tables before the dialog is shown, and then they would not be built by their page.
        start();
        fs::create_directories(state->Projects_Dir / "Plant1");
    }
    TFDALI_Access& dlg() { return *windows->FDALI_Access; }
};

TEST_F(DaliAccessFirstOpening, APageFirstShownGivesItsTableTheFocusAndACurrentCell) {
    struct Case {
        int page;
        const char* table;
    };
    for (const Case c : {Case{1, "ASG"}, Case{2, "ACG"}}) {
        SCOPED_TRACE(c.table);
        // Started afresh for each case. The dialog keeps its page from one opening to the next,
        // and the second case has to begin on the device page again, with the other tables not
        // built yet.
        start();
        app::openConfiguration(*state, "Plant1");
        app::Set_Files(*state);
        dlg().show();
        dlg().activateWindow();
        // QApplication::focusWidget() gives null while no window of the program is active, so the
        // focus checks need this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg()));
        auto* pages = dlg().findChild<QTabWidget*>(QStringLiteral("PC_DALI"));
        ASSERT_NE(pages, nullptr);
        // findChild() only searches and builds nothing, so a null result shows that the table does
        // not exist yet.
        ASSERT_EQ(dlg().findChild<QTableView*>(QString::fromLatin1(c.table)), nullptr)
            << "built before its page was shown";
        ASSERT_EQ(QApplication::focusWidget(),
                  dlg().findChild<QTableView*>(QStringLiteral("ACG_DALI_Device")));
        QTabBar* bar = pages->tabBar();
        // A real click on the tab, since a click can give the focus to the tab bar itself. The
        // focus must end up in the table all the same, with the first cell current, so that the
        // arrow keys work at once.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.page).center());
        QApplication::processEvents();
        ASSERT_EQ(pages->currentIndex(), c.page);
        auto* view = dlg().findChild<QTableView*>(QString::fromLatin1(c.table));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(view->currentIndex(), view->model()->index(0, 0));
        dlg().reject();
        QApplication::processEvents();
    }
}
