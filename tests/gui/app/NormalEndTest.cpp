#include "gui/app/NormalEnd.h"
#include "app/Settings.h"
#include "gui/UiFixture.h"
#include "gui/app/TFAbout.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/TerminationSignals.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Settings a first start finds: one configuration to reopen, nothing else.
const char* const kOldSettings =
    "<Conf_Settings><lastproj><projectname>Plant1</projectname></lastproj></Conf_Settings>";

std::string settingsOfPlant1() {
    app::AppState s;
    s.Project_Name = "Plant1";
    return app::settingsDocument(s);
}

// A copy of the program in `dir` (its workspace) started offscreen; it has taken over the
// termination signals once its workspace folders exist.
pid_t startProgramIn(const fs::path& dir) {
    const fs::path program = dir / "tessaron";
    fs::copy_file(TESSARON_GUI_PATH, program);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir / "LANGUAGE") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
}

// The program's exit status once it has ended; it is killed, and the test fails, when it does
// not end within a minute.
int waitForEnd(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
    }
    return status;
}

TEST(EndOnSignal, TheProgramEndedByASignalSavesItsSettings) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The workspace is the program's own folder: a copy of it in a fresh one.
        TempDir dir;
        fs::create_directories(dir / "PROJECTS" / "Plant1");
        writeFile(dir / "Tessaron.xml", kOldSettings);
        const pid_t pid = startProgramIn(dir.path());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(fs::exists(dir / "LANGUAGE"));
        ASSERT_EQ(::kill(pid, signal), 0);
        const int status = waitForEnd(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(readFile(dir / "Tessaron.xml"), settingsOfPlant1());
    }
}

TEST(EndOnSignal, OneSignalEndsTheProgramWhileItShowsItsStartUpMessage) {
    // An unreadable settings document is reported in a box as the main window first shows. The
    // signal is taken from its pipe only by a running event loop, and the first one to run is
    // that box's: one signal, whenever it came after the workspace was made, reaches the
    // program while the box is open.
    TempDir dir;
    writeFile(dir / "Tessaron.xml", "<Conf_Settings><lastproj>");
    const pid_t pid = startProgramIn(dir.path());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(fs::exists(dir / "LANGUAGE"));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int status = waitForEnd(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

class NormalEndTest : public testing_support::UiFixture {};

TEST_F(NormalEndTest, AnOpenDialogIsClosedFirstThenTheMainWindowSavesTheSettings) {
    fs::create_directories(workspace / "PROJECTS" / "Plant1");
    writeFile(workspace / "Tessaron.xml", kOldSettings);
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    main.show();
    const ui::TerminationSignals endSignals([&main] { closeTheNormalWay(main); });
    QWidget* dialog = nullptr;
    testing_support::whenModalShown([&dialog](QWidget* modal) {
        dialog = modal;
        std::raise(SIGTERM);
    });
    EXPECT_EQ(windows->FAbout->exec(), QDialog::Rejected);
    EXPECT_EQ(dialog, windows->FAbout.get());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(readFile(workspace / "Tessaron.xml"), settingsOfPlant1());
}

} // namespace
