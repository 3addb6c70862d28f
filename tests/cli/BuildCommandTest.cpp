#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using testing_support::readFile;
using testing_support::writeFile;

namespace fs = std::filesystem;

extern char** environ;

namespace {

const char* const kImages[] = {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"};

// `tessaron-cli build` killed at random moments, as a power cut or a killed script would.
class CliKillTest : public ::testing::Test {
protected:
    // Starts a build of `config`; its output goes nowhere.
    pid_t startBuild(const fs::path& config) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string cli = TESSARON_CLI_PATH;
        std::string command = "build";
        std::string folder = config.string();
        char* argv[] = {cli.data(), command.data(), folder.data(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    // The images one complete build of a configuration with this IP address gives.
    std::vector<std::string> setFor(const std::string& ip) {
        const fs::path config = tmp / ("reference-" + ip);
        fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", config, fs::copy_options::recursive);
        fs::remove_all(config / "bin");
        useAddress(config, ip);
        EXPECT_EQ(wait(startBuild(config)), 0);
        std::vector<std::string> images;
        for (const char* name : kImages) {
            images.push_back(readFile(config / "bin" / name));
        }
        return images;
    }
    void useAddress(const fs::path& config, const std::string& ip) {
        std::string parGen = readFile(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1" / "ParGen.xml");
        const std::string old = "<MTCPs_IP4>50</MTCPs_IP4>";
        parGen.replace(parGen.find(old), old.size(), "<MTCPs_IP4>" + ip + "</MTCPs_IP4>");
        writeFile(config / "ParGen.xml", parGen);
    }
    std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> result;
        for (const auto& e : fs::directory_iterator(folder)) {
            result.push_back(e.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    testing_support::TempDir tmp;
};

TEST_F(CliKillTest, AKilledBuildLeavesTheOldSetOrTheNewAndTheNextBuildLeavesNoTemporary) {
    const std::vector<std::string> sets[] = {setFor("50"), setFor("51")};
    ASSERT_NE(sets[0][0], sets[1][0]);
    ASSERT_NE(sets[0][1], sets[1][1]);
    const fs::path config = tmp / "Plant1";
    fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", config, fs::copy_options::recursive);
    fs::remove_all(config / "bin");
    fs::create_directory(config / "bin");
    writeFile(config / "bin" / "notes.txt", "kept");
    useAddress(config, "50");
    ASSERT_EQ(wait(startBuild(config)), 0);

    // How long one build takes here; the kills fall anywhere within it, or just after.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(wait(startBuild(config)), 0);
    }
    const auto buildTime = (std::chrono::steady_clock::now() - t0) / 5;
    std::mt19937 random(12);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(buildTime).count() * 11 / 10);

    const std::vector<std::string> allNames = {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml",
                                               "bin"};
    const std::vector<std::string> binNames = {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                               "notes.txt"};
    std::vector<std::string> expectedTop = allNames;
    std::sort(expectedTop.begin(), expectedTop.end());
    int killed = 0;
    int completed = 0;
    int sawNew = 0;
    // Under the sanitizers each start of the program costs several times as much: fewer kills
    // keep the suite quick there, the plain build makes 300.
#ifdef __SANITIZE_ADDRESS__
    constexpr int kTrials = 150;
#else
    constexpr int kTrials = 300;
#endif
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const int next = trial % 2 == 0 ? 1 : 0; // the set this build writes
        useAddress(config, next == 1 ? "51" : "50");
        const pid_t pid = startBuild(config);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        const int status = wait(pid);
        const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(done || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
        (done ? completed : killed) += 1;

        // Every image is there, all three from the same build.
        std::vector<std::string> images;
        for (const char* name : kImages) {
            images.push_back(readFile(config / "bin" / name));
        }
        ASSERT_TRUE(images == sets[0] || images == sets[1]) << "a mixed or torn set";
        if (done) {
            ASSERT_EQ(images, sets[next]);
        }
        sawNew += images == sets[next] ? 1 : 0;
        EXPECT_EQ(readFile(config / "bin" / "notes.txt"), "kept");
        // A build that ran to its end left nothing of its own or of those killed before it.
        if (done) {
            ASSERT_EQ(names(config), expectedTop);
            ASSERT_EQ(names(config / "bin"), binNames);
        }
    }
    ASSERT_EQ(wait(startBuild(config)), 0);
    EXPECT_EQ(names(config), expectedTop);
    EXPECT_EQ(names(config / "bin"), binNames);
    // the kills fell both before and after the set changed
    EXPECT_GT(killed, kTrials / 4);
    EXPECT_GT(sawNew, 0);
    EXPECT_LT(sawNew, kTrials);
    std::printf("%d builds killed, %d completed, %d left the new set\n", killed, completed, sawNew);
}

} // namespace
