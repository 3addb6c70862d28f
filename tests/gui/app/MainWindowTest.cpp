/*
 * Drives the main window through its buttons and compares its labels, the program state, the
 * workspace folders and the recorded messages. Files that the start-up should find are written
 * before start(), because creating the windows already reads the settings. Steps inside a modal
 * dialog are queued before the click that opens it, since the click returns after the dialog has
 * closed. Messages are recorded instead of shown, and a test that counts them clears the list
 * first where earlier steps may have added some.
 */
#include "app/Configurations.h"
#include "app/Settings.h"
#include "gui/UiFixture.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/comm/TFParGen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using testing_support::readFile;
using testing_support::UiFixture;
using testing_support::writeFile;
using ui::Messages;

namespace fs = std::filesystem;

namespace {

// The helpers need start() to have run, and they look their widget up anew at each call. This
// matters in the test that destroys the windows and starts again: a reference kept from before
// would dangle.
class MainWindowTest : public UiFixture {
protected:
    TFTessaroneFirmWare& main() { return *windows->FTessaroneFirmWare; }
    QString label(const char* name) { return child<QLabel>(&main(), name)->text(); }
    void click(const char* name) {
        QTest::mouseClick(child<QPushButton>(&main(), name), Qt::LeftButton);
    }
};

TEST_F(MainWindowTest, FreshStartShowsNoConfigurationAndRefusesSteps2To4) {
    start();
    main().show();
    EXPECT_EQ(label("L_Name_Conf"), "None Configuration Opened ");
    EXPECT_EQ(label("L_Name_Conf_L2"), "Use Step1 to open or create new configuration");
    for (const char* step : {"Btn_Prm_Gen", "Btn_DALI_Access", "Btn_CreateBin"}) {
        // Cleared for each button, so that the count of 1 below belongs to this click alone.
        Messages::clearShown();
        click(step);
        ASSERT_EQ(Messages::shown().size(), 1) << step;
        EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(Messages::shown()[0].text, "Error! Project not Valid") << step;
    }
}

TEST_F(MainWindowTest, LaysOutTheFourStepsAsDesigned) {
    start();
    main().show();
    EXPECT_EQ(main().size(), QSize(694, 396));
    EXPECT_EQ(main().windowTitle(), "Orvane - Configurator SW40217 - DALI / Modbus Slave ");
    struct Place {
        const char* name;
        QRect rect;
    };
    // The rows are 44 pixels apart (112, 156, 200, 244), and a step's label lies 16 below the top
    // of its button: 112 + 16 = 128 for "Step 1". Moving a row means changing both tables.
    const Place buttons[] = {
        {"Btn_Info", {516, 8, 50, 50}},          {"Btn_Opz", {574, 8, 50, 50}},
        {"Btn_Close", {632, 8, 50, 50}},         {"Btn_New", {80, 112, 170, 36}},
        {"Btn_Open", {258, 112, 170, 36}},       {"Btn_Prm_Gen", {80, 156, 170, 36}},
        {"Btn_DALI_Access", {80, 200, 170, 36}}, {"Btn_CreateBin", {80, 244, 170, 36}},
    };
    for (const Place& p : buttons) {
        auto* b = child<QPushButton>(&main(), p.name);
        EXPECT_EQ(b->geometry(), p.rect) << p.name;
        EXPECT_FALSE(b->icon().isNull()) << p.name;
        // Trimmed first, so a tooltip of blanks counts as missing.
        EXPECT_FALSE(b->toolTip().trimmed().isEmpty()) << p.name;
    }
    const struct {
        const char* name;
        QPoint pos;
        const char* text;
    } labels[] = {{"L_Begin", {16, 84}, "Begin"},
                  {"L_Step_1", {16, 128}, "Step 1"},
                  {"L_Step_2", {16, 172}, "Step 2"},
                  {"L_Step_3", {16, 216}, "Step 3"},
                  {"L_Step_4", {16, 260}, "Step 4"},
                  {"L_SW_Code", {16, 8}, "SW40217"},
                  {"L_SW_Desc", {16, 42}, "DALI / Modbus Slave - Converter"}};
    for (const auto& l : labels) {
        auto* w = child<QLabel>(&main(), l.name);
        EXPECT_EQ(w->pos(), l.pos) << l.name;
        EXPECT_EQ(w->text(), l.text) << l.name;
        // isVisible() is true only while the window is shown too, hence the show() at the top of
        // the test.
        EXPECT_TRUE(w->isVisible()) << l.name;
    }
    // child() also demands that the label exists, so these two are present but hidden.
    EXPECT_FALSE(child<QLabel>(&main(), "L_Step_5")->isVisible());
    EXPECT_FALSE(child<QLabel>(&main(), "LL_Update")->isVisible());
    EXPECT_EQ(child<QPushButton>(&main(), "Btn_CreateBin")->text(), "Update Device UDP");
    EXPECT_EQ(child<QWidget>(&main(), "Shape1")->geometry(), QRect(10, 295, 674, 1));
}

TEST_F(MainWindowTest, NewConfigurationCreatesItsFoldersAndTheLabelsFollow) {
    start();
    auto& dialog = *windows->FNew_Project;
    testing_support::whenModalShown([&](QWidget*) {
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        QTest::keyClicks(edit, "Plant1");
        QTest::keyClick(edit, Qt::Key_Return); // Enter behaves like OK
    });
    click("Btn_New");
    EXPECT_TRUE(fs::is_directory(workspace / "PROJECTS" / "Plant1" / "bin"));
    EXPECT_EQ(label("L_Name_Conf"), "Opened Configuration of the Converter : ");
    EXPECT_EQ(label("L_Name_Conf_L2"), "Plant1");
    EXPECT_EQ(state->File_ParGen, workspace / "PROJECTS" / "Plant1" / "ParGen.xml");

    // The same name again: refused, the dialog stays open until cancelled.
    testing_support::whenModalShown([&](QWidget*) {
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        EXPECT_TRUE(edit->text().isEmpty()) << "the field is emptied at every showing";
        QTest::keyClicks(edit, "Plant1");
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
        // The refused OK has left the dialog open, so Cancel has to follow; otherwise the click on
        // Btn_New would never return.
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Cancel"), Qt::LeftButton);
    });
    // Drops whatever the first creation may have recorded, so the comparison below sees the
    // refusal alone.
    Messages::clearShown();
    click("Btn_New");
    EXPECT_EQ(Messages::shownTexts(),
              QStringList{"Error! Name project is not valid because directory already exists"});
}

TEST_F(MainWindowTest, OpenPreselectsTheCurrentConfigurationIgnoringCase) {
    fs::create_directories(workspace / "PROJECTS" / "Alpha");
    fs::create_directories(workspace / "PROJECTS" / "Plant1");
    fs::create_directories(workspace / "PROJECTS" / ".Hidden");
    writeFile(workspace / "Tessaron.xml",
              "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj>"
              "</Conf_Settings>");
    start();
    // Set after start(), which had taken the name from the settings file. The folder on disk is
    // "Plant1", so an exact comparison of names would find no entry to select.
    state->Project_Dir = state->Projects_Dir / "PLANT1"; // as opened on a case-blind disk
    auto& dialog = *windows->FOpenConf;
    QStringList listed;
    QString selected;
    testing_support::whenModalShown([&](QWidget*) {
        auto* list = child<QListWidget>(&dialog, "ListBox1");
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
        }
        selected = list->currentItem()->text();
        // choose another entry, then cancel: the current configuration stays open
        list->setCurrentRow(static_cast<int>(listed.indexOf("Alpha")));
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Cancel"), Qt::LeftButton);
    });
    click("Btn_Open");
    // The test does not depend on the order of the list; what counts is that ".Hidden" is not in
    // it.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Alpha", "Plant1"}));
    EXPECT_EQ(selected, "Plant1");
    // Still spelled "PLANT1": the cancelled dialog has neither switched to "Alpha" nor rewritten
    // the path.
    EXPECT_EQ(state->Project_Dir, state->Projects_Dir / "PLANT1");

