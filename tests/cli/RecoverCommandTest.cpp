#include "dali/Numbers.h"
#include "image/ImageRecovery.h"
#include "lang/StringTable.h"
#include "support/ExamplePlant.h"
#include "support/HeldProcess.h"
#include "support/RunProgram.h"
#include "support/RuntimeFolder.h"
#include "support/TempDir.h"
#include "support/WriteStepsOf.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using testing::HasSubstr;
using testing_support::imagesIn;
using testing_support::runProgram;
using testing_support::waitFor;

namespace fs = std::filesystem;

extern char** environ;

namespace {

// `recover --force` replacing a configuration's documents while `build` reads them, as two
// real processes: the recovery caught at every step of its write, killed there, and killed at
// random moments.
class RecoverKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The images of the configuration with address 51 are what is recovered; the target
        // holds the one with address 50 and its images.
        useAddress(source, "51");
        ASSERT_EQ(build(source).status, 0);
        newSet = imagesIn(source);
        useAddress(target, "50");
        ASSERT_EQ(build(target).status, 0);
        oldSet = imagesIn(target);
        ASSERT_NE(oldSet, newSet);
        fs::create_directories(trialTemp);
    }
    void useAddress(const fs::path& config, const std::string& ip) {
        fs::remove_all(config);
        testing_support::copyExamplePlant(config);
        testing_support::writeExampleAddress(config, ip);
    }
    testing_support::ProgramRun build(const fs::path& config) {
        return runProgram(TESSARON_CLI_PATH, {"build", config.string()});
    }
    // What `tessaron-cli recover --force` does, in this process (so that a seam can stop it);
    // its trial build sees `trialTemp` as the temporary folder.
    bool recoverIntoTarget() {
        ::setenv("TMPDIR", trialTemp.c_str(), 1);
        lang::StringTable table;
        table.Fill_English_Table();
        const image::BinFolderRead read = image::readBinFolder(source / "bin", table);
        if (read.unreadable || read.wrongSize) {
            return false;
        }
        const image::Recovery recovery =
            image::recoverConfiguration(read.images, dali::Get_Decimal_Separator());
        return recovery && !image::writeRecoveredConfiguration(*recovery, target);
    }
    std::vector<std::string> stepsOfARecovery() {
        const std::vector<std::string> steps =
            testing_support::writeStepsOf([&] { EXPECT_TRUE(recoverIntoTarget()); });
        ::unsetenv("TMPDIR");
        useAddress(target, "50");
        return steps;
    }
    std::size_t entries(const fs::path& folder) {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    testing_support::TempDir dir;
    fs::path source = dir / "source";
    fs::path target = dir / "target";
    fs::path trialTemp = dir / "temporary";
    // The locks in a runtime folder of the test's own, the same for every process it starts,
    // whatever temporary folder each is given.
    testing_support::RuntimeFolder runtime;
    std::vector<std::string> oldSet;
    std::vector<std::string> newSet;
};

// A build started while the recovery stands between two of its renames is refused at once,
// naming the recovery's process, and leaves the images as they were; the recovery then ends
// and the next build gives the recovered configuration's images.
TEST_F(RecoverKillTest, ABuildWhileRecoveryWritesIsRefusedNamingItsHolder) {
    const std::vector<std::string> steps = stepsOfARecovery();
    ASSERT_GE(std::count(steps.begin(), steps.end(), "new document moved into place"), 3);
    for (std::size_t step = 1; step <= steps.size(); ++step) {
        SCOPED_TRACE("recovery held at step " + std::to_string(step) + ", " + steps[step - 1]);
        useAddress(target, "50");
        ASSERT_EQ(build(target).status, 0);
        testing_support::HeldProcess recovery(static_cast<int>(step),
                                              [&] { return recoverIntoTarget(); });
        ASSERT_TRUE(recovery.held());
        const testing_support::ProgramRun run = build(target);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(target.string()));
        EXPECT_THAT(run.err, HasSubstr(" - held by "));
        EXPECT_THAT(run.err, HasSubstr("process " + std::to_string(recovery.pid())));
        EXPECT_EQ(imagesIn(target), oldSet);
        const int status = recovery.letGo();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(build(target).status, 0);
        EXPECT_EQ(imagesIn(target), newSet);
    }
}

// Killed at any step of its write, the recovery leaves the old configuration or the recovered
// one: the next build completes a recorded set first and gives the images of one or the other,
// never of a mix, and nothing of the trial build is left in the temporary folder.
TEST_F(RecoverKillTest, AKillAtEachStepLeavesTheOldSetOrTheRecoveredOne) {
    const std::vector<std::string> steps = stepsOfARecovery();
    int sawNew = 0;
    for (std::size_t step = 1; step <= steps.size(); ++step) {
        SCOPED_TRACE("recovery killed at step " + std::to_string(step) + ", " + steps[step - 1]);
        useAddress(target, "50");
        testing_support::HeldProcess recovery(static_cast<int>(step),
                                              [&] { return recoverIntoTarget(); });
        ASSERT_TRUE(recovery.held());
        recovery.kill();
        EXPECT_EQ(entries(trialTemp), 0u) << "a trial folder was left";
        const testing_support::ProgramRun run = build(target);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> now = imagesIn(target);
        EXPECT_TRUE(now == oldSet || now == newSet)
            << "images of a configuration that never existed";
        sawNew += now == newSet ? 1 : 0;
        EXPECT_EQ(entries(target), 4u) << "nothing of the writer is left";
    }
    EXPECT_GT(sawNew, 0);
    EXPECT_LT(sawNew, static_cast<int>(steps.size()));
}

// `tessaron-cli recover --force` killed at random moments, then built: always one whole set,
// and the temporary folder stays empty.
TEST_F(RecoverKillTest, ARandomlyKilledRecoveryLeavesOneWholeSetAndNoTrialFolder) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("TMPDIR=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("TMPDIR=" + trialTemp.string());
    const std::vector<char*> envp = testing_support::argvOf(env);
    const auto start = [&] {
        const pid_t pid = testing_support::spawnProgram(
            TESSARON_CLI_PATH, {"recover", (source / "bin").string(), target.string(), "--force"},
            "/dev/null", "/dev/null", envp.data());
        EXPECT_GT(pid, 0);
        return pid;
    };
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        useAddress(target, "50");
        ASSERT_EQ(waitFor(start()), 0);
    }
    const auto runTime = (std::chrono::steady_clock::now() - t0) / 3;
    std::mt19937 random(28);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 11 / 10);
#ifdef __SANITIZE_ADDRESS__
    constexpr int kTrials = 40;
#else
    constexpr int kTrials = 100;
#endif
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        useAddress(target, "50");
        const pid_t pid = start();
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        waitFor(pid);
        const testing_support::ProgramRun run = build(target);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> now = imagesIn(target);
        ASSERT_TRUE(now == oldSet || now == newSet) << "a mixed set";
        ASSERT_EQ(entries(trialTemp), 0u) << "a trial folder was left";
    }
}

} // namespace
