/*
 * Checks the owner locks against real files, since the guarantees under test come from the
 * operating system. A parameterised suite puts a child process on one side of the lock and this
 * process on the other, and the plain tests cover a killed holder, a second attempt within one
 * process, symbolic links, and the locks named after a configuration or a device. An attempt
 * yields a lock and an optional refusal, so the tests look at the refusal first and dereference it
 * only after an ASSERT. The attempt that should keep others out is held in a local variable to the
 * end of the conflict.
 */
#include "platform/OwnerLock.h"

#include "support/HeldProcess.h"
#include "support/RuntimeFolder.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using platform::LockMode;
using platform::LockRefusal;
using testing_support::RuntimeFolder;
using testing_support::TempDir;

namespace {

// The kernel ends this entry with a newline, which getline drops. The comparison with the holder's
// program holds only because the child is expected to run under this process's own name.
std::string ownProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// One row of the conflict table: the mode the child holds, the mode this process then asks for,
// and whether it gets the lock.
struct Held {
    LockMode held;
    LockMode wanted;
    bool taken;
};

class OwnerLockAcrossProcesses : public testing::TestWithParam<Held> {};

TEST_P(OwnerLockAcrossProcesses, RefusesAtOnceNamingTheHolder) {
    TempDir dir;
    const auto file = dir / "a.lock";
    const auto child = testing_support::holdLock(file, GetParam().held);
    ASSERT_TRUE(child->held());

    auto attempt = platform::tryLock(file, GetParam().wanted);
    if (GetParam().taken) {
        EXPECT_FALSE(attempt.refusal);
        EXPECT_TRUE(attempt.lock.held());
        return;
    }
    ASSERT_TRUE(attempt.refusal);
    EXPECT_FALSE(attempt.lock.held());
    EXPECT_EQ(attempt.refusal->kind, LockRefusal::Kind::Held);
    EXPECT_EQ(attempt.refusal->lockFile, file);
    ASSERT_TRUE(attempt.refusal->holder);
    EXPECT_EQ(attempt.refusal->holder->pid, child->pid());
    EXPECT_EQ(attempt.refusal->holder->program, ownProgramName());
}

// All four pairs of the two modes. Only Shared beside Shared succeeds; one Exclusive on either
// side is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(Modes, OwnerLockAcrossProcesses,
                         testing::Values(Held{LockMode::Shared, LockMode::Shared, true},
                                         Held{LockMode::Shared, LockMode::Exclusive, false},
                                         Held{LockMode::Exclusive, LockMode::Shared, false},
                                         Held{LockMode::Exclusive, LockMode::Exclusive, false}));

TEST(OwnerLock, AKilledHolderLeavesNoStaleLock) {
    TempDir dir;
    const auto file = dir / "a.lock";
    const auto child = testing_support::holdLock(file, LockMode::Exclusive);
    ASSERT_TRUE(child->held());
    // Shows that the child really blocks the lock, so that the success below can only come from
    // its death.
    ASSERT_TRUE(platform::tryLock(file, LockMode::Exclusive).refusal);
    child->kill();
    // There is no retry here, so the child's lock must already be gone when kill() returns.
    auto attempt = platform::tryLock(file, LockMode::Exclusive);
    EXPECT_FALSE(attempt.refusal);
    EXPECT_TRUE(attempt.lock.held());
}

TEST(OwnerLock, HeldWithinOneProcessUntilReleased) {
    // A fleet that lists one gateway twice holds its lock for the first line.
    TempDir dir;
    const auto file = dir / "a.lock";
    auto first = platform::tryLock(file, LockMode::Exclusive);
    ASSERT_FALSE(first.refusal);
    // Classic fcntl record locks belong to the process and would let this second attempt through;
    // the lock has to conflict within one process too.
    auto second = platform::tryLock(file, LockMode::Exclusive);
    ASSERT_TRUE(second.refusal);
    ASSERT_TRUE(second.refusal->holder);
    EXPECT_EQ(second.refusal->holder->pid, ::getpid());

    platform::OwnerLock moved = std::move(first.lock);
    EXPECT_FALSE(first.lock.held());
    // Moving must hand the lock over without a gap: had it been dropped with the old object, this
    // attempt would succeed.
    EXPECT_TRUE(platform::tryLock(file, LockMode::Exclusive).refusal);
    moved.release();
    EXPECT_FALSE(platform::tryLock(file, LockMode::Exclusive).refusal);
}