    testing_support::whenModalShown([&](QWidget*) {
        auto* list = child<QListWidget>(&dialog, "ListBox1");
        const auto alpha = list->findItems("Alpha", Qt::MatchExactly);
        ASSERT_EQ(alpha.size(), 1);
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(alpha[0]).center());
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
    });
    click("Btn_Open");
    EXPECT_EQ(state->Project_Name, "Alpha");
    EXPECT_EQ(label("L_Name_Conf_L2"), "Alpha");
    EXPECT_EQ(state->File_DALI_Access, state->Projects_Dir / "Alpha" / "DALI_Access.xml");
}

// No configuration folder is created, so OK is pressed with nothing to choose. The dialog must
// close all the same, and the state must stay as after a fresh start.
TEST_F(MainWindowTest, OpeningAnEmptyProjectsFolderLeavesNoConfigurationOpen) {
    start();
    testing_support::whenModalShown([&](QWidget*) {
        QTest::mouseClick(child<QPushButton>(windows->FOpenConf.get(), "Btn_OK"), Qt::LeftButton);
    });
    click("Btn_Open");
    EXPECT_TRUE(state->Project_Dir.empty());
    EXPECT_EQ(label("L_Name_Conf"), "None Configuration Opened ");
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsThatTheNextStartReadsBack) {
    fs::create_directories(workspace / "PROJECTS" / "Plant1");
    start();
    app::openConfiguration(*state, "Plant1");
    state->Last_IP_Address = "10.1.2.3";
    main().show();
    click("Btn_Close");
    EXPECT_FALSE(main().isVisible());
    const std::string written = readFile(workspace / "Tessaron.xml");
    EXPECT_NE(written.find("<projectname>Plant1</projectname>"), std::string::npos);

    // The windows hold a reference to the state, and start() replaces the state before it replaces
    // the windows. Destroying them first keeps them from outliving the object they refer to.
    windows.reset();
    start();
    // The state is a new object here, so these values can only have come from the settings file.
    EXPECT_EQ(state->Project_Dir, state->Projects_Dir / "Plant1");
    EXPECT_EQ(state->Last_IP_Address, "10.1.2.3");
    EXPECT_EQ(label("L_Name_Conf_L2"), "Plant1");
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReported) {
    start();
    main().show();
    // A folder now stands where the settings file should go, and its content keeps it from being
    // simply removed or replaced. It is made after start(), so the start-up does not meet it.
    fs::create_directories(workspace / "Tessaron.xml" / "blocker");
    main().close();
    ASSERT_EQ(Messages::shown().size(), 1);
    // Just the beginning is compared, as the rest depends on the temporary folder.
    EXPECT_TRUE(
        Messages::shown()[0].text.startsWith("Error! The program settings could not be saved to "));
}

