/*
 * Checks that ending the program by a signal still goes through the normal close and writes
 * Tessaron.xml. One test starts the real program as a child process and signals it from outside;
 * the other raises SIGTERM inside this process while a modal dialog is open. Both start from the
 * same old settings and compare the saved file with what app::settingsDocument produces for a
 * state that has Plant1 as its project.
 */
#include "app/ui/NormalEnd.h"
#include "app/Settings.h"
#include "app/ui/TFAbout.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "ui/TerminationSignals.h"
#include "ui/UiFixture.h"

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

// Only Project_Name differs from a default AppState, so the comparison also fails if an ended
// program saves any other setting changed.
std::string settingsOfPlant1() {
    app::AppState s;
    s.Project_Name = "Plant1";
    return app::settingsDocument(s);
}

TEST(EndOnSignal, TheProgramEndedByASignalSavesItsSettings) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The workspace is the program's own folder: a copy of it in a fresh one.
        TempDir dir;
        const fs::path program = dir / "tessaron";
        fs::copy_file(TESSARON_GUI_PATH, program);
        fs::create_directories(dir / "PROJECTS" / "Plant1");
        writeFile(dir / "Tessaron.xml", kOldSettings);

        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e != nullptr; ++e) {
            // The inherited platform entry is left out, so the child sees just the offscreen one
            // put first in the list.
            if (std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        // These pointers lead into the strings of env, so env must not grow or change from here
        // until the spawn.
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);

        // The workspace folders appear once the program has taken over the signals.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(dir / "LANGUAGE") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(fs::exists(dir / "LANGUAGE"));
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs. This loop shares its deadline
        // with the wait for LANGUAGE, so both together take at most about 60 seconds.
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the program did not end";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(readFile(dir / "Tessaron.xml"), settingsOfPlant1());
    }
}

class NormalEndTest : public testing_support::UiFixture {};

TEST_F(NormalEndTest, AnOpenDialogIsClosedFirstThenTheMainWindowSavesTheSettings) {
    fs::create_directories(workspace / "PROJECTS" / "Plant1");
    writeFile(workspace / "Tessaron.xml", kOldSettings);
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    main.show();
    // Must exist before the dialog opens: the raise below would otherwise end the test process
    // itself.
    const ui::TerminationSignals endSignals([&main] { closeTheNormalWay(main); });
    QWidget* dialog = nullptr;
    testing_support::whenModalShown([&dialog](QWidget* modal) {
        dialog = modal;
        std::raise(SIGTERM);
    });
    // exec() returns only because the signal closes the dialog; Rejected shows it was dismissed,
    // not accepted.
    EXPECT_EQ(windows->FAbout->exec(), QDialog::Rejected);
    EXPECT_EQ(dialog, windows->FAbout.get());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(readFile(workspace / "Tessaron.xml"), settingsOfPlant1());
}

} // namespace
