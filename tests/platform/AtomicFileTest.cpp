/*
 * Checks that platform::writeFileAtomic and writeFilesAtomic replace files as a whole and report
 * what went wrong. Each test prepares a temporary folder, writes, and then compares the contents
 * as well as the list of names in the folder, since a leftover temporary would show there. A
 * failing second rename is brought about through the write step hook, which is process-wide and
 * has to be taken off again after use.
 */
#include "platform/AtomicFile.h"
#include "platform/WriteSteps.h"
#include "support/TempDir.h"
#include "support/Written.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Directory order is unspecified, so the names are sorted before they are compared. Names that
// start with a dot are included, which is what makes temporaries visible.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ReplacingKeepsThePermissionsOfTheOldFile) {
    testing_support::TempDir dir;
    const auto target = dir / "ParGen.xml";
    testing_support::writeFile(target, "old");
    // Mode 0640 is set on the old file so that the new one has something particular to take over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(testing_support::written(platform::writeFileAtomic(target, "new")));
    EXPECT_EQ(testing_support::readFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Counts what is in the folder: the target alone makes 1.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(AtomicFile, AWriteRemovesTheTemporariesThatKilledWritesOfItsTargetLeft) {
    TempDir dir;
    const fs::path target = dir / "Tessaron.xml";
    writeFile(target, "old");
    // A temporary is named with a dot, the target's name, ".tmp" and digits. This one and the next
    // fit and are held by nobody, so the write removes them.
    writeFile(dir / ".Tessaron.xml.tmp123", "killed");
    writeFile(dir / ".Tessaron.xml.tmp4567890", "killed");
    writeFile(dir / ".Tessaron.xml.tmp77", "being written now");
    // The lock stands for a writer still at work and must last until after the write below. It
    // conflicts even within this process, because flock belongs to the open file and not to the
    // process.
    const int held = ::open((dir / ".Tessaron.xml.tmp77").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Letters after ".tmp" do not fit the pattern, so the file stays.
    writeFile(dir / ".Tessaron.xml.tmpold", "not this program's");
    writeFile(dir / ".ParGen.xml.tmp5", "another target's");
    // The name fits, but a folder is not a temporary file and stays too.
    fs::create_directory(dir / ".Tessaron.xml.tmp9");

    ASSERT_TRUE(testing_support::written(platform::writeFileAtomic(target, "new")));
    ::close(held);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(
        entries(dir.path()),
        (std::vector<std::string>{".ParGen.xml.tmp5", ".Tessaron.xml.tmp77", ".Tessaron.xml.tmp9",
                                  ".Tessaron.xml.tmpold", "Tessaron.xml"}));
}

TEST(AtomicFile, ATargetThatIsNotAPlainFileIsRefusedWithWhatItIs) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir / "null");
    fs::create_symlink("folder", dir / "folder-link");
    fs::create_symlink("fifo", dir / "fifo-link");
    struct Case {
        const char* name;
        const char* reason;
    };
    // For a link the reason names both the link and what it leads to, so that a user sees why a
    // name that looks like a file is refused.
    const Case cases[] = {
        {"null", "Is a symbolic link to a character device"}, {"folder", "Is a directory"},
        {"folder-link", "Is a symbolic link to a directory"}, {"fifo", "Is a FIFO"},
        {"fifo-link", "Is a symbolic link to a FIFO"},
    };
    for (const Case& c : cases) {
        const auto error = platform::writeFileAtomic(dir / c.name, "data");
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->reason, c.reason) << c.name;
        EXPECT_EQ(error->path, dir / c.name);
        EXPECT_EQ(error->kind, util::FileError::Kind::NotWritten);
    }
    // The device behind the link must still be a device: had it been replaced, the damage would
    // reach the whole system.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(dir / "null"));
    // Five entries were made above, and five refusals add none.
    EXPECT_EQ(entries(dir.path()).size(), 5u) << "no temporary is left behind";

    // a link to a plain file is replaced, its target left alone
    writeFile(dir / "elsewhere", "keep");
    fs::create_symlink("elsewhere", dir / "Tessaron.xml");
    ASSERT_TRUE(testing_support::written(platform::writeFileAtomic(dir / "Tessaron.xml", "new")));
    EXPECT_FALSE(fs::is_symlink(dir / "Tessaron.xml"));
    EXPECT_EQ(readFile(dir / "elsewhere"), "keep");
}

// Where the second of two renames finds a folder in its target's place.
fs::path g_blockAfterFirstRename;

// Called with the name of each write step. After the first rename it puts a folder where the
// second target belongs, and a rename cannot put a plain file over a folder. Clearing the path
// makes it act once, so the later steps pass untouched.
void blockSecondTarget(const char* step) {
    if (std::string_view(step) == "file renamed into place" && !g_blockAfterFirstRename.empty()) {
        fs::create_directories(g_blockAfterFirstRename / "inside");
        g_blockAfterFirstRename.clear();
    }
}

TEST(AtomicFile, ARenameThatFailsAfterAnotherSucceededIsReportedAsPartlyWritten) {
    TempDir dir;
    writeFile(dir / "first", "old");
    // The second target does not exist yet. A folder standing there from the start would be
    // refused as in the test above, before anything was renamed.
    const platform::FileToWrite files[] = {{dir / "first", "new"}, {dir / "second", "new"}};
    g_blockAfterFirstRename = dir / "second";
    platform::setWriteStepHook(&blockSecondTarget);
    const auto error = platform::writeFilesAtomic(files);
    // Taken off before the assertions, because a failing ASSERT would leave the test with the hook
    // still set.
    platform::setWriteStepHook(nullptr);
    ASSERT_TRUE(error);
    // The first file already has its new content and is not put back, so this kind differs from
    // NotWritten, where the target is unchanged.
    EXPECT_EQ(error->kind, util::FileError::Kind::PartlyWritten);
    EXPECT_EQ(error->path, dir / "second");
    EXPECT_FALSE(error->reason.empty());
    EXPECT_EQ(readFile(dir / "first"), "new");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"first", "second"}))
        << "no temporary is left behind";
}

} // namespace
