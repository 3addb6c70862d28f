#include "gui/update/TFBoot.h"

#include "app/Configurations.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Text.h"
#include "gui/update/ProgramRunner.h"
#include "lang/AddedTexts.h"
#include "platform/OwnerLock.h"
#include "platform/Ping.h"
#include "support/NetworkNamespace.h"
#include "support/RuntimeFolder.h"
#include "update/DeviceAddress.h"
#include "update/UpdateJob.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;
using ui::MessageKind;

namespace {

namespace fs = std::filesystem;

// Set in the environment of a copy of this program run inside a network namespace.
constexpr const char* kInNamespace = "TESSARON_TEST_IN_NETWORK_NAMESPACE";

bool inNamespace() {
    return qEnvironmentVariableIsSet(kInNamespace);
}

std::string currentTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// May this process ping at all (root, CAP_NET_RAW, or a group in ping_group_range)?
bool mayPing() {
    platform::IcmpEcho probe;
    return probe.send({127, 0, 0, 1}) != platform::EchoOutcome::NoPermission;
}

// The files a firmware option writes from MASTER.
const char* const kFirmwareFiles[] = {"Sim40217.sim", "web_files_dali.bin", "Sim40217_ESP32.sim"};

// A workspace with the configuration Plant1 open, the firmware files in MASTER and, in Exe_Dir,
// a stand-in updater that notes its arguments, its folder's job and its working folder.
class TFBootTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        start();
        ASSERT_EQ(app::createConfiguration(*state, "Plant1"), 0);
        for (const char* name : kFirmwareFiles) {
            writeFile(state->Master_Dir / name, "firmware");
        }
        boot = windows->FBoot.get();
    }
    void TearDown() override {
        release(); // a stand-in updater still waiting ends
        boot->hide();
    }
    // Locks of this test's own: a device or job held here is no other test's.
    testing_support::RuntimeFolder m_runtime;

    void installUpdater(const std::string& extra = "") {
        writeFile(updater(), "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "echo \"$#\" >> \"$dir/updater-ran\"\n"
                             "cp \"$dir/Ethernet_Update.xml\" \"$dir/job-seen\"\n" +
                                 extra);
        ::chmod(updater().c_str(), 0755);
    }
    fs::path updater() const { return state->Exe_Dir / "Ethernet_Update"; }
    fs::path job() const { return state->Exe_Dir / "Ethernet_Update.xml"; }
    fs::path ran() const { return state->Exe_Dir / "updater-ran"; }

    // A stand-in updater that keeps running until release() (or its folder is gone).
    void installWaitingUpdater() {
        installUpdater("while [ -d \"$dir\" ] && [ ! -e \"$dir/release\" ]; do sleep 0.01; done\n");
    }
    void release() { writeFile(state->Exe_Dir / "release", ""); }
    QLabel* runningSign() { return control<QLabel>("L_Update_Running"); }

    void showDialog() {
        boot->Form_Type = 1;
        boot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(boot));
    }
    template <class T> T* control(const char* name) { return child<T>(boot, name); }
    QLineEdit* field(int n) { return control<QLineEdit>(("E_IP" + std::to_string(n)).c_str()); }
    void typeAddress(const std::array<const char*, 4>& parts) {
        for (int i = 0; i < 4; ++i) {
            field(i + 1)->clear();
            QTest::keyClicks(field(i + 1), QString::fromLatin1(parts[i]));
        }
    }
    void clickUpdate() { QTest::mouseClick(control<QPushButton>("Btn_Update"), Qt::LeftButton); }

    // What the state holds of the dialog, to see that nothing was stored.
    std::tuple<std::string, int, bool> stored() const {
        return {state->Last_IP_Address, state->Update_Option, state->Read_Back};
    }

    TFBoot* boot = nullptr;
};

