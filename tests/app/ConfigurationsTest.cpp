/*
 * Tests creating, listing, searching and opening configurations, which are folders under PROJECTS
 * in a temporary workspace. The fixture runs startUp() first, because the calls under test take
 * their paths from the state it fills. The checks then compare both sides: what the call left in
 * the state and what is on the disk.
 */
#include "app/Configurations.h"
#include "app/AppState.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder and state, so a configuration made in one is not seen by another.
class ConfigurationsTest : public ::testing::Test {
protected:
    void SetUp() override { app::startUp(state, dir.path()); }
    TempDir dir;
    app::AppState state;
};

TEST_F(ConfigurationsTest, CreatesTheFolderAndItsBinAndOpensIt) {
    ASSERT_EQ(app::createConfiguration(state, "Plant1"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / "Plant1" / "bin"));
    EXPECT_EQ(state.Project_Name, "Plant1");
    EXPECT_EQ(state.Project_Dir, dir / "PROJECTS" / "Plant1");
    EXPECT_EQ(state.File_DALI_Access, dir / "PROJECTS" / "Plant1" / "DALI_Access.xml");

    // Created while Plant1 is still open: an open configuration is no obstacle to making the next.
    EXPECT_EQ(app::createConfiguration(state, "Hall 2.b"), 0) << "inner blanks and dots";
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / "Hall 2.b"));
}

TEST_F(ConfigurationsTest, RefusesNamesWithTheirMessage) {
    fs::create_directories(dir / "PROJECTS" / "Plant1");
    struct Case {
        std::string name;
        int message;
    };
    // 107 answers an empty name, 106 a folder that already exists, and 105 a name that is not
    // allowed, blanks or a dot at its ends included.
    const Case cases[] = {{"", 107},          {"Plant1", 106}, {"?", 105},  {"a:b", 105},
                          {"..\\Other", 105}, {"A/B", 105},    {".", 105},  {"..", 105},
                          {"x<y", 105},       {"x|y", 105},    {"x*", 105}, {"tab\there", 105},
                          {"q\"", 105},       {"x>y", 105},    {" ", 105},  {"   ", 105},
                          {" A ", 105},       {" A", 105},     {"A ", 105}, {"A.", 105},
                          {"...", 105}};
    for (const Case& c : cases) {
        // Cleared before each case, so that an empty path afterwards shows the refused call opened
        // nothing.
        state.Project_Dir.clear();
        EXPECT_EQ(app::createConfiguration(state, c.name), c.message) << "'" << c.name << "'";
        EXPECT_TRUE(state.Project_Dir.empty()) << c.name;
    }
    // This is where "../Other" would land, seen from PROJECTS. The check after it catches a name
    // such as " A " or "A." being tidied into "A" instead of refused.
    EXPECT_FALSE(fs::exists(dir / "Other"));
    EXPECT_FALSE(fs::exists(dir / "PROJECTS" / "A"));
}

TEST_F(ConfigurationsTest, ListsFoldersOnlyAndNotHiddenOnes) {
    fs::create_directories(dir / "PROJECTS" / "B");
    fs::create_directories(dir / "PROJECTS" / "a");
    fs::create_directories(dir / "PROJECTS" / ".hidden");
    writeFile(dir / "PROJECTS" / "file.xml", "x");
    std::vector<std::string> names = app::Load_Existing_Configuration(state.Projects_Dir);
    // Sorted here, so the test does not depend on the order in which the folders are listed. Byte
    // order puts "B" (66) before "a" (97).
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a"}));
}

TEST_F(ConfigurationsTest, SearchIgnoresTheCaseOfAsciiLettersOnly) {
    const std::vector<std::string> names = {"Other", "Plant1", "ÄRGER"};
    EXPECT_EQ(app::Search_Open_Conf(names, "PLANT1"), 1);
    EXPECT_EQ(app::Search_Open_Conf(names, "other"), 0);
    // Ä and ä differ in a byte outside ASCII, which the search compares as it is.
    EXPECT_EQ(app::Search_Open_Conf(names, "ärger"), -1);
    EXPECT_EQ(app::Search_Open_Conf(names, ""), -1);
}

TEST_F(ConfigurationsTest, OpeningAnEmptyNameClosesTheConfiguration) {
    // No Plant1 folder was made in this test; opening sets the name all the same.
    app::openConfiguration(state, "Plant1");
    EXPECT_EQ(app::currentConfigurationName(state), "Plant1");
    app::openConfiguration(state, "");
    EXPECT_TRUE(state.Project_Dir.empty());
    EXPECT_TRUE(state.File_ParGen.empty());
    EXPECT_EQ(app::currentConfigurationName(state), "");
}

} // namespace
