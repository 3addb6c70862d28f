#include "platform/AtomicFile.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, ReplacingKeepsThePermissionsOfTheOldFile) {
    testing_support::TempDir dir;
    const auto target = dir / "ParGen.xml";
    testing_support::writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    ASSERT_TRUE(platform::writeFileAtomic(target, "new", error)) << error;
    EXPECT_EQ(testing_support::readFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

} // namespace
