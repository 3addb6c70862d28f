// Two configurators started from one folder, as two real processes on a real X server (ctest
// runs this under xvfb-run with the xcb platform), with the real updater: while the updater the
// first one started runs, the second writes no job, pings nothing and names that updater.
#include "app/AppState.h"
#include "app/Configurations.h"
#include "gui/app/Windows.h"
#include "gui/parts/LazyDialog.h"
#include "gui/parts/Messages.h"
#include "gui/update/ProgramRunner.h"
#include "gui/update/TFBoot.h"
#include "lang/AddedTexts.h"
#include "platform/OwnerLock.h"
#include "platform/Ping.h"
#include "support/ScopedVariable.h"
#include "support/TempDir.h"
#include "update/UpdateJob.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// What a configurator started by the test is to do, and where.
constexpr const char* kRole = "TESSARON_TEST_CONFIGURATOR_ROLE";     // "first" or "second"
constexpr const char* kFolder = "TESSARON_TEST_CONFIGURATOR_FOLDER"; // the shared program folder
constexpr const char* kUpdater = "TESSARON_TEST_UPDATER_PID";        // second: who holds the job

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool x11Required() {
    return qEnvironmentVariableIsSet("TESSARON_TEST_REQUIRE_X11");
}

template <class T> T* control(QWidget* dialog, const char* name) {
    if (auto* lazy = qobject_cast<ui::LazyDialog*>(dialog)) {
        lazy->ensureControls();
    }
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "no control named " << name;
    return w;
}

// A UDP socket on 127.0.0.1 `port` that never answers; -1 when the port is taken.
int silentPort(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Starts this test program again as a configurator of `folder` in `role`.
pid_t startConfigurator(const std::string& role, const fs::path& folder, const fs::path& runtime,
                        const fs::path& log, const std::string& updaterPid = {}) {
    std::vector<std::string> env = {std::string(kRole) + "=" + role,
                                    std::string(kFolder) + "=" + folder.string(),
                                    "XDG_RUNTIME_DIR=" + runtime.string()};
    if (!updaterPid.empty()) {
        env.push_back(std::string(kUpdater) + "=" + updaterPid);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        if (v.rfind("XDG_RUNTIME_DIR=", 0) != 0 && v.rfind("TESSARON_TEST_CONFIGURATOR", 0) != 0) {
            env.emplace_back(v);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TwoConfiguratorsRole.PressUpdate";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of `pid` once it has ended within `seconds`; -1 (and killed) otherwise.
int waitForEnd(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// One configurator, as main starts it, on the shared folder; it presses "Execute Update
// Firmware" for 127.0.0.1 with the option Configuration.
TEST(TwoConfiguratorsRole, PressUpdate) {
    const char* role = std::getenv(kRole);
    if (role == nullptr) {
        GTEST_SKIP() << "started by TwoConfiguratorsOnX11 only";
    }
    app::AppState state;
    state.Exe_Dir = std::getenv(kFolder);
    Windows windows(state);
    app::openConfiguration(state, "Plant1");
    TFBoot* boot = windows.FBoot.get();
    boot->Form_Type = 1;
    boot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boot));
    const std::array<const char*, 4> address = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) {
        auto* field = control<QLineEdit>(boot, ("E_IP" + std::to_string(i + 1)).c_str());
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(address[i]));
    }
    control<QComboBox>(boot, "CB_Update_Options")->setCurrentIndex(2);
    const fs::path job = state.Exe_Dir / update::kJobFileName;
    const std::string jobBefore = readFile(job);
    ui::Messages::clearShown();
    // The first waits here for its updater, as the configurator does.
    QTest::mouseClick(control<QPushButton>(boot, "Btn_Update"), Qt::LeftButton);

    if (std::string(role) == "first") {
        EXPECT_TRUE(ui::Messages::shown().isEmpty())
            << ui::Messages::shownTexts().join('\n').toStdString();
        EXPECT_NE(readFile(job).find("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"),
                  std::string::npos);
        return;
    }
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
              state.str(lang::added::kJobInUse) + job.string() +
                  " - held by Ethernet_Update, process " + std::getenv(kUpdater));
    EXPECT_EQ(boot->ping_res, 0); // nothing pinged
    EXPECT_EQ(readFile(job), jobBefore);
    EXPECT_FALSE(windows.programs->running()); // no updater of its own
}

TEST(TwoConfiguratorsOnX11, TheSecondWritesNoJobWhileTheFirstsUpdaterRuns) {
    if (!onX11()) {
        ASSERT_FALSE(x11Required()) << "the xcb platform is not in use";
        GTEST_SKIP() << "needs the xcb platform (ctest runs it under xvfb-run)";
    }
    if (platform::IcmpEcho().send({127, 0, 0, 1}) == platform::EchoOutcome::NoPermission) {
        GTEST_SKIP() << "this user may not ping (see net.ipv4.ping_group_range)";
    }
    // The job's device is 127.0.0.1, ports 2008 and 2007: both held here, silent, so that the
    // updater reaches no server of this machine.
    const int silent1 = silentPort(2008);
    const int silent2 = silentPort(2007);
    if (silent1 < 0 || silent2 < 0) {
        GTEST_SKIP() << "ports 2008 and 2007 of 127.0.0.1 are in use here";
    }

    // The shared program folder: the real updater beside the configurators' job, and Plant1
    // with its images. The locks in a runtime folder of this test's own.
    TempDir folder;
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    TempDir logs;
    fs::copy_file(TESSARON_UPDATER_PATH, folder / "Ethernet_Update");
    for (const char* image : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
        writeFile(folder / "PROJECTS" / "Plant1" / "bin" / image, std::string(512, 'i'));
    }
    const fs::path job = folder / update::kJobFileName;

    const pid_t firstConfigurator =
        startConfigurator("first", folder.path(), runtime.path(), logs / "first.log");
    ASSERT_GT(firstConfigurator, 0);

    // Its updater has taken the job's run lock before it reads the job, so once its first
    // packet is here it holds the lock: whose it is, the kernel says.
    pollfd request{silent1, POLLIN, 0};
    const bool reached = ::poll(&request, 1, 60000) == 1;
    const platform::LockAttempt probe = [&] {
        const testing_support::ScopedVariable use("XDG_RUNTIME_DIR", runtime.path().string());
        return platform::lockUpdateJob(job, platform::JobLock::Run, platform::LockMode::Exclusive);
    }();
    if (!reached || !probe.refusal || !probe.refusal->holder) {
        ::kill(firstConfigurator, SIGKILL);
        waitForEnd(firstConfigurator, 10);
        FAIL() << "the first configurator's updater never ran:\n" << readFile(logs / "first.log");
    }
    const platform::LockHolder updater = *probe.refusal->holder;
    EXPECT_EQ(updater.program, "Ethernet_Update");

    const pid_t secondConfigurator = startConfigurator(
        "second", folder.path(), runtime.path(), logs / "second.log", std::to_string(updater.pid));
    ASSERT_GT(secondConfigurator, 0);
    EXPECT_EQ(waitForEnd(secondConfigurator, 60), 0) << readFile(logs / "second.log");

    // The updater closed: the first configurator's wait ends.
    ::kill(static_cast<pid_t>(updater.pid), SIGTERM);
    EXPECT_EQ(waitForEnd(firstConfigurator, 60), 0) << readFile(logs / "first.log");
    ::close(silent1);
    ::close(silent2);
}