TEST_F(TFBootTest, OpensAtItsSizeWithTheFieldsOfTheLastAddress) {
    state->Last_IP_Address = "192.168.1.20";
    // Step 4 from the main window: the images, then this dialog.
    QWidget* shown = nullptr;
    testing_support::whenModalShown([&](QWidget* modal) {
        shown = modal;
        if (modal != nullptr) {
            static_cast<QDialog*>(modal)->reject();
        }
    });
    QTest::mouseClick(child<QPushButton>(windows->FTessaroneFirmWare.get(), "Btn_CreateBin"),
                      Qt::LeftButton);
    EXPECT_EQ(shown, boot);
    EXPECT_TRUE(fs::exists(state->Project_Dir / "bin" / "bank.bin"));
    EXPECT_TRUE(ui::Messages::shown().isEmpty());

    showDialog();
    EXPECT_EQ(boot->size(), QSize(449, 69 + 49 + 72 + 40));
    EXPECT_EQ(boot->windowTitle(), "Update Device by Ethernet (UDP)");
    EXPECT_EQ(control<QLabel>("L_SW_Code")->text(), "SW40217");
    EXPECT_EQ(control<QLabel>("L_SW_Desc")->text(), "Update Device Using the Ethernet Port");
    EXPECT_EQ(control<QLabel>("L_IP_Address")->text(), "Insert the IP Address of Device");
    const char* expected[] = {"192", "168", "1", "20"};
    const int lefts[] = {35, 91, 147, 203};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(field(i)->text(), expected[i - 1]);
        EXPECT_EQ(field(i)->geometry().topLeft(), QPoint(lefts[i - 1], 23));
        EXPECT_EQ(field(i)->width(), 41);
        EXPECT_EQ(field(i)->mapTo(boot, QPoint(0, 0)).y(), 69 + 23);
    }
    EXPECT_EQ(field(2)->toolTip(), "Insert second byte of IP Address");
    auto* options = control<QComboBox>("CB_Update_Options");
    ASSERT_EQ(options->count(), 3);
    EXPECT_EQ(options->itemText(0), "Firmware + Configuration");
    EXPECT_EQ(options->itemText(2), "Configuration");
    EXPECT_EQ(options->geometry(), QRect(35, 23, 382, 21));
    EXPECT_EQ(options->mapTo(boot, QPoint(0, 0)).y(), 69 + 49 + 23);
    EXPECT_TRUE(control<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    EXPECT_EQ(control<QCheckBox>("CB_Update_Option_Read_Back")->text(), "Read Back");
    auto* update = control<QPushButton>("Btn_Update");
    EXPECT_EQ(update->text(), "Execute Update Firmware");
    EXPECT_EQ(update->geometry(), QRect(132, 6, 228, 28));
    EXPECT_EQ(update->mapTo(boot, QPoint(0, 0)).y(), 69 + 49 + 72 + 6);
    EXPECT_EQ(control<QPushButton>("Btn_Cancel")->geometry(), QRect(16, 6, 110, 28));
    EXPECT_FALSE(control<QWidget>("P_Serial")->isVisible());
    EXPECT_FALSE(control<QWidget>("P_Eth_Search")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field(1));
    boot->hide();

    // A stored text that is not four valid parts leaves the fields as they were.
    for (const char* bad : {"10.0.0.256", "10.0.0", "gateway"}) {
        state->Last_IP_Address = bad;
        showDialog();
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(field(i)->text(), expected[i - 1]) << bad;
        }
        boot->hide();
    }
}

TEST_F(TFBootTest, LanguageChangeRefillsTheOptionListAndBuildsNothingBeforeTheFirstShowing) {
    state->String_Table.set(802, "Aggiorna dispositivo");
    state->String_Table.set(815, "Firmware + configurazione");
    windows->Change_Language();
    EXPECT_FALSE(boot->controlsCreated());
    EXPECT_EQ(boot->windowTitle(), "Aggiorna dispositivo");
    showDialog();
    auto* options = control<QComboBox>("CB_Update_Options");
    EXPECT_EQ(options->itemText(0), "Firmware + configurazione");
    options->setCurrentIndex(2);
    state->String_Table.set(816, "Solo firmware");
    windows->Change_Language();
    ASSERT_EQ(options->count(), 3);
    EXPECT_EQ(options->itemText(1), "Solo firmware");
    EXPECT_EQ(options->currentIndex(), 0);
}

