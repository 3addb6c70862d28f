#include "platform/Process.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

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

} // namespace