TEST(OwnerLock, ALinkInPlaceOfTheFileIsNotFollowed) {
    TempDir dir;
    testing_support::writeFile(dir / "target", "keep");
    // The target exists and is an ordinary file, so opening through the link would work; the
    // refusal is for the link itself.
    std::filesystem::create_symlink(dir / "target", dir / "a.lock");
    auto attempt = platform::tryLock(dir / "a.lock", LockMode::Exclusive);
    ASSERT_TRUE(attempt.refusal);
    EXPECT_EQ(attempt.refusal->kind, LockRefusal::Kind::Failed);
}

TEST(OwnerLock, AConfigurationHasOneLockWhateverItsSpelling) {
    RuntimeFolder runtime;
    TempDir dir;
    std::filesystem::create_directories(dir / "PROJECTS" / "Plant1");
    std::filesystem::create_directory_symlink(dir / "PROJECTS" / "Plant1", dir / "link");

    auto lock = platform::lockConfiguration(dir / "PROJECTS" / "Plant1", LockMode::Exclusive);
    ASSERT_FALSE(lock.refusal);
    // The same folder with a trailing slash, through ".", through "..", and through a symbolic
    // link. Shared is asked for against the Exclusive lock above, so a refusal means that the
    // spelling led to the same lock.
    for (const auto& spelling :
         {dir.path() / "PROJECTS" / "Plant1" / "", dir.path() / "PROJECTS" / "." / "Plant1",
          dir.path() / "PROJECTS" / ".." / "PROJECTS" / "Plant1", dir.path() / "link"}) {
        SCOPED_TRACE(spelling.string());
        EXPECT_TRUE(platform::lockConfiguration(spelling, LockMode::Shared).refusal);
    }
    // Plant2 was never created: a configuration's folder need not exist for its lock to be taken.
    EXPECT_FALSE(
        platform::lockConfiguration(dir / "PROJECTS" / "Plant2", LockMode::Shared).refusal);
    EXPECT_TRUE(std::filesystem::exists(runtime / "tessaron"));
}

TEST(OwnerLock, DevicesAreToldApartByAddressAndPort) {
    RuntimeFolder runtime;
    auto lock = platform::lockDevice("192.168.1.10", 2008);
    ASSERT_FALSE(lock.refusal);
    // The same pair conflicts, while changing just the port or just the address below gives a
    // separate lock.
    EXPECT_TRUE(platform::lockDevice("192.168.1.10", 2008).refusal);
    EXPECT_FALSE(platform::lockDevice("192.168.1.10", 2009).refusal);
    EXPECT_FALSE(platform::lockDevice("192.168.1.11", 2008).refusal);
    // An address that is not one can name no path of its own.
    EXPECT_FALSE(platform::lockDevice("../../x", 2008).refusal);
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "tessaron")) {
        EXPECT_EQ(entry.path().parent_path(), runtime / "tessaron");
    }
}

TEST(OwnerLock, ALockFolderThatIsALinkIsRefused) {
    RuntimeFolder runtime;
    TempDir elsewhere;
    // The link leads to a real, empty folder, so only a check of the link itself can cause the
    // refusal.
    std::filesystem::create_directory_symlink(elsewhere.path(), runtime / "tessaron");
    auto attempt = platform::lockDevice("192.168.1.10", 2008);
    ASSERT_TRUE(attempt.refusal);
    EXPECT_EQ(attempt.refusal->kind, LockRefusal::Kind::Failed);
    // The refusal names the lock folder and not a device's file in it, because the folder is what
    // stopped the attempt.
    EXPECT_EQ(attempt.refusal->lockFile, runtime / "tessaron");
}

} // namespace