TEST_F(TFBootTest, DotMovesToTheNextFieldWithoutBeingTyped) {
    showDialog();
    boot->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(boot));
    typeAddress({"192", "168", "0", "10"});
    field(2)->setFocus();
    QTest::keyClick(field(2), '.');
    EXPECT_EQ(QApplication::focusWidget(), field(3));
    EXPECT_EQ(field(2)->text(), "168");
    // The next field is ready to be typed over, so an address is typed in one go.
    QTest::keyClicks(field(3), "7");
    EXPECT_EQ(field(3)->text(), "7");
    QTest::keyClick(field(1), '.');
    EXPECT_EQ(QApplication::focusWidget(), field(2));
    field(4)->setFocus();
    QTest::keyClick(field(4), '.');
    EXPECT_EQ(QApplication::focusWidget(), field(4));
    EXPECT_EQ(field(4)->text(), "10");
    // Other keys reach the field unchanged: no digit filter.
    QTest::keyClicks(field(4), "x");
    EXPECT_EQ(field(4)->text(), "10x");
}

TEST_F(TFBootTest, AnAddressThatCannotBePingedIsRefusedAndNothingIsStored) {
    installUpdater();
    showDialog();
    const auto before = stored();
    for (const std::array<const char*, 4>& parts :
         {std::array<const char*, 4>{"192", "168", "a", "10"},
          {"192", "168", "", "10"},
          {"192", "168", "0", "300"},
          {"localhost", "", "", ""}}) {
        ui::Messages::clearShown();
        typeAddress(parts);
        clickUpdate();
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
        EXPECT_EQ(ui::Messages::shownTexts().front(), "Error!!! Check the Ip Address");
    }
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(job()));
    EXPECT_FALSE(fs::exists(ran()));
    EXPECT_TRUE(boot->isVisible());
}

TEST_F(TFBootTest, AnsweringDeviceGetsTheJobAndTheUpdaterWithNoArguments) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installUpdater();
    showDialog();
    typeAddress({"127", "0", "0", "001"});
    control<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    control<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    clickUpdate();
    EXPECT_TRUE(ui::Messages::shown().isEmpty())
        << ui::Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(readFile(ran()), "0\n"); // started once, with no arguments

    // The job the updater found, for the fields as typed.
    update::JobChoices choices;
    choices.option = update::UpdateOption::Configuration;
    choices.readBack = false;
    choices.deviceAddress = "127.0.0.001";
    choices.masterDir = state->Master_Dir;
    choices.projectDir = state->Project_Dir;
    const std::string expected = update::updateJobDocument(update::buildUpdateJob(choices));
    EXPECT_EQ(readFile(state->Exe_Dir / "job-seen"), expected);
    EXPECT_EQ(readFile(job()), expected);

    // Stored after the ping answered; the dialog stays open with its fields as they were.
    EXPECT_EQ(stored(), std::make_tuple(std::string("127.0.0.001"), 2, false));
    EXPECT_TRUE(boot->isVisible());
    EXPECT_EQ(field(4)->text(), "001");
    EXPECT_EQ(control<QComboBox>("CB_Update_Options")->currentIndex(), 2);

    // The next showing starts from what was stored.
    boot->hide();
    showDialog();
    EXPECT_EQ(field(4)->text(), "001");
    EXPECT_EQ(control<QComboBox>("CB_Update_Options")->currentIndex(), 2);
    EXPECT_FALSE(control<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
}

TEST_F(TFBootTest, MissingUpdaterIsReportedByNameAfterTheJobIsWritten) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    clickUpdate();
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
    EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
              "Error! This program could not be started: " + updater().string() +
                  " : No such file or directory");
    EXPECT_TRUE(fs::exists(job()));
    EXPECT_TRUE(boot->isVisible());
}

TEST_F(TFBootTest, JobThatCannotBeWrittenIsReportedAndTheUpdaterIsNotStarted) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installUpdater();
    fs::create_directory(job()); // a folder where the job goes
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    clickUpdate();
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
    EXPECT_THAT(ui::Messages::shownTexts().front().toStdString(),
                HasSubstr("Error! The update job could not be written, the device was not "
                          "updated: " +
                          job().string() + " : "));
    EXPECT_FALSE(fs::exists(ran()));
    EXPECT_TRUE(boot->isVisible());
}

