/*
 * Runs small system programs through platform::startProgramAndWait and checks what the caller
 * learns about them. An empty result means the program was started, even if it was still running
 * when the wait timed out; a value carries the reason the start failed. Further tests cover the
 * callback made during the wait and the shared flag that tells when the program has ended. Timing
 * is steered with files and a FIFO, not with guessed delays, and zombieChildren() confirms that
 * ended programs were collected.
 */
#include "platform/Process.h"

#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    // Goes through every entry of /proc, including those that are not processes.
    DIR* proc = opendir("/proc");
    while (dirent* e = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        // Fails for entries without a readable stat file, and for a process that ended after it
        // was listed.
        if (!std::getline(stat, line)) {
            continue;
        }
        // The second field is the program's name in parentheses, which may itself hold spaces and
        // parentheses. In "12 (a) b) Z 7" the last one is the true end, leaving " Z 7": state Z,
        // parent 7.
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
    EXPECT_EQ(platform::startProgramAndWait("/bin/sleep", {"0.3"}), std::nullopt);
    // Only a lower bound, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(StartProgram, AProgramThatCannotStartIsReported) {
    EXPECT_TRUE(platform::startProgramAndWait("/nonexistent/Ethernet_Update.exe", {}));
}

TEST(StartProgram, ArgumentsReachTheProgramUninterpreted) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::string marker = "/tmp/tessaron-start-" + std::to_string(getpid());
    // The whole text is one argument. If a shell read it, touch would create the file without the
    // " ; echo" ending, and the check below would not find its name.
    EXPECT_EQ(platform::startProgramAndWait("/bin/touch", {marker + " ; echo"}), std::nullopt);
    EXPECT_EQ(access((marker + " ; echo").c_str(), F_OK), 0);
    unlink((marker + " ; echo").c_str());
}

// A program that outlives the wait: it writes its process id, then runs until released.
TEST(StartProgram, StopsWaitingAfterTheTimeOutAndLeavesNoZombie) {
    TempDir dir;
    const auto pidFile = dir / "pid";
    const auto release = dir / "release";
    // The id is written to a second file and then renamed, so a reader sees either no file or the
    // complete id. $$ is the shell itself, which also runs the loop.
    const std::string script = "echo $$ > '" + pidFile.string() + "'.new && mv '" +
                               pidFile.string() + "'.new '" + pidFile.string() +
                               "'; while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done";
    // The program cannot end within these 50 ms, as nobody has created the release file yet.
    // Running out of time is not reported as a failure.
    EXPECT_EQ(platform::startProgramAndWait("/bin/sh", {"-c", script}, 50), std::nullopt);
    EXPECT_EQ(zombieChildren(), 0);
    // Bounds far above what the program needs, for a loaded machine.
    std::string pid;
    // At most 3000 steps of 10 ms, about 30 seconds.
    for (int i = 0; i < 3000 && pid.empty(); ++i) {
        std::ifstream in(pidFile);
        std::getline(in, pid);
        if (pid.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // With an empty id the path below would be "/proc/", which always exists, and the wait for its
    // end would run to its limit.
    ASSERT_FALSE(pid.empty()) << "the program did not start";
    writeFile(release, "");
    // Once collected, the program's entry in /proc is gone; a zombie keeps it.
    const std::string entry = "/proc/" + pid;
    for (int i = 0; i < 3000 && ::access(entry.c_str(), F_OK) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(::access(entry.c_str(), F_OK), 0) << "the program left running was not collected";
    // This count sees only children of this process; the check of the /proc entry above holds
    // whichever process is the parent.
    EXPECT_EQ(zombieChildren(), 0) << "the program left running is collected when it ends";
}

// The program reads a FIFO until the callback, run while the wait lasts, opens and closes its
// other end: it can only end after at least one call.
TEST(StartProgramWhileWaiting, CallsBackDuringTheWaitAndNotWhenTheStartFails) {
    TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int calls = 0;
    bool released = false;
    // cat blocks on opening the FIFO until a writer appears, and ends at end of file once that
    // writer closes. The 150 seconds are only a limit for a test that hangs.
    EXPECT_EQ(platform::startProgramAndWait("/bin/cat", {fifo.string()}, 150000,
                                            [&] {
                                                ++calls;
                                                // O_NONBLOCK makes the open fail at once while there
                                                // is no reader; a blocking open would stall the
                                                // callback and with it the wait. Later calls leave
                                                // the FIFO alone.
                                                if (!released) {
                                                    // Fails until the program has opened its end.
                                                    const int fd =
                                                        ::open(fifo.c_str(),
                                                               O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                                                    if (fd >= 0) {
                                                        released = true;
                                                        ::close(fd);
                                                    }
                                                }
                                            }),
              std::nullopt);
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(released);

    calls = 0;
    const auto failure =
        platform::startProgramAndWait("/nonexistent/Ethernet_Update", {}, 150000, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(failure);
    // The error of the failed start has to reach the caller as the system's own text for it.
    EXPECT_EQ(failure->reason, std::strerror(ENOENT));
}

TEST(StartProgramWhileWaiting, ProgramThatMayNotRunGivesTheReason) {
    TempDir dir;
    const auto program = dir / "Ethernet_Update";
    // The content is a valid script, so the missing execute permission is the only thing that can
    // stop it. This holds for root too, who needs at least one execute bit.
    writeFile(program, "#!/bin/sh\nexit 0\n");
    ::chmod(program.c_str(), 0644); // not executable
    const auto failure = platform::startProgramAndWait(program, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, std::strerror(EACCES));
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
        // The file from the previous case would let the next program end at once.
        std::filesystem::remove(release);
        // Shared ownership lets the flag outlive this scope if it is still to be set after the
        // call has returned.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        bool sawRunning = false;
        EXPECT_EQ(platform::startProgramAndWait(
                      "/bin/sh", {"-c", waitForRelease}, c.timeoutMs,
                      [&] {
                          // Stays true once a single callback has found the program still running.
                          sawRunning = sawRunning || !ended->load();
                          if (c.releasedBeforeTheWaitEnds) {
                              writeFile(release, "");
                          }
                      },
                      ended),
                  std::nullopt);
        EXPECT_TRUE(sawRunning);
        if (!c.releasedBeforeTheWaitEnds) {
            EXPECT_FALSE(ended->load()) << "still waiting for its release";
            writeFile(release, "");
            // The flag is set some time after the release, so it is polled for up to about 10
            // seconds. The case that ends in the wait gets no such grace: its flag must be set
            // when the call returns.
            for (int i = 0; i < 1000 && !ended->load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_TRUE(ended->load());
    }
    EXPECT_EQ(zombieChildren(), 0);

    // A program that never started has not ended either, so the flag keeps its initial value.
    auto untouched = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(
        platform::startProgramAndWait("/nonexistent/Ethernet_Update", {}, 150000, {}, untouched));
    EXPECT_FALSE(untouched->load());
}

} // namespace
