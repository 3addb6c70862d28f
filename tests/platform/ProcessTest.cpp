#include "platform/Process.h"

#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Children of this process that have ended and were never collected.
int zombieChildren() {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* e = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int ppid = 0;
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() &&
            state == 'Z') {
            ++count;
        }
    }
    closedir(proc);
    return count;
}

TEST(StartProgram, WaitsForTheProgramToEnd) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(platform::startProgramAndWait("/bin/sleep", {"0.3"}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(StartProgram, AProgramThatCannotStartIsReported) {
    EXPECT_FALSE(platform::startProgramAndWait("/nonexistent/Ethernet_Update.exe", {}));
}

TEST(StartProgram, ArgumentsReachTheProgramUninterpreted) {
    const std::string marker = "/tmp/tessaron-start-" + std::to_string(getpid());
    EXPECT_TRUE(platform::startProgramAndWait("/bin/touch", {marker + " ; echo"}));
    EXPECT_EQ(access((marker + " ; echo").c_str(), F_OK), 0);
    unlink((marker + " ; echo").c_str());
}

TEST(StartProgram, StopsWaitingAfterTheTimeOutAndLeavesNoZombie) {
    EXPECT_TRUE(platform::startProgramAndWait("/bin/sleep", {"0.4"}, 50));
    EXPECT_EQ(zombieChildren(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(zombieChildren(), 0) << "the program left running is collected when it ends";
}

TEST(StartProgramWhileWaiting, CallsBackDuringTheWaitAndNotWhenTheStartFails) {
    int calls = 0;
    std::string error;
    EXPECT_TRUE(platform::startProgramAndWait(
        "/bin/sleep", {"0.2"}, 150000, [&] { ++calls; }, error));
    EXPECT_GT(calls, 1); // polled every 10 ms while the program ran
    EXPECT_TRUE(error.empty());

    calls = 0;
    EXPECT_FALSE(platform::startProgramAndWait(
        "/nonexistent/Ethernet_Update", {}, 150000, [&] { ++calls; }, error));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(error, std::strerror(ENOENT));
}

TEST(StartProgramWhileWaiting, ProgramThatMayNotRunGivesTheReason) {
    TempDir dir;
    const auto program = dir / "Ethernet_Update";
    writeFile(program, "#!/bin/sh\nexit 0\n");
    ::chmod(program.c_str(), 0644); // not executable
    std::string error;
    EXPECT_FALSE(platform::startProgramAndWait(program, {}, 150000, {}, error));
    EXPECT_EQ(error, std::strerror(EACCES));
}

TEST(StartProgramWhileWaiting, TellsWhenAProgramLeftRunningHasEnded) {
    TempDir dir;
    const auto release = dir / "release";
    const std::string waitForRelease =
        "while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done";
    struct Case {
        const char* name;
        int timeoutMs;
        bool releasedBeforeTheWaitEnds;
    };
    for (const Case& c : {Case{"ends in the wait", 150000, true}, Case{"outlives it", 50, false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(release);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::string error;
        bool sawRunning = false;
        EXPECT_TRUE(platform::startProgramAndWait(
            "/bin/sh", {"-c", waitForRelease}, c.timeoutMs,
            [&] {
                sawRunning = sawRunning || !ended->load();
                if (c.releasedBeforeTheWaitEnds) {
                    writeFile(release, "");
                }
            },
            error, ended));
        EXPECT_TRUE(sawRunning);
        if (!c.releasedBeforeTheWaitEnds) {
            EXPECT_FALSE(ended->load()) << "still waiting for its release";
            writeFile(release, "");
            for (int i = 0; i < 1000 && !ended->load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_TRUE(ended->load());
    }
    EXPECT_EQ(zombieChildren(), 0);

    auto untouched = std::make_shared<std::atomic<bool>>(false);
    std::string error;
    EXPECT_FALSE(platform::startProgramAndWait("/nonexistent/Ethernet_Update", {}, 150000, {},
                                               error, untouched));
    EXPECT_FALSE(untouched->load());
}

} // namespace