TEST_F(TFBootTest, DuringTheUpdaterWaitWindowsPaintButTakeNoInput) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installWaitingUpdater();
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    bool ranDuringWait = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // Timers still fire in the wait; typing and clicking there are dropped. Once the updater
    // has started (it notes its run, then waits for the release), the timer types and clicks,
    // then releases it.
    QTimer inWait(boot);
    QObject::connect(&inWait, &QTimer::timeout, boot, [&] {
        if (ranDuringWait || !fs::exists(ran())) {
            return;
        }
        ranDuringWait = true;
        inWait.stop();
        if (const QCursor* c = QApplication::overrideCursor()) {
            cursor = c->shape();
        }
        QTest::keyClicks(field(1), "9");
        clickUpdate();
        release();
    });
    inWait.start(10);
    clickUpdate();
    EXPECT_TRUE(ranDuringWait);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(field(1)->text(), "127");
    EXPECT_EQ(readFile(ran()), "0\n"); // the click in the wait started nothing
}

// A firmware option with firmware files missing from MASTER is refused before anything is sent,
// naming the files and MASTER and pointing at "Configuration"; "Configuration" needs none.
TEST_F(TFBootTest, MissingFirmwareFilesAreNamedBeforeThePing) {
    installUpdater();
    struct Case {
        int option;
        std::vector<std::string> present; // in MASTER; a folder stands in for one file
        std::string missing;              // as the message lists them; empty: no refusal
    };
    const Case cases[] = {
        {0, {}, "Sim40217.sim, web_files_dali.bin, Sim40217_ESP32.sim"},
        {1, {}, "Sim40217.sim, web_files_dali.bin, Sim40217_ESP32.sim"},
        {0, {"web_files_dali.bin"}, "Sim40217.sim, Sim40217_ESP32.sim"},
        {1, {"Sim40217.sim", "web_files_dali.bin"}, "Sim40217_ESP32.sim"},
        {0, {"Sim40217.sim", "web_files_dali.bin", "Sim40217_ESP32.sim/"}, "Sim40217_ESP32.sim"},
        {2, {}, ""},
        {0, {"Sim40217.sim", "web_files_dali.bin", "Sim40217_ESP32.sim"}, ""},
    };
    showDialog();
    const auto before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.option) + ", missing " + c.missing);
        fs::remove_all(state->Master_Dir);
        fs::create_directory(state->Master_Dir);
        for (const std::string& name : c.present) {
            if (name.back() == '/') {
                fs::create_directory(state->Master_Dir / name.substr(0, name.size() - 1));
            } else {
                writeFile(state->Master_Dir / name, "firmware");
            }
        }
        ui::Messages::clearShown();
        control<QComboBox>("CB_Update_Options")->setCurrentIndex(c.option);
        // Not an address: past the check of the files, the ping refuses it at once.
        typeAddress({"192", "168", "x", "10"});
        clickUpdate();
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
        if (c.missing.empty()) {
            EXPECT_EQ(ui::Messages::shownTexts().front(), "Error!!! Check the Ip Address");
        } else {
            EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
                      "Error! These firmware files are missing from the folder MASTER, so "
                      "nothing was sent to the device: " +
                          c.missing + "\nFolder MASTER: " + state->Master_Dir.string() +
                          "\nTo update only the configuration, choose the option: "
                          "Configuration");
        }
    }
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(job()));
    EXPECT_FALSE(fs::exists(ran()));
    EXPECT_TRUE(boot->isVisible());

    // The option's name follows the language.
    state->String_Table.set(817, "Configurazione");
    fs::remove(state->Master_Dir / "Sim40217.sim");
    boot->hide();
    showDialog();
    ui::Messages::clearShown();
    control<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
    clickUpdate();
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_TRUE(ui::Messages::shownTexts().front().endsWith(": Configurazione"));
}

