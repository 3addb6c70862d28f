/*
 * Drives the ParGen dialog through its real controls and checks three things against each other:
 * what the controls show, which messages appeared, and what stands in state->File_ParGen. The
 * fixture creates one configuration per test and reuses a single dialog object, so collapsed boxes
 * carry over from one opening to the next while field values are loaded again from the document. A
 * typical test calls open(), edits with type() or tick(), presses a button with click(), and then
 * reads shown() and the file. Answers to questions have to be scripted before the click that
 * raises them. Table-driven cases cover the field checks, the layout and a document that another
 * process changes.
 */
#include "gui/comm/TFParGen.h"
#include "app/Configurations.h"
#include "comm/ParGenDocument.h"
#include "comm/ParGenTexts.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "support/HeldProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <optional>
#include <vector>

using testing_support::readFile;
using testing_support::writeFile;
using ui::MessageKind;

namespace {

class TFParGenTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
        // Entries still blank get a text of their own, so a wrong index cannot pass unseen.
        for (int i = 0; i < lang::String_Count; ++i) {
            // A single space marks a blank entry. Entry 469, if blank, becomes "STR469", so
            // comparing a message with text(469) cannot match another blank entry by accident.
            if (state->str(i) == " ") {
                state->String_Table.set(i, "STR" + std::to_string(i));
            }
        }
        // Has to follow the filling of the table, because it is what carries the new texts into
        // controls that already exist.
        windows->Change_Language();
        ASSERT_EQ(app::createConfiguration(*state, "Plant1"), 0);
        dlg = windows->FParGen.get();
    }
    void TearDown() override { dlg->hide(); }

    std::filesystem::path file() const { return state->File_ParGen; }

    // Clears the recorded messages first, so that shown() afterwards holds only what this opening
    // raised. It also clears a message the caller has not looked at yet.
    void open() {
        ui::Messages::clearShown();
        dlg->show();
        QCoreApplication::processEvents(); // a load error is reported just after showing
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(dlg, name); }
    QCheckBox* check(const char* name) { return child<QCheckBox>(dlg, name); }
    QComboBox* list(const char* name) { return child<QComboBox>(dlg, name); }
    QGroupBox* box(const char* name) { return child<QGroupBox>(dlg, name); }
    void click(const char* name) {
        QPushButton* b = child<QPushButton>(dlg, name);
        // A failed ASSERT leaves only this helper, not the test that called it; the test runs on
        // without the click having happened.
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Sends real key presses, so filters on the field take effect, such as the dropped dot in the
    // byte fields. Text set with setText() would not go through the key handling.
    void type(const char* name, const QString& text) {
        QLineEdit* e = edit(name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void tick(const char* name, bool on) {
        if (check(name)->isChecked() != on) {
            // The default click position is the widget's centre, which misses the clickable part
            // when a wide check box has a short text. A point near the left edge hits the
            // indicator.
            QTest::mouseClick(check(name), Qt::LeftButton, {}, QPoint(6, 8));
        }
        ASSERT_EQ(check(name)->isChecked(), on) << name;
    }
    // The expected wording is taken from the same table the dialog uses, so the tests name
    // messages by number and hold in any language.
    QString text(int n) const { return QString::fromStdString(state->str(n)); }
    QList<ui::ShownMessage> shown() const { return ui::Messages::shown(); }
    // In the dialog (the boxes stand in a panel that scrolls on a low screen).
    int top(const char* name) { return box(name)->mapTo(dlg, QPoint(0, 0)).y(); }
    // First row past the box, not its last row: a box at 70 with height 158 gives 228.
    int bottom(const char* name) { return top(name) + box(name)->height(); }

    TFParGen* dlg = nullptr;
};

// The twelve fields that drop a typed dot: four each for address, mask and gateway.
const char* const kByteFields[] = {"E_IP1", "E_IP2", "E_IP3",  "E_IP4",  "E_SM1",  "E_SM2",
                                   "E_SM3", "E_SM4", "E_GAT1", "E_GAT2", "E_GAT3", "E_GAT4"};

TEST_F(TFParGenTest, NewConfigurationShowsDefaultsAndOkWritesThem) {
    open();
    const std::pair<const char*, const char*> fields[] = {{"E_IP1", "192"},
                                                          {"E_IP2", "168"},
                                                          {"E_IP3", "0"},
                                                          {"E_IP4", "10"},
                                                          {"E_SM1", "255"},
                                                          {"E_SM2", "255"},
                                                          {"E_SM3", "255"},
                                                          {"E_SM4", "0"},
                                                          {"E_GAT1", "192"},
                                                          {"E_GAT2", "168"},
                                                          {"E_GAT3", "0"},
                                                          {"E_GAT4", "1"},
                                                          {"E_ID_Modbus_Slave", "10"},
                                                          {"E_DALI_Console_Port", "10001"},
                                                          {"E_DALI_TimeOut", "0"}};
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(edit(name)->text(), value) << name;
    }
    EXPECT_EQ(list("CB_Baud_Modbus_Slave")->currentText(), "115200");
    EXPECT_EQ(list("CB_Par_Modbus_Slave")->currentText(), "NONE");
    for (const char* name : {"CB_ModTCPs_EN_GAT", "CB_Modbus_Slave_Map_DALI", "CB_DALI_SwitchOff",
                             "CB_DALI_Disable_Scan", "CB_DALI_En_DALI2"}) {
        EXPECT_FALSE(check(name)->isChecked()) << name;
    }
    // Loading sets the same controls the user edits, and that must not count as a change;
    // otherwise Cancel would ask right after opening.
    EXPECT_FALSE(dlg->Is_Change);

    click("Btn_OK");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Compared byte for byte with the document of default-constructed values, which ties the
    // defaults on the screen to those in comm::ParGenValues.
    EXPECT_EQ(readFile(file()), comm::parGenDocument(comm::ParGenValues{}));
}

TEST_F(TFParGenTest, WhatOkWroteIsShownAgainCharacterForCharacter) {
    open();
    // The texts must pass the checks and still be odd: "0255" is accepted as a number up to 255
    // and has to come back with its zero. "x y" and "soon" get through only because
    // CB_ModTCPs_EN_GAT and CB_DALI_SwitchOff stay unticked, which leaves those fields unchecked.
    const std::pair<const char*, const char*> typed[] = {{"E_IP1", "010"},
                                                         {"E_IP2", "001"},
                                                         {"E_IP3", "00"},
                                                         {"E_IP4", "255"},
                                                         {"E_SM1", "0255"},
                                                         {"E_SM4", "000"},
                                                         {"E_GAT1", "x y"},
                                                         {"E_GAT4", ""},
                                                         {"E_ID_Modbus_Slave", "007"},
                                                         {"E_DALI_Console_Port", "09999"},
                                                         {"E_DALI_TimeOut", "soon"}};
    for (const auto& [name, value] : typed) {
        type(name, value);
    }
    // Lists are stored by position: index 5 must come back as "37400" and index 2 as "EVEN".
    list("CB_Baud_Modbus_Slave")->setCurrentIndex(5);
    list("CB_Par_Modbus_Slave")->setCurrentIndex(2);
    tick("CB_Modbus_Slave_Map_DALI", true);
    tick("CB_DALI_Disable_Scan", true);
    tick("CB_DALI_En_DALI2", true);
    click("Btn_OK");
    ASSERT_TRUE(shown().isEmpty()) << shown().first().text.toStdString();

    open();
    for (const auto& [name, value] : typed) {
        EXPECT_EQ(edit(name)->text(), value) << name;
    }
    EXPECT_EQ(list("CB_Baud_Modbus_Slave")->currentText(), "37400");
    EXPECT_EQ(list("CB_Par_Modbus_Slave")->currentText(), "EVEN");
    EXPECT_TRUE(check("CB_Modbus_Slave_Map_DALI")->isChecked());
    EXPECT_TRUE(check("CB_DALI_Disable_Scan")->isChecked());
    EXPECT_TRUE(check("CB_DALI_En_DALI2")->isChecked());
    EXPECT_FALSE(check("CB_ModTCPs_EN_GAT")->isChecked());
    EXPECT_FALSE(check("CB_DALI_SwitchOff")->isChecked());
    EXPECT_FALSE(dlg->Is_Change);
}

// Qt gives -1 as the current index when nothing is selected. The 9 from the document is therefore
// not preserved: opening and pressing OK turns it into -1, without an error.
TEST_F(TFParGenTest, ListIndexOutsideTheListShowsNoSelectionAndIsWrittenAsMinusOne) {
    writeFile(file(), "<Par_Gen><MODBUS_SLAVE_BAUDRATE>9</MODBUS_SLAVE_BAUDRATE></Par_Gen>");
    open();
    EXPECT_EQ(list("CB_Baud_Modbus_Slave")->currentIndex(), -1);
    click("Btn_OK");
    EXPECT_EQ(comm::readParGenEntries(file())[comm::ParGenEntry::MODBUS_SLAVE_BAUDRATE], "-1");
}

// One check: a field, the box that enables it, boundary values that pass and fail.
struct RuleCase {
    // Object name of the edit field, as child() looks it up.
    const char* field;
    const char* enable; // nullptr: always checked
    std::vector<const char*> passing;
    std::vector<const char*> failing;
    // Number of the refusal text in the string table.
    int message;
};

// The rows stand in the order in which the dialog checks the fields, not in the order of the
// message numbers (587 comes before 466 and 557). OnlyTheFirstFailureInCheckOrderIsShown relies on
// that order, so a new check needs its row at the matching place. The console port has a hole in
// its range: 9999 and 10001 pass, 10000 is refused.
const RuleCase kRules[] = {
    {"E_IP1", nullptr, {"0", "255"}, {"256", "-1", "", "a"}, 469},
    {"E_IP2", nullptr, {"0", "255"}, {"256", "-1"}, 470},
    {"E_IP3", nullptr, {"0", "255"}, {"256", "-1"}, 471},
    {"E_IP4", nullptr, {"0", "255"}, {"256", "-1"}, 472},
    {"E_SM1", nullptr, {"0", "255"}, {"256", "-1"}, 473},
    {"E_SM2", nullptr, {"0", "255"}, {"256", "-1"}, 474},
    {"E_SM3", nullptr, {"0", "255"}, {"256", "-1"}, 475},
    {"E_SM4", nullptr, {"0", "255"}, {"256", "-1", " 1"}, 476},
    {"E_GAT1", "CB_ModTCPs_EN_GAT", {"0", "255"}, {"256", "-1", "abc"}, 477},
    {"E_GAT2", "CB_ModTCPs_EN_GAT", {"0", "255"}, {"256", "-1"}, 478},
    {"E_GAT3", "CB_ModTCPs_EN_GAT", {"0", "255"}, {"256", "-1"}, 479},
    {"E_GAT4", "CB_ModTCPs_EN_GAT", {"0", "255"}, {"256", "-1"}, 480},
    {"E_ID_Modbus_Slave", nullptr, {"1", "247"}, {"0", "248", ""}, 587},
    {"E_DALI_Console_Port",
     nullptr,
     {"0", "9999", "10001", "65535"},
     {"10000", "65536", "-1"},
     466},
    {"E_DALI_TimeOut", "CB_DALI_SwitchOff", {"0", "3600000"}, {"3600001", "-1", "x"}, 557},
};

// Runs each failing value through a refused OK and each passing value through an accepted one.
// Only the field under test is wrong, so exactly one message can be the right answer.
TEST_F(TFParGenTest, EachCheckRefusesItsBoundsWithItsMessage) {
    for (const RuleCase& rule : kRules) {
        SCOPED_TRACE(rule.field);
        for (const char* value : rule.failing) {
            // Starts from the defaults again, and makes the later exists() check meaningful: a
            // file found after the refused OK could only have been written by it.
            std::filesystem::remove(file());
            open();
            if (rule.enable) {
                tick(rule.enable, true);
            }
            type(rule.field, value);
            click("Btn_OK");
            ASSERT_EQ(shown().size(), 1) << value;
            EXPECT_EQ(shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(shown()[0].text, text(rule.message)) << value;
            EXPECT_TRUE(dlg->isVisible()) << value;
            // A refusal must leave the typed text in place for the user to correct.
            EXPECT_EQ(edit(rule.field)->text(), value);
            EXPECT_FALSE(std::filesystem::exists(file())) << value;

            if (rule.enable) {
                // Unticked, the field is not checked and its text is stored as it is.
                tick(rule.enable, false);
                // The refusal from the OK before is still recorded and would hide whether this one
                // was silent.
                ui::Messages::clearShown();
                click("Btn_OK");
                EXPECT_TRUE(shown().isEmpty()) << value;
                EXPECT_FALSE(dlg->isVisible());
                // Opening again loads the document, so the text compared next has gone through the
                // file and is not just left over in the control.
                open();
                EXPECT_EQ(edit(rule.field)->text(), value);
                dlg->reject();
            }
            // The dialog is still open after a refusal when the rule has no enabling box; it has
            // to be closed before the next open().
            dlg->reject();
        }
        // The file is not removed here. For E_GAT2 it still holds the last failing text, "-1",
        // with the box unticked, so type() has to replace it before OK can pass.
        for (const char* value : rule.passing) {
            open();
            if (rule.enable) {
                tick(rule.enable, true);
            }
            type(rule.field, value);
            click("Btn_OK");
            EXPECT_TRUE(shown().isEmpty()) << value;
            EXPECT_FALSE(dlg->isVisible()) << value;
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
        }
    }
}

// With every field wrong, each OK may report one failure only. Fifteen rules give fifteen
// refusals, and the OK after the last correction saves.
TEST_F(TFParGenTest, OnlyTheFirstFailureInCheckOrderIsShown) {
    open();
    // Both enabling boxes are needed, since the gateway and time-out rules would otherwise be
    // skipped and the sequence of messages would not match kRules.
    tick("CB_ModTCPs_EN_GAT", true);
    tick("CB_DALI_SwitchOff", true);
    for (const RuleCase& rule : kRules) {
        type(rule.field, "bad");
    }
    // Mend the fields in check order: each OK names the next rule, hidden fields included.
    click("Btn_DALI_Collapse");
    for (const RuleCase& rule : kRules) {
        ui::Messages::clearShown();
        click("Btn_OK");
        ASSERT_EQ(shown().size(), 1) << rule.field;
        EXPECT_EQ(shown()[0].text, text(rule.message)) << rule.field;
        // "1" lies within every range in kRules, including 1 to 247 for the slave ID. setText()
        // also reaches the fields hidden in the collapsed DALI box, where a user could not type.
        edit(rule.field)->setText(QStringLiteral("1"));
    }
    ui::Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(TFParGenTest, ByteFieldsDiscardTheDotOtherFieldsKeepIt) {
    open();
    for (const char* name : kByteFields) {
        type(name, QStringLiteral("192.168"));
        EXPECT_EQ(edit(name)->text(), "192168") << name;
    }
    type("E_DALI_TimeOut", QStringLiteral("1.5"));
    EXPECT_EQ(edit("E_DALI_TimeOut")->text(), "1.5");
    type("E_ID_Modbus_Slave", QStringLiteral("1.0"));
    EXPECT_EQ(edit("E_ID_Modbus_Slave")->text(), "1.0");
    click("Btn_OK");
    ASSERT_EQ(shown().size(), 1);
    // Without its dot the first field reads 192168, which is over 255, so the first check in order
    // reports it. The "1.0" in the slave ID is checked later and is not reported.
    EXPECT_EQ(shown()[0].text, text(469));
}

// Follows one document through three openings: cancelled untouched, cancelled after edits with No
// and then Yes, and loaded once more. The file must keep its bytes throughout.
TEST_F(TFParGenTest, CancelAsksOnlyAfterAChange) {
    writeFile(file(), "<Par_Gen><MTCPs_IP1>7</MTCPs_IP1></Par_Gen>");
    const std::string before = readFile(file());

    open();
    click("Btn_Modbus_Slave_Collapse"); // not a change of values
    click("Btn_Cancel");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    // A change undone is still a change.
    open();
    // The collapsed state outlives Cancel, although the values do not.
    EXPECT_TRUE(child<QPushButton>(dlg, "Btn_Modbus_Slave_Expande")->isVisible());
    click("Btn_Modbus_Slave_Expande");
    type("E_IP1", "8");
    // The field again shows the 7 from the document, yet Cancel must ask: the dialog remembers
    // that an edit happened and does not compare values.
    type("E_IP1", "7");
    // Scripted before the click, because the question is answered while the click is still being
    // handled. False stands for No and keeps the dialog open.
    ui::Messages::scriptAnswers({false});
    click("Btn_Cancel");
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Confirm);
    EXPECT_EQ(shown()[0].text, text(424));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(edit("E_IP1")->text(), "7");

    type("E_IP1", "9");
    ui::Messages::clearShown();
    ui::Messages::scriptAnswers({true});
    click("Btn_Cancel");
    EXPECT_EQ(shown().size(), 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(file()), before);

    // The next opening reloads the document.
    open();
    EXPECT_EQ(edit("E_IP1")->text(), "7");
}

TEST_F(TFParGenTest, EveryKindOfControlMarksAChange) {
    // One edit for each kind of control: edit field, check box and list. Each has to differ from
    // the default, since a list set to the index it already has sends no change signal; NONE is
    // the parity shown at the start.
    const std::function<void()> edits[] = {
        [&] { QTest::keyClicks(edit("E_DALI_Console_Port"), "1"); },
        [&] { tick("CB_DALI_En_DALI2", true); },
        [&] { list("CB_Par_Modbus_Slave")->setCurrentIndex(1); },
    };
    for (const auto& change : edits) {
        open();
        EXPECT_FALSE(dlg->Is_Change);
        change();
        EXPECT_TRUE(dlg->Is_Change);
        // Closes the dialog so that the next round starts from a fresh load with Is_Change false
        // again.
        dlg->reject();
    }
}

// The two ways of leaving without a button differ: close() drops the edit silently, while Escape
// takes the route of Cancel with its question.
TEST_F(TFParGenTest, CloseButtonAndEscape) {
    open();
    type("E_IP2", "1");
    dlg->close(); // the title bar's close button: cancel without a question
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // A new configuration has no such document until OK writes it, so its absence shows that
    // closing saved nothing.
    EXPECT_FALSE(std::filesystem::exists(file()));

    open();
    type("E_IP2", "1");
    QTest::keyClick(edit("E_IP2"), Qt::Key_Escape); // acts as Cancel: asks first
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, text(424));
    // No answer was scripted, and the question then counts as No.
    EXPECT_TRUE(dlg->isVisible());
}

// One combination of collapsed boxes with the resulting positions, in dialog coordinates.
struct GeometryCase {
    const char* name;
    std::vector<const char*> collapse;
    int boxes[3][2]; // top and bottom of Modbus Slave, DALI, Ethernet
    int buttonsTop;
    int clientHeight;
};

// The numbers follow from a few fixed distances. A collapsed box is 26 high, boxes stand 6 apart,
// the buttons start 13 below the last box, and the client area ends 41 below their top. With DALI
// collapsed its height falls from 192 to 26, so 676 - 166 = 510. A change to one box's height
// moves every later number in each row.
const GeometryCase kGeometry[] = {
    {"all expanded", {}, {{70, 228}, {234, 426}, {432, 622}}, 635, 676},
    {"all collapsed",
     {"Btn_Modbus_Slave_Collapse", "Btn_DALI_Collapse", "Btn_Modbus_TCP_Slave_Collapse"},
     {{70, 96}, {102, 128}, {134, 160}},
     173,
     214},
    {"DALI collapsed", {"Btn_DALI_Collapse"}, {{70, 228}, {234, 260}, {266, 456}}, 469, 510},
    {"Ethernet collapsed",
     {"Btn_Modbus_TCP_Slave_Collapse"},
     {{70, 228}, {234, 426}, {432, 458}},
     471,
     512},
};

TEST_F(TFParGenTest, CollapseAndExpandGiveTheLayoutGeometry) {
    const char* const boxes[] = {"GB_Modbus_Slave", "GB_DALI", "GB_Modbus_TCP_Slave"};
    const char* const expanders[] = {"Btn_Modbus_Slave_Expande", "Btn_DALI_Expande",
                                     "Btn_Modbus_TCP_Slave_Expande"};
    for (const GeometryCase& g : kGeometry) {
        SCOPED_TRACE(g.name);
        open();
        // Taken before collapsing, so that a shift caused by the resize would show.
        const QPoint pos = dlg->pos();
        for (const char* b : g.collapse) {
            click(b);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(top(boxes[i]), g.boxes[i][0]) << boxes[i];
            EXPECT_EQ(bottom(boxes[i]), g.boxes[i][1]) << boxes[i];
            EXPECT_EQ(box(boxes[i])->x(), 8);
            EXPECT_EQ(box(boxes[i])->width(), 296);
        }
        for (const char* b : {"Btn_OK", "Btn_Cancel"}) {
            EXPECT_EQ(child<QPushButton>(dlg, b)->y(), g.buttonsTop) << b;
            EXPECT_TRUE(child<QPushButton>(dlg, b)->isVisible()) << b;
        }
        EXPECT_EQ(dlg->width(), 312);
        EXPECT_EQ(dlg->height(), g.clientHeight);
        EXPECT_EQ(dlg->pos(), pos); // the top edge stays where it is
        EXPECT_FALSE(dlg->Is_Change);
        // Only a collapsed box shows its expand button. Opening all of them checks the way back to
        // 676 and also resets the dialog, because the next case expects to start expanded.
        for (const char* e : expanders) {
            if (child<QPushButton>(dlg, e)->isVisible()) {
                click(e);
            }
        }
        EXPECT_EQ(dlg->height(), 676);
        dlg->reject();
    }
}

TEST_F(TFParGenTest, CollapsedBoxesStayCollapsedAtTheNextOpening) {
    open();
    click("Btn_Modbus_Slave_Collapse");
    click("Btn_DALI_Collapse");
    click("Btn_Modbus_TCP_Slave_Collapse");
    // isHidden() tells whether the widget itself was hidden; isVisible() would also be false for a
    // hidden parent and would prove less.
    EXPECT_TRUE(child<QLabel>(dlg, "L_Modbus_Slave_Baud")->isHidden());
    EXPECT_TRUE(list("CB_Baud_Modbus_Slave")->isHidden());
    EXPECT_TRUE(child<QLabel>(dlg, "L_DALI_Console_Port")->isHidden());
    EXPECT_TRUE(edit("E_DALI_Console_Port")->isHidden());
    EXPECT_TRUE(child<QLabel>(dlg, "L_ModTCPs_IP")->isHidden());
    // Closed with OK here; CancelAsksOnlyAfterAChange covers the same persistence after Cancel.
    click("Btn_OK");

    open();
    // 214 is the height of the "all collapsed" row in kGeometry, and it must hold right at
    // opening, before any click.
    EXPECT_EQ(dlg->height(), 214);
    EXPECT_FALSE(dlg->GB_Modbus_Slave_Visible);
    EXPECT_FALSE(dlg->GB_DALI_Visible);
    EXPECT_FALSE(dlg->GB_Modbus_TCP_Slave_Visible);
    EXPECT_TRUE(list("CB_Baud_Modbus_Slave")->isHidden());
    EXPECT_FALSE(child<QPushButton>(dlg, "Btn_DALI_Collapse")->isVisible());
    click("Btn_Modbus_Slave_Expande");
    click("Btn_DALI_Expande");
    click("Btn_Modbus_TCP_Slave_Expande");
    EXPECT_FALSE(list("CB_Baud_Modbus_Slave")->isHidden());
    EXPECT_FALSE(edit("E_DALI_Console_Port")->isHidden());
    EXPECT_FALSE(child<QLabel>(dlg, "L_ModTCPs_IP")->isHidden());
    EXPECT_EQ(dlg->height(), 676);
    EXPECT_EQ(bottom("GB_Modbus_Slave"), 228);
}

TEST_F(TFParGenTest, ControlsStandWhereTheLayoutPutsThem) {
    open();
    // Each rectangle is x, y, width and height relative to the control's own parent, so fields in
    // different boxes can share coordinates. The collapse and expand buttons of a box occupy the
    // same place, with one shown at a time. The button rows hold for the expanded layout only.
    const struct {
        const char* name;
        QRect rect;
    } controls[] = {
        {"CB_Baud_Modbus_Slave", {82, 21, 192, 22}},
        {"E_ID_Modbus_Slave", {82, 89, 192, 21}},
        {"CB_Modbus_Slave_Map_DALI", {16, 126, 258, 17}},
        {"E_DALI_Console_Port", {148, 21, 126, 21}},
        {"E_DALI_TimeOut", {148, 89, 126, 21}},
        {"CB_DALI_En_DALI2", {16, 160, 257, 17}},
        {"E_IP1", {16, 43, 60, 21}},
        {"E_SM3", {148, 98, 60, 21}},
        {"E_GAT4", {214, 154, 60, 21}},
        {"CB_ModTCPs_EN_GAT", {16, 134, 256, 17}},
        {"Btn_DALI_Collapse", {280, 10, 11, 11}},
        {"Btn_DALI_Expande", {280, 10, 11, 11}},
        {"Btn_OK", {71, 635, 112, 28}},
        {"Btn_Cancel", {192, 635, 112, 28}},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(child<QWidget>(dlg, c.name)->geometry(), c.rect) << c.name;
    }
    // The dots between the address bytes are found by their text. Three rows with three dots each
    // make nine; each stands one pixel right of a field and three below its top: 16 + 60 + 1 = 77
    // and 43 + 3 = 46.
    const auto dots = child<QGroupBox>(dlg, "GB_Modbus_TCP_Slave")->findChildren<QLabel*>();
    int dotCount = 0;
    for (const QLabel* l : dots) {
        if (l->text() == ".") {
            ++dotCount;
            EXPECT_TRUE(l->x() == 77 || l->x() == 143 || l->x() == 209) << l->x();
            EXPECT_TRUE(l->y() == 46 || l->y() == 101 || l->y() == 157) << l->y();
        }
    }
    EXPECT_EQ(dotCount, 9);
}

TEST_F(TFParGenTest, TextsComeFromTheTable) {
    state->String_Table.set(400, "Kommunikation");
    state->String_Table.set(427, "Erstes Byte");
    state->String_Table.set(1264, "Abbilden");
    state->String_Table.set(468, " Netz ");
    // The dialog exists already, so entries set above reach it only through this call.
    windows->Change_Language();
    EXPECT_EQ(dlg->windowTitle(), "Kommunikation");
    EXPECT_EQ(edit("E_IP1")->toolTip(), "Erstes Byte");
    EXPECT_EQ(check("CB_Modbus_Slave_Map_DALI")->text(), "Abbilden");
    EXPECT_EQ(box("GB_Modbus_TCP_Slave")->title(), " Netz ");
    // Entries not replaced above are compared with the table itself, which checks the number each
    // control uses and not a wording.
    EXPECT_EQ(child<QLabel>(dlg, "L_SW_Desc")->text(), text(401));
    EXPECT_EQ(child<QLabel>(dlg, "L_SW_Code")->text(), "SW40217");
    EXPECT_EQ(child<QPushButton>(dlg, "Btn_OK")->text(), text(402));
    EXPECT_EQ(child<QPushButton>(dlg, "Btn_Cancel")->toolTip(), text(426));
    EXPECT_EQ(child<QPushButton>(dlg, "Btn_DALI_Expande")->toolTip(), text(410));
    EXPECT_EQ(check("CB_DALI_SwitchOff")->toolTip(), text(555));
    EXPECT_EQ(list("CB_Baud_Modbus_Slave")->itemText(5), "37400");
}

// Covers a document that cannot be parsed from opening to replacement: an error with defaults
// shown, Cancel that leaves the bytes alone, OK with No, OK with Yes, and finally an OK without a
// question.
TEST_F(TFParGenTest, MalformedDocumentOpensWithDefaultsAndIsKeptUntilOk) {
    const std::string bad = "<Par_Gen><MTCPs_IP1>1</MTCPs_IP2></Par_Gen>";
    writeFile(file(), bad);
    open();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Error);
    const QString message = shown()[0].text;
    EXPECT_TRUE(message.startsWith(text(lang::added::kDocumentNotWellFormed)))
        << message.toStdString();
    // Columns count from 1. The start tags take 9 + 11 characters and the value one, so "</"
    // stands at 22 and 23 and the mismatched name begins at 24.
    EXPECT_TRUE(message.contains(ui::qpath(file()) + " : line 1, column 24: "))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(text(lang::added::kParGenDefaultsShown)));
    // The 1 was readable before the mismatch, but nothing from a broken document is taken over:
    // the field shows the default 192.
    EXPECT_EQ(edit("E_IP1")->text(), "192");
    EXPECT_FALSE(dlg->Is_Change);

    click("Btn_Cancel");
    EXPECT_EQ(readFile(file()), bad);

    // OK asks before replacing what could not be read; No, the default, keeps it.
    open();
    // Opening raised the load error again; without this the count below would include it.
    ui::Messages::clearShown();
    click("Btn_OK");
    const QString question = text(lang::added::kParGenReplaceUnreadable) + ui::qpath(file()) +
                             "\n" + text(lang::added::kParGenReplaceQuestion);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Confirm);
    EXPECT_EQ(shown()[0].text, question);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(readFile(file()), bad);

    ui::Messages::clearShown();
    // Yes applies to the next question only, so the check that follows also proves that it was
    // asked just once.
    ui::Messages::scriptAnswers({true});
    click("Btn_OK");
    EXPECT_EQ(ui::Messages::shownTexts(), QStringList({question}));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(readFile(file()), comm::parGenDocument(comm::ParGenValues{}));

    // Read well, the document is replaced without a question.
    open();
    ui::Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(TFParGenTest, ADocumentTooLargeToReadIsNotReplacedWithoutAsking) {
    // over the readers' bound: a sparse file, nothing written to the disk
    writeFile(file(), "<Par_Gen/>");
    // One byte over 16 MiB, 16777217 in all; the file grows with zero bytes behind the short
    // element.
    std::filesystem::resize_file(file(), 16 * 1024 * 1024 + 1);
    open();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Error);
    ui::Messages::clearShown();
    click("Btn_OK");
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Confirm);
    // The unchanged size is enough to show that nothing was written, without reading the whole
    // file back.
    EXPECT_EQ(std::filesystem::file_size(file()), 16u * 1024 * 1024 + 1);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TFParGenTest, FailedSaveKeepsTheDialogAndEveryTypedValue) {
    open();
    // Both numbers pass their checks, so OK gets as far as writing and the error comes from the
    // missing folder, not from a rule.
    type("E_IP1", "10");
    type("E_DALI_Console_Port", "502");
    tick("CB_DALI_En_DALI2", true);
    // Removed while the dialog is open, which leaves its path pointing into a folder that is gone.
    std::filesystem::remove_all(state->Project_Dir);

    click("Btn_OK");
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(shown()[0].text.startsWith(text(lang::added::kParGenNotSaved)));
    EXPECT_TRUE(shown()[0].text.contains(ui::qpath(file())));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(edit("E_IP1")->text(), "10");
    EXPECT_EQ(edit("E_DALI_Console_Port")->text(), "502");
    EXPECT_TRUE(check("CB_DALI_En_DALI2")->isChecked());

    // Once the folder is back, the same OK saves.
    std::filesystem::create_directories(state->Project_Dir);
    // Nothing is typed again before the second OK, so the 10 found in the file comes from the
    // values the dialog kept.
    ui::Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(comm::readParGenEntries(file())[comm::ParGenEntry::MTCPs_IP1], "10");
}

