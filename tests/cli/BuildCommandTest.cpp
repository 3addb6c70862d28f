#include "image/ImageBuilder.h"
#include "platform/WriteSteps.h"
#include "support/ExamplePlant.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/WriteStepsOf.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testing_support::copyExamplePlant;
using testing_support::imagesIn;
using testing_support::kImageNames;
using testing_support::readFile;
using testing_support::waitFor;
using testing_support::writeExampleAddress;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// The write steps a build has passed, and the one at which it stops itself.
int g_stepsPassed = 0;
int g_stopAt = 0;

void stopAtStep(const char*) {
    if (++g_stepsPassed == g_stopAt) {
        ::raise(SIGKILL); // as a power cut or `kill -9` would
    }
}

// What a build stopped at a step left in bin.
enum class Left { OldSet, NewSet, Mixed };

std::ostream& operator<<(std::ostream& out, Left left) {
    return out << (left == Left::OldSet   ? "the old set"
                   : left == Left::NewSet ? "the new set"
                                          : "a mix");
}

// `tessaron-cli build` stopped at each step of its write, and killed at random moments, as a
// power cut or a killed script would.
class CliKillTest : public ::testing::Test {
protected:
    // Starts a build of `config`; its output goes nowhere.
    pid_t startBuild(const fs::path& config) {
        const pid_t pid = testing_support::spawnProgram(
            TESSARON_CLI_PATH, {"build", config.string()}, "/dev/null", "/dev/null");
        EXPECT_GT(pid, 0);
        return pid;
    }
    // The images one complete build of a configuration with this IP address gives.
    std::vector<std::string> setFor(const std::string& ip) {
        const fs::path config = tmp / ("reference-" + ip);
        copyExamplePlant(config);
        writeExampleAddress(config, ip);
        EXPECT_EQ(waitFor(startBuild(config)), 0);
        return imagesIn(config);
    }
    std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> result;
        for (const auto& e : fs::directory_iterator(folder)) {
            result.push_back(e.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // A build as `tessaron-cli build` makes it, in a child process that kills itself at the
    // `step`th step of the write (from 1; 0: it runs to its end). Returns its wait status.
    int buildStoppedAt(const fs::path& config, int step, bool exchange = true) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            g_stepsPassed = 0;
            g_stopAt = step;
            platform::setWriteStepHook(&stopAtStep);
            platform::setFolderExchangeAvailable(exchange);
            const auto error = image::buildAndWriteImages(image::sourcesIn(config), config);
            ::_exit(error ? 1 : 0);
        }
        return waitFor(pid);
    }
    // The steps one complete build of `config` passes, by name.
    std::vector<std::string> stepsOfABuild(const fs::path& config, bool exchange = true) {
        platform::setFolderExchangeAvailable(exchange);
        const std::vector<std::string> steps = testing_support::writeStepsOf(
            [&] { EXPECT_FALSE(image::buildAndWriteImages(image::sourcesIn(config), config)); });
        platform::setFolderExchangeAvailable(true);
        return steps;
    }
    // A configuration whose bin holds the images of address 50 and a file of the user's.
    fs::path configuration() {
        const fs::path config = tmp / "Plant1";
        copyExamplePlant(config);
        fs::create_directory(config / "bin");
        writeFile(config / "bin" / "notes.txt", "kept");
        writeExampleAddress(config, "50");
        EXPECT_EQ(waitFor(startBuild(config)), 0);
        return config;
    }
    // Stops a build that changes the set from address 50 to 51 at each of its steps in turn.
    // After each stop every image must be whole (the file of one build or the other) and the
    // user's file kept; then a complete build must put the old set back and leave nothing of
    // the stopped one. Returns what each stop left, step by step.
    std::vector<Left> stopAtEachStep(const fs::path& config, bool exchange) {
        const std::vector<std::string> sets[] = {setFor("50"), setFor("51")};
        writeExampleAddress(config, "51");
        const std::vector<std::string> steps = stepsOfABuild(config, exchange);
        writeExampleAddress(config, "50");
        EXPECT_EQ(buildStoppedAt(config, 0, exchange), 0);
        EXPECT_GE(steps.size(), 6u);
        std::vector<Left> left;
        for (std::size_t step = 1; step <= steps.size(); ++step) {
            SCOPED_TRACE("stopped at step " + std::to_string(step) + ", " + steps[step - 1]);
            writeExampleAddress(config, "51");
            const int status = buildStoppedAt(config, static_cast<int>(step), exchange);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const std::vector<std::string> now = imagesIn(config);
            for (std::size_t i = 0; i < now.size(); ++i) {
                EXPECT_TRUE(now[i] == sets[0][i] || now[i] == sets[1][i])
                    << kImageNames[i] << " torn";
            }
            left.push_back(now == sets[0]   ? Left::OldSet
                           : now == sets[1] ? Left::NewSet
                                            : Left::Mixed);
            EXPECT_EQ(readFile(config / "bin" / "notes.txt"), "kept");

            writeExampleAddress(config, "50");
            EXPECT_EQ(buildStoppedAt(config, 0, exchange), 0);
            EXPECT_EQ(imagesIn(config), sets[0]);
            EXPECT_EQ(names(config),
                      (std::vector<std::string>{"DALI2_Access.xml", "DALI_Access.xml", "ParGen.xml",
                                                "bin"}));
            EXPECT_EQ(names(config / "bin"),
                      (std::vector<std::string>{"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                                "notes.txt"}));
        }
        return left;
    }

    testing_support::TempDir tmp;
};

// Stopped at every step of the folder exchange, a build leaves the complete old set up to the
// exchange and the complete new set from it on: never a mix, whatever the timing.
TEST_F(CliKillTest, AStopAtEachStepOfTheExchangeLeavesTheOldSetOrTheNew) {
    const fs::path config = configuration();
    const std::vector<std::string> steps = stepsOfABuild(config);
    const std::vector<Left> left = stopAtEachStep(config, true);
    ASSERT_EQ(left.size(), steps.size());
    EXPECT_EQ(std::count(left.begin(), left.end(), Left::Mixed), 0)
        << "a stop left images of two builds side by side";
    // The one step that changes the set is the exchange of the folders.
    const auto exchanged = std::find(steps.begin(), steps.end(), std::string("folders exchanged"));
    const std::size_t firstNew = static_cast<std::size_t>(exchanged - steps.begin());
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i], i < firstNew ? Left::OldSet : Left::NewSet) << "step " << steps[i];
    }
    EXPECT_LT(firstNew, steps.size() - 1) << "steps follow the exchange";
}

