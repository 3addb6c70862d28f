/*
 * Starts a small shell script through ProgramRunner and checks what the runner reports while it
 * runs, when it is refused and after it ends. The script and the test talk through files in one
 * temporary folder: the script appends a line to `starts` at each launch and loops until `release`
 * appears. Refusals and failures are read back from the recorded message boxes.
 */
#include "gui/update/ProgramRunner.h"

#include "gui/parts/Messages.h"
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// A stand-in updater in a folder of its own: notes each start, then runs until released (or
// until its folder is gone).
class ProgramRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.Fill_English_Table();
        // The script finds its folder from its own path, so it needs no arguments. It must be made
        // executable, or the start itself would fail.
        writeFile(program(), "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "echo started >> \"$dir/starts\"\n"
                             "while [ -d \"$dir\" ] && [ ! -e \"$dir/release\" ]; do sleep 0.01; "
                             "done\n");
        ::chmod(program().c_str(), 0755);
    }
    // Runs even after a failed ASSERT, so a script still looping is let go.
    void TearDown() override { release(); }

    fs::path program() const { return dir / "Ethernet_Update"; }
    void release() { writeFile(dir / "release", ""); }
    std::string starts() const { return testing_support::readFile(dir / "starts"); }

    TempDir dir;
    lang::StringTable table;
};

TEST_F(ProgramRunnerTest, AProgramLeftRunningAfterTheWaitBlocksTheNextStartUntilItEnds) {
    ProgramRunner runner(table);
    QSignalSpy changes(&runner, &ProgramRunner::runningChanged);
    // Nothing has released the script yet, so these 50 ms run out with it still looping.
    runner.setWaitMs(50);
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(runner.refuseWhileRunning(nullptr));

    ASSERT_TRUE(runner.Start_Program(program(), {}, false));
    EXPECT_TRUE(runner.running());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.front().front().toBool());
    EXPECT_TRUE(ui::Messages::shown().isEmpty());

    // Start_Program itself refuses, whoever calls it.
    EXPECT_FALSE(runner.Start_Program(program(), {}, false));
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(ui::Messages::shownTexts().front(), QString::fromStdString(table.text(849)));
    EXPECT_EQ(starts(), "started\n");

    release();
    // Waiting here processes events, which lets the runner's second signal, carrying false,
    // arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 2; }, 10000));
    EXPECT_FALSE(changes.back().front().toBool());
    EXPECT_FALSE(runner.running());
    // Drops the refusal recorded above, so the empty check below covers only the new start.
    ui::Messages::clearShown();
    // The `release` file is still there, so the script's loop ends at its first check.
    EXPECT_TRUE(runner.Start_Program(program(), {}, false)); // released: ends in the wait
    EXPECT_TRUE(ui::Messages::shown().isEmpty());
    EXPECT_EQ(starts(), "started\nstarted\n");
    EXPECT_FALSE(runner.running());
}

TEST_F(ProgramRunnerTest, AProgramThatCannotStartIsReportedAndLeavesNothingRunning) {
    ProgramRunner runner(table);
    EXPECT_FALSE(runner.Start_Program(dir / "missing", {}, false));
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shownTexts().front().toStdString(),
              "Error! This program could not be started: " + (dir / "missing").string() +
                  " : No such file or directory");
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(runner.refuseWhileRunning(nullptr));
}

} // namespace
