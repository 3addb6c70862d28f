/*
 * Checks the form of startProgramAndWait that takes a callback and an error text: the callback
 * runs repeatedly during the wait, and a failed start returns false with the system's reason.
 */
#include "platform/Process.h"

#include "support/TempDir.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

TEST(StartProgramWhileWaiting, CallsBackDuringTheWaitAndNotWhenTheStartFails) {
    int calls = 0;
    std::string error;
    EXPECT_TRUE(platform::startProgramAndWait(
        "/bin/sleep", {"0.2"}, 150000, [&] { ++calls; }, error));
    // A 0.2 second sleep leaves room for about 20 calls; asking for just two tolerates a slow
    // machine.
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
    // The file exists, so the reason must be EACCES rather than ENOENT.
    writeFile(program, "#!/bin/sh\nexit 0\n");
    ::chmod(program.c_str(), 0644); // not executable
    std::string error;
    EXPECT_FALSE(platform::startProgramAndWait(program, {}, 150000, {}, error));
    EXPECT_EQ(error, std::strerror(EACCES));
}

} // namespace