TEST_F(MainWindowTest, SettingsThatCannotBeReadAreReportedOnceTheWindowIsUp) {
    writeFile(workspace / "Tessaron.xml", "<Conf_Settings><lastipadd>");
    start();
    // The settings were read during start(), but the error is held back until the window is shown.
    EXPECT_TRUE(Messages::shown().isEmpty());
    main().show();
    ASSERT_EQ(Messages::shown().size(), 1);
    EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);
    // Column 26 is the end of the text: 15 characters of the first tag plus 11 of the second,
    // neither of them closed.
    EXPECT_EQ(
        Messages::shown()[0].text.toStdString(),
        "Error! This document is not well-formed XML: " + (workspace / "Tessaron.xml").string() +
            " : line 1, column 26: Start-end tags mismatch");
}

} // namespace

namespace {

TEST_F(MainWindowTest, DialogsBuildTheirControlsAtFirstShowingInTheCurrentLanguage) {
    start();
    auto& dialog = *windows->FParGen;
    EXPECT_FALSE(dialog.controlsCreated());
    // Searched directly and not with child(), which would build the controls and so defeat the
    // check.
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("E_IP1")), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Set Communication") << "the caption is there from the start";

    // The text changes after the dialog object was made but before its controls exist, so the
    // label below must take its text from the table when it is built.
    state->String_Table.set(401, "Kommunikation einstellen");
    windows->Change_Language();
    dialog.show();
    EXPECT_TRUE(dialog.controlsCreated());
    ASSERT_NE(dialog.findChild<QWidget*>(QStringLiteral("E_IP1")), nullptr);
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("E_IP1"))->isVisible());
    EXPECT_EQ(child<QLabel>(&dialog, "L_SW_Desc")->text(), "Kommunikation einstellen");
    dialog.hide();
}

} // namespace