TEST_F(TFBootTest, ASecondUpdateIsRefusedWhileTheUpdaterStartedBeforeStillRuns) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installWaitingUpdater();
    windows->programs->setWaitMs(100); // the wait of 150 s, shortened: it ends, the updater runs
    showDialog();
    EXPECT_FALSE(runningSign()->isVisible());
    typeAddress({"127", "0", "0", "1"});
    clickUpdate();
    EXPECT_TRUE(ui::Messages::shown().isEmpty())
        << ui::Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(readFile(ran()), "0\n");
    EXPECT_TRUE(windows->programs->running());
    EXPECT_TRUE(runningSign()->isVisible());
    EXPECT_EQ(runningSign()->text(), "Update running: its progress is in the updater's window.");
    const std::string firstJob = readFile(job());
    const auto firstStored = stored();

    // Another device and option: refused before anything is pinged, stored or written.
    typeAddress({"127", "0", "0", "2"});
    control<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    clickUpdate();
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
    EXPECT_EQ(ui::Messages::shownTexts().front(),
              "Error! The updater started before is still running. A new update can start once "
              "it has ended (its window shows the progress).");
    EXPECT_EQ(readFile(ran()), "0\n");
    EXPECT_EQ(readFile(job()), firstJob);
    EXPECT_EQ(stored(), firstStored);
    EXPECT_EQ(boot->ping_res, 1); // from the first ping: no second one
    // Closing and opening the dialog again changes nothing.
    boot->hide();
    showDialog();
    EXPECT_TRUE(runningSign()->isVisible());

    // Once it has ended, the sign goes and the next update starts.
    release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !runningSign()->isVisible(); }, 10000));
    EXPECT_FALSE(windows->programs->running());
    ui::Messages::clearShown();
    typeAddress({"127", "0", "0", "2"});
    clickUpdate();
    EXPECT_TRUE(ui::Messages::shown().isEmpty())
        << ui::Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(readFile(ran()), "0\n0\n");
    EXPECT_EQ(state->Last_IP_Address, "127.0.0.2");
}

TEST_F(TFBootTest, ClickingTheConfiguratorDuringTheWaitKeepsTheSignOfTheRunningUpdate) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installWaitingUpdater();
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    bool signInTheWait = false;
    bool signAfterTheClicks = false;
    // Once the updater runs, in the wait: the user clicks the dialog and the main window.
    QObject::connect(windows->programs.get(), &ProgramRunner::runningChanged, boot,
                     [&](bool running) {
                         if (!running) {
                             return;
                         }
                         signInTheWait = runningSign()->isVisible();
                         QTimer::singleShot(0, boot, [&] {
                             QTest::mouseClick(control<QPushButton>("Btn_Update"), Qt::LeftButton);
                             QTest::mouseClick(windows->FTessaroneFirmWare.get(), Qt::LeftButton);
                             signAfterTheClicks = runningSign()->isVisible();
                             release();
                         });
                     });
    clickUpdate();
    EXPECT_TRUE(signInTheWait);
    EXPECT_TRUE(signAfterTheClicks);
    EXPECT_TRUE(ui::Messages::shown().isEmpty())
        << ui::Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(readFile(ran()), "0\n"); // the click in the wait started nothing
    // It ended within the wait: no sign left behind.
    EXPECT_FALSE(windows->programs->running());
    EXPECT_FALSE(runningSign()->isVisible());
}

// Another program on the device, an updater of this folder, or another configurator that has
// just written the job: each is named before anything is pinged, stored or written.
TEST_F(TFBootTest, AHeldDeviceOrJobIsNamedBeforeAnyPing) {
    installUpdater();
    struct Case {
        const char* what;
        std::function<platform::LockAttempt()> hold;
        int textIndex;
        std::string named;
    };
    const fs::path jobFile = job();
    const Case cases[] = {
        {"another program on the device", [] { return platform::lockDevice("127.0.0.1", 2008); },
         lang::added::kDeviceInUse, "127.0.0.1:2008"},
        {"an updater of this folder",
         [&] {
             return platform::lockUpdateJob(jobFile, platform::JobLock::Run,
                                            platform::LockMode::Shared);
         },
         lang::added::kJobInUse, jobFile.string()},
        {"a configurator between its job and its updater",
         [&] {
             return platform::lockUpdateJob(jobFile, platform::JobLock::Write,
                                            platform::LockMode::Exclusive);
         },
         lang::added::kJobInUse, jobFile.string()},
    };
    writeFile(jobFile, "<Ethernet_Update>the job of the running update</Ethernet_Update>");
    showDialog();
    const auto before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::LockAttempt held = c.hold(); // this process, through a lock of its own
        ASSERT_FALSE(held.refusal);
        ui::Messages::clearShown();
        typeAddress({"127", "0", "0", "1"});
        clickUpdate();
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
        EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
                  state->str(c.textIndex) + c.named + " - held by tessaron_ui_tes, process " +
                      std::to_string(::getpid()));
        EXPECT_EQ(boot->ping_res, 0); // no ping
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(readFile(jobFile),
                  "<Ethernet_Update>the job of the running update</Ethernet_Update>");
        EXPECT_FALSE(fs::exists(ran()));
    }
}