// The configurator open twice, or a script run while the dialog is open: another program saves
// the document after the dialog read it. OK names it and asks; No writes nothing and keeps the
// dialog with its edits, Yes writes what the dialog shows. The same bytes written again are no
// change.
TEST_F(TFParGenTest, OkAsksBeforeReplacingWhatAnotherProgramSavedMeanwhile) {
    namespace fs = std::filesystem;
    // Images of another configuration (address 10.168.0.10), for tessaron-cli recover.
    testing_support::TempDir elsewhere;
    const fs::path other = elsewhere / "Other";
    fs::create_directories(other);
    comm::ParGenValues otherValues;
    otherValues.MTCPs_IP1 = "10";
    // writeParGen() gives a result that is false on success, hence ASSERT_FALSE here and the
    // negation in the last case below.
    ASSERT_FALSE(comm::writeParGen(other / "ParGen.xml", otherValues));
    // The build puts the images under other/bin, from which recover later writes a document into
    // the test's project folder. It has to follow writeParGen().
    ASSERT_EQ(testing_support::runProgram(TESSARON_CLI_PATH, {"build", other.string()}).status, 0);
    const auto recover = [this, &other] {
        const auto run = testing_support::runProgram(
            TESSARON_CLI_PATH,
            {"recover", "--force", (other / "bin").string(), state->Project_Dir.string()});
        EXPECT_EQ(run.status, 0) << run.err;
    };
    // The work returns true when it succeeded: fs::remove() does so only if there was a file to
    // remove.
    const auto inAnotherProcess = [this](const std::function<bool()>& work) {
        EXPECT_TRUE(testing_support::writeInAnotherProcess(state->Project_Dir, work));
    };
    // One thing another program may do between opening and OK, and whether OK then has to ask.
    struct Case {
        const char* what;
        bool thereWhenOpened;
        std::function<void()> otherProgram;
        bool asks;
    };
    // Appearing and disappearing count as changes just as new content does. What matters is the
    // content and not the time of writing, as the last case shows.
    const Case cases[] = {
        {"changed by tessaron-cli recover --force", true, recover, true},
        {"created by tessaron-cli recover --force", false, recover, true},
        {"removed by another program", true,
         [&] { inAnotherProcess([this] { return fs::remove(file()); }); }, true},
        {"written again with the same bytes", true,
         [&] {
             inAnotherProcess([this] { return !comm::writeParGen(file(), comm::ParGenValues{}); });
         },
         false},
    };
    comm::ParGenValues edited; // what the dialog shows once the user has chosen 9600 bit/s
    edited.MODBUS_SLAVE_BAUDRATE = 3;
    const QString question = text(lang::added::kSavedElsewhereOne) + ui::qpath(file()) + "\n" +
                             text(lang::added::kReplaceSavedOne);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case the same start; removing a file that is not there is no error.
        fs::remove(file());
        if (c.thereWhenOpened) {
            ASSERT_FALSE(comm::writeParGen(file(), comm::ParGenValues{}));
        }
        open();
        list("CB_Baud_Modbus_Slave")->setCurrentIndex(3);
        // Has to run after open(), which has read the document, and before OK, which looks at it
        // again.
        c.otherProgram();
        // Empty when the other program removed the document; No must then leave it missing.
        const std::optional<std::string> saved =
            fs::exists(file()) ? std::optional(readFile(file())) : std::nullopt;

        ui::Messages::clearShown();
        click("Btn_OK");
        // Identical bytes: OK saves the edit at once, so the dialog is closed and the rest of the
        // loop does not apply.
        if (!c.asks) {
            EXPECT_TRUE(shown().isEmpty());
            EXPECT_FALSE(dlg->isVisible());
            EXPECT_EQ(readFile(file()), comm::parGenDocument(edited));
            continue;
        }
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown()[0].kind, MessageKind::Confirm);
        EXPECT_EQ(shown()[0].text, question);
        // No, the default: the other program's document stays, the dialog keeps the edit.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(list("CB_Baud_Modbus_Slave")->currentIndex(), 3);
        EXPECT_EQ(fs::exists(file()), saved.has_value());
        if (saved) {
            EXPECT_EQ(readFile(file()), *saved);
        }
        // The lock was let go: another program can write the folder again.
        inAnotherProcess([] { return true; });

        ui::Messages::clearShown();
        // The document on the disk still differs from the one the dialog read, so a second OK asks
        // the same question again; this time Yes lets it write.
        ui::Messages::scriptAnswers({true});
        click("Btn_OK");
        EXPECT_EQ(ui::Messages::shownTexts(), QStringList({question}));
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(readFile(file()), comm::parGenDocument(edited));
    }
}

