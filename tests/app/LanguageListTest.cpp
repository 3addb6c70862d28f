/*
 * Tests which files of a folder are offered as languages, and in what order, by filling a
 * temporary folder with acceptable and unacceptable entries.
 */
#include "app/LanguageList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeFile;

TEST(LanguageList, ListsWritablePlainLanguageFilesSortedWithoutRegardToCase) {
    TempDir dir;
    // Notes.txt, the upper-case suffix and the bare ".lng" are expected to be left out.
    for (const char* name : {"english.lng", "Deutsch.lng", "Italiano.lng", ".Hidden.lng",
                             "Zulu.lng", "notes.txt", "Upper.LNG", ".lng", "Français.lng"}) {
        writeFile(dir / name, "STR0 = x\n");
    }
    writeFile(dir / "ReadOnly.lng", "STR0 = x\n");
    // Takes away every write permission, which alone must keep this file off the list.
    fs::permissions(dir / "ReadOnly.lng",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(dir / "Folder.lng");
    fs::create_symlink(dir / "Deutsch.lng", dir / "Link.lng");
    // The byte FF never occurs in UTF-8, so this name cannot be shown as text.
    writeFile(dir / std::string("Bad\xff.lng"), "STR0 = x\n");

    // Plain byte order would put "english.lng" last, after "Zulu.lng"; ignoring case it stands
    // between D and F.
    const std::vector<std::string> expected = {".Hidden.lng",  "Deutsch.lng",  "english.lng",
                                               "Français.lng", "Italiano.lng", "Zulu.lng"};
    EXPECT_EQ(app::languageFileNames(dir.path()), expected);
}

TEST(LanguageList, AMissingFolderListsNothing) {
    TempDir dir;
    EXPECT_TRUE(app::languageFileNames(dir / "none").empty());
    EXPECT_EQ(app::languageName("Italiano.lng"), "Italiano");
}

} // namespace