// An empty firmware file, and one that would run into the configuration, are named with their
// sizes before the ping; "Firmware" alone is bounded by the configuration it does not write.
TEST_F(TFBootTest, EmptyOrOversizedFirmwareIsNamedBeforeThePing) {
    installUpdater();
    const std::size_t room = 0x66000 - 0x8000;
    struct Case {
        const char* what;
        int option;
        std::size_t size;
        std::string text; // nothing: passes on to the ping
    };
    const fs::path sim = state->Master_Dir / "Sim40217.sim";
    const std::string shown = sim.string();
    const Case cases[] = {
        {"empty", 0, 0, state->str(lang::added::kFileEmpty) + shown},
        {"one byte too many", 0, room + 1,
         state->str(lang::added::kFileTooLarge) + shown +
             " (385025 bytes; the place from its "
             "start address to the next one holds "
             "385024 bytes)"},
        {"one byte too many, firmware only", 1, room + 1,
         state->str(lang::added::kFileTooLarge) + shown +
             " (385025 bytes; the place from its "
             "start address to the next one holds "
             "385024 bytes)"},
        {"empty, but only the configuration is written", 2, 0, ""},
    };
    showDialog();
    typeAddress({"256", "0", "0", "1"}); // what passes the checks ends at the address
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(sim, std::string(c.size, 's'));
        control<QComboBox>("CB_Update_Options")->setCurrentIndex(c.option);
        ui::Messages::clearShown();
        clickUpdate();
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
                  c.text.empty() ? std::string("Error!!! Check the Ip Address") : c.text);
        EXPECT_EQ(boot->ping_res, 0);
        EXPECT_FALSE(fs::exists(job()));
    }
}

// The job's writer lock is the dialog's from before the job is written until the updater it
// started has ended; the device stays free for that updater.
TEST_F(TFBootTest, TheJobStaysTheDialogsUntilItsUpdaterHasEnded) {
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    installWaitingUpdater();
    windows->programs->setWaitMs(100);
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    clickUpdate();
    ASSERT_TRUE(windows->programs->running());
    auto writer = [&] {
        return platform::lockUpdateJob(job(), platform::JobLock::Write,
                                       platform::LockMode::Exclusive);
    };
    EXPECT_TRUE(writer().refusal);
    EXPECT_FALSE(platform::lockDevice("127.0.0.1", 2008).refusal);
    release();
    // Once the dialog has seen the end, the lock is free.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runningSign()->isVisible(); }, 10000));
    EXPECT_FALSE(writer().refusal);
}

// The rest runs in a copy of this program inside a network namespace of its own, where
// 127.0.0.1 ignores echo requests (or no ICMP socket may be opened at all).
class TFBootNamespaceTest : public TFBootTest {
protected:
    // In the parent: runs this test again in the namespace and reports how it ended.
    bool ranElsewhere(const std::vector<std::pair<std::string, std::string>>& sysctls,
                      bool asNobody) {
        if (inNamespace()) {
            return false;
        }
        const int status = testing_support::runSelfInNetworkNamespace(currentTest(), kInNamespace,
                                                                      sysctls, asNobody);
        if (status == testing_support::kNamespaceSkip) {
            m_skip = true;
            return true;
        }
        EXPECT_EQ(status, 0) << "the test failed inside the network namespace";
        return true;
    }
    bool m_skip = false;
};

#define RUN_IN_NAMESPACE(sysctls, asNobody)                                                        \
    if (ranElsewhere(sysctls, asNobody)) {                                                         \
        if (m_skip) {                                                                              \
            GTEST_SKIP() << "no network namespace can be made here (needs root or "                \
                            "CAP_SYS_ADMIN, and a writable /proc/sys/net)";                        \
        }                                                                                          \
        return;                                                                                    \
    }