// The fallback of file systems that cannot exchange two folders renames the files one by one:
// each stays whole, and the next build clears what a stopped one left, but a stop between two
// renames leaves files of two builds side by side. The check above tells it.
TEST_F(CliKillTest, TheFileByFileFallbackKeepsEachFileWholeButAStopCanMixTheSet) {
    const fs::path config = configuration();
    const std::vector<std::string> steps = stepsOfABuild(config, false);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("file renamed into place")), 3);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("folders exchanged")), 0);

    const std::vector<Left> left = stopAtEachStep(config, false);
    EXPECT_NE(std::find(left.begin(), left.end(), Left::Mixed), left.end());
    EXPECT_EQ(left.front(), Left::OldSet);
    EXPECT_EQ(left.back(), Left::NewSet);
}

TEST_F(CliKillTest, AKilledBuildLeavesTheOldSetOrTheNewAndTheNextBuildLeavesNoTemporary) {
    const std::vector<std::string> sets[] = {setFor("50"), setFor("51")};
    ASSERT_NE(sets[0][0], sets[1][0]);
    ASSERT_NE(sets[0][1], sets[1][1]);
    const fs::path config = configuration();

    // How long one build takes here; the kills fall anywhere within it, or just after.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(waitFor(startBuild(config)), 0);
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
        writeExampleAddress(config, next == 1 ? "51" : "50");
        const pid_t pid = startBuild(config);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        const int status = waitFor(pid);
        const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(done || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
        (done ? completed : killed) += 1;

        // Every image is there, all three from the same build.
        const std::vector<std::string> images = imagesIn(config);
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
    ASSERT_EQ(waitFor(startBuild(config)), 0);
    EXPECT_EQ(names(config), expectedTop);
    EXPECT_EQ(names(config / "bin"), binNames);
    // How many kills fell before and after the set changed depends on the machine's timing:
    // the stops at each step above are what make sure of both.
    std::printf("%d builds killed, %d completed, %d left the new set\n", killed, completed, sawNew);
}

} // namespace