// A window above the screen's top edge is pulled down to 0 and keeps its x; one at 30 is left
// where it stands.
TEST_F(TFParGenTest, ActivationKeepsTheTitleBarOnTheScreen) {
    open();
    dlg->move(100, -40);
    QEvent activate(QEvent::WindowActivate);
    // Delivered directly and at once, so the test does not depend on a window manager. sendEvent()
    // does not take ownership, which is why one event on the stack can serve twice.
    QApplication::sendEvent(dlg, &activate);
    EXPECT_EQ(dlg->y(), 0);
    EXPECT_EQ(dlg->x(), 100);
    dlg->move(100, 30);
    QApplication::sendEvent(dlg, &activate);
    EXPECT_EQ(dlg->y(), 30);
}

TEST_F(TFParGenTest, MainWindowOpensTheDialogOnlyForAnOpenConfiguration) {
    auto* main = windows->FTessaroneFirmWare.get();
    auto* button = child<QPushButton>(main, "Btn_Prm_Gen");

    QWidget* seen = nullptr;
    // Registered before the button is pressed, because Btn_Click() does not return until the modal
    // dialog has been closed, and this callback is what closes it.
    testing_support::whenModalShown([&](QWidget* modal) {
        seen = modal;
        if (modal) {
            QTest::mouseClick(modal->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        }
    });
    main->Btn_Click(button);
    // The main window must use the dialog object that the fixture holds, not one of its own.
    EXPECT_EQ(seen, dlg);
    EXPECT_TRUE(shown().isEmpty());

    app::openConfiguration(*state, "");
    main->Btn_Click(button);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, text(18));
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace

// Expands the boxes one after another near the lower edge of the screen. The height goes from 214
// to 346, 512 and 676, and the dialog may move up only as far as each step demands.
TEST_F(TFParGenTest, ADialogThatGrowsMovesUpToStayOnTheScreen) {
    // Collapsed, it opens centred and low enough that growing would take OK off the screen.
    open();
    for (const char* b :
         {"Btn_Modbus_Slave_Collapse", "Btn_DALI_Collapse", "Btn_Modbus_TCP_Slave_Collapse"}) {
        click(b);
    }
    click("Btn_OK");
    open();
    // The screen without task bars and the like, which is the area the dialog has to stay within.
    const QRect free = dlg->screen()->availableGeometry();
    ASSERT_EQ(dlg->height(), 214);
    const int openedAt = dlg->y();
    // Makes sure the test means something: on a tall screen the grown dialog would fit where it
    // opened and never have to move.
    ASSERT_GT(openedAt + 676, free.bottom());

    struct Step {
        const char* expand;
        bool moves; // the dialog must move up for this one
    };
    const Step steps[] = {
        {"Btn_Modbus_Slave_Expande", false},
        {"Btn_DALI_Expande", true},
        {"Btn_Modbus_TCP_Slave_Expande", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expand);
        const int before = dlg->y();
        click(s.expand);
        // The frame includes the title bar, so both it and the buttons have to stay reachable
        // after each step.
        EXPECT_TRUE(free.contains(dlg->frameGeometry()));
        const QPushButton* ok = child<QPushButton>(dlg, "Btn_OK");
        EXPECT_TRUE(free.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        if (s.moves) {
            // Flush with the lower edge: moving further up would satisfy the check above but shift
            // the dialog more than necessary.
            EXPECT_EQ(dlg->frameGeometry().bottom(), free.bottom()); // no further than needed
        } else {
            EXPECT_EQ(dlg->y(), before);
        }
    }
    EXPECT_EQ(dlg->height(), 676); // the screen holds it all: nothing scrolls
    EXPECT_EQ(bottom("GB_Modbus_TCP_Slave"), 622);
}

TEST_F(TFParGenTest, ALongFieldIsKeptWholeAndNotSavedPastTheReadersBound) {
    // A text longer than an edit field's usual limit comes back whole.
    const std::string longText(40000, 'x');
    writeFile(file(),
              "<Par_Gen><MODBUS_SLAVE_IDDEVICE>" + longText + "</MODBUS_SLAVE_IDDEVICE></Par_Gen>");
    open();
    ASSERT_TRUE(shown().isEmpty());
    EXPECT_EQ(edit("E_ID_Modbus_Slave")->text().size(), 40000);
    // Loading the long text is no edit, so the dialog closes without a question.
    click("Btn_Cancel");

    // 3.5 MiB of a control character in a field no check reads (the gateway is off): escaped,
    // the document would pass the readers' 16 MiB bound.
    const std::string huge(3500 * 1024, '\x1f');
    const std::string document =
        "<Par_Gen><MTCPs_EN_GAT>0</MTCPs_EN_GAT><MTCPs_GAT1>" + huge + "</MTCPs_GAT1></Par_Gen>";
    writeFile(file(), document);
    open();
    ASSERT_TRUE(shown().isEmpty());
    ui::Messages::clearShown();
    click("Btn_OK");
    // The hint of the control is the text by which the message tells the user which field is too
    // long.
    const int hint = comm::kControlTexts[comm::index(comm::ParGenEntry::MTCPs_GAT1)].hint;
    EXPECT_EQ(ui::Messages::shownTexts(),
              QStringList({text(lang::added::kParGenDocumentTooLarge) + text(hint)}));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(readFile(file()) == document); // (not printed: megabytes)

    // Shortened, it is saved and read back as typed.
    type("E_GAT1", "7");
    ui::Messages::clearShown();
    click("Btn_OK");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(comm::readParGenEntries(file())[comm::ParGenEntry::MTCPs_GAT1], "7");
}