TEST_F(TFBootNamespaceTest, DeviceThatDoesNotAnswerIsNotFoundAfterFiveSeconds) {
    RUN_IN_NAMESPACE(
        (std::vector<std::pair<std::string, std::string>>{{"net/ipv4/icmp_echo_ignore_all", "1"}}),
        false);
    installUpdater();
    state->Update_Option = 0;
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    control<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    const auto before = stored();
    // While the ping waits: the status text and the busy cursor; the fields take no typing.
    // A second press is ignored: one ping, one message.
    bool statusShown = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QTimer::singleShot(200, boot, [&] {
        auto* status = control<QLabel>("L_Ping_Status");
        statusShown = status->isVisible() && status->text() == "Pinging the device...";
        if (const QCursor* c = QApplication::overrideCursor()) {
            cursor = c->shape();
        }
        QTest::keyClicks(field(4), "9");
        control<QComboBox>("CB_Update_Options")->setFocus();
        QTest::keyClick(control<QComboBox>("CB_Update_Options"), Qt::Key_Up);
        clickUpdate();
    });
    const auto start = std::chrono::steady_clock::now();
    clickUpdate();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(statusShown);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_EQ(field(4)->text(), "1");
    EXPECT_EQ(control<QComboBox>("CB_Update_Options")->currentIndex(), 2);
    EXPECT_FALSE(control<QLabel>("L_Ping_Status")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(field(4)->isEnabled());
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Warning);
    EXPECT_EQ(ui::Messages::shownTexts().front(), "Device Not Found!");
    EXPECT_GE(waited, std::chrono::milliseconds(5000)); // requests repeat for 5 seconds
    EXPECT_EQ(boot->ping_res, 2);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(job()));
    EXPECT_FALSE(fs::exists(ran()));
    // The next showing selects the stored option again, not the one tried.
    boot->hide();
    showDialog();
    EXPECT_EQ(control<QComboBox>("CB_Update_Options")->currentIndex(), 0);
}

// No route to the address (the namespace has only its loopback; a reject route) is said at
// once as such, not as a bad address.
TEST_F(TFBootNamespaceTest, AddressWithoutARouteIsSaidToBeUnreachable) {
    RUN_IN_NAMESPACE((std::vector<std::pair<std::string, std::string>>{}), false);
    if (!mayPing()) {
        GTEST_SKIP() << "this user may not ping";
    }
    std::string why;
    ASSERT_TRUE(testing_support::addRejectRoute("10.9.0.0", 16, why)) << why;
    installUpdater();
    showDialog();
    const auto before = stored();
    for (const std::array<const char*, 4>& parts :
         {std::array<const char*, 4>{"10", "1", "2", "3"}, // ENETUNREACH
          {"10", "9", "0", "7"}}) {                        // EHOSTUNREACH
        SCOPED_TRACE(parts[1]);
        ui::Messages::clearShown();
        typeAddress(parts);
        clickUpdate();
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Warning);
        EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
                  "Device Not Found! The network of this computer cannot reach this address "
                  "(there is no route to it; check the address and this computer's network "
                  "settings): " +
                      update::joinDeviceAddress({parts[0], parts[1], parts[2], parts[3]}));
        EXPECT_EQ(boot->ping_res, 0);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(job()));
    EXPECT_FALSE(fs::exists(ran()));
}

TEST_F(TFBootNamespaceTest, CancelDuringThePingEndsItQuietly) {
    RUN_IN_NAMESPACE(
        (std::vector<std::pair<std::string, std::string>>{{"net/ipv4/icmp_echo_ignore_all", "1"}}),
        false);
    installUpdater();
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    const auto before = stored();
    // The buttons stay live while the ping waits.
    QTimer::singleShot(600, boot, [this] {
        QTest::mouseClick(control<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    });
    clickUpdate();
    EXPECT_FALSE(boot->isVisible());
    EXPECT_EQ(boot->result(), QDialog::Rejected);
    EXPECT_TRUE(ui::Messages::shown().isEmpty())
        << ui::Messages::shownTexts().join('\n').toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(job()));
}

TEST_F(TFBootNamespaceTest, NoPermissionToPingHasAMessageOfItsOwn) {
    RUN_IN_NAMESPACE(
        (std::vector<std::pair<std::string, std::string>>{{"net/ipv4/ping_group_range", "1 0"}}),
        true);
    installUpdater();
    showDialog();
    typeAddress({"127", "0", "0", "1"});
    const auto before = stored();
    clickUpdate();
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, MessageKind::Error);
    EXPECT_THAT(ui::Messages::shownTexts().front().toStdString(), HasSubstr("may not send a ping"));
    EXPECT_THAT(ui::Messages::shownTexts().front().toStdString(),
                HasSubstr("net.ipv4.ping_group_range"));
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(ran()));
}

} // namespace
