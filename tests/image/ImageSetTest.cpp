/*
 * Builds the images of a configuration in this process and looks at what happens to the bin folder
 * around them. Each test first arranges that folder on disk, with links, permissions, foreign
 * files or the remains of a killed build, then calls makeConfigurationImages and compares names,
 * contents, modes and inode numbers. An empty result means success; otherwise the error carries a
 * kind, a path and a detail, which the tests compare as well.
 */
#include "app/AppState.h"
#include "app/ConfigurationImages.h"
#include "image/ImageFixture.h"
#include "lang/StringTable.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using image::ImageError;
using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// The bin folder as the build finds it: copied and received configurations hold anything.
class ImageSetTest : public testing_support::ImageFixture {
protected:
    // The configuration lies one level below the temporary folder, so that a test can put link
    // targets outside it. The project folder is set before Set_Files, which gets its input from
    // the state.
    void SetUp() override {
        state.Project_Dir = dir / "Plant1";
        fs::create_directories(state.Project_Dir);
        app::Set_Files(state);
        state.String_Table.Fill_English_Table();
    }
    fs::path bin() const { return state.Project_Dir / "bin"; }
    // Lists hidden names too, which is how left-over temporaries are found. Sorted because a
    // directory is read in no particular order.
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    app::AppState state;
};

TEST_F(ImageSetTest, ABinThatIsASymbolicLinkIsRefusedAndNothingIsWrittenThroughIt) {
    const fs::path outside = dir / "usr-bin";
    fs::create_directory(outside);
    fs::create_directory(state.Project_Dir / "inside");
    // An absolute link out of the configuration, a relative one that resolves to a folder inside
    // it, and one to a place that does not exist. All three are refused, so where a link leads
    // makes no difference.
    const fs::path links[] = {outside, "inside", dir / "nowhere"};
    for (const fs::path& link : links) {
        SCOPED_TRACE(link.string());
        // Removes the link and not the folder it points to; in the first round there is nothing to
        // remove, which is no error.
        fs::remove(bin());
        fs::create_directory_symlink(link, bin());
        const auto e = app::makeConfigurationImages(state);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, ImageError::Kind::BinNotAFolder);
        EXPECT_EQ(e->message(state.String_Table),
                  "Error! The bin folder of the configuration must be a folder inside it, not a "
                  "symbolic link. No image was written: " +
                      bin().string() + " : Is a symbolic link");
        EXPECT_TRUE(fs::is_symlink(bin()));
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_TRUE(fs::is_empty(state.Project_Dir / "inside"));
        // Creating folders through the dangling link would have made this one.
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
    }
    // the message follows the language
    lang::StringTable german;
    // Filled with English first and then overlaid by the language file.
    german.Fill_English_Table();
    ASSERT_TRUE(german.Load_Language_File(
        fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "languages" / "Deutsch.lng"));
    // bin is still the dangling link of the last round, so the build fails again. The text follows
    // the table passed in, not the English one held in the state.
    EXPECT_THAT(app::makeConfigurationImages(state)->message(german),
                HasSubstr("Fehler! Der bin-Ordner der Konfiguration muss ein Ordner in ihr sein"));
}

TEST_F(ImageSetTest, AnImageThatIsASymbolicLinkIsReplacedNotFollowed) {
    writeFile(dir / "victim", "keep");
    fs::create_directories(bin());
    fs::create_symlink(dir / "victim", bin() / image::kBankFile);
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    // Writing through the link would have changed this file. The size check below follows links,
    // so it proves something about the image just because the link is gone.
    EXPECT_EQ(readFile(dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(bin() / image::kBankFile));
    EXPECT_EQ(fs::file_size(bin() / image::kBankFile), image::kBankSize);
}

TEST_F(ImageSetTest, TheSetChangesAsOneFolderThatKeepsEverythingElseOfBin) {
    fs::create_directories(bin() / "firmware");
    writeFile(bin() / "firmware" / "main.hex", "hex");
    writeFile(bin() / "notes.txt", "notes");
    // A relative link must be carried over as a link with the same text, not as a copy of the file
    // it names.
    fs::create_symlink("notes.txt", bin() / "readme");
    writeFile(bin() / image::kBankFile, "old");
    // Modes 0600 for the image and 0750 for the folder, so that a set made with default modes
    // would show.
    fs::permissions(bin() / image::kBankFile, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(bin(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The first round replaces an incomplete bin with an old image, the second a complete set that
    // the first one made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        struct stat before {};
        ASSERT_EQ(::stat(bin().c_str(), &before), 0);
        ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
        struct stat after {};
        ASSERT_EQ(::stat(bin().c_str(), &after), 0);
        // The inode number tells a folder that was exchanged from one whose files were rewritten
        // in place.
        EXPECT_NE(before.st_ino, after.st_ino) << "a new folder took the place of the old one";
        EXPECT_EQ(entries(bin()),
                  (std::vector<std::string>{"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                            "firmware", "notes.txt", "readme"}));
        EXPECT_EQ(readFile(bin() / "firmware" / "main.hex"), "hex");
        EXPECT_EQ(readFile(bin() / "notes.txt"), "notes");
        EXPECT_EQ(fs::read_symlink(bin() / "readme"), "notes.txt");
        EXPECT_EQ(fs::file_size(bin() / image::kEsp32SecondFile), image::kEsp32SecondSize);
        EXPECT_EQ(fs::status(bin() / image::kBankFile).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(bin()).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        // Neither the temporary folder nor the old bin may remain beside the new one.
        EXPECT_EQ(entries(state.Project_Dir), std::vector<std::string>{"bin"});
    }
}

TEST_F(ImageSetTest, AWriteProtectedImageOrBinKeepsEverythingAsItWas) {
    fs::create_directories(bin());
    writeFile(bin() / image::kEsp32FirstFile, "protected");
    // A rename needs write permission on the folder and not on the file, so the refusal here comes
    // from the build respecting the mode of the old image.
    fs::permissions(bin() / image::kEsp32FirstFile, fs::perms::owner_read);
    auto e = app::makeConfigurationImages(state);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ImageError::Kind::NotWritten);
    EXPECT_EQ(e->path, bin() / image::kEsp32FirstFile);
    EXPECT_EQ(e->detail, "Permission denied");
    // The other two images are absent: one protected file holds back the whole set.
    EXPECT_EQ(entries(bin()), std::vector<std::string>{"bank_ESP32_1.bin"});

    // Makes the image writable again, so that the folder's own mode is what stops the second
    // build.
    fs::permissions(bin() / image::kEsp32FirstFile, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(bin(), fs::perms::owner_read | fs::perms::owner_exec);
    e = app::makeConfigurationImages(state);
    // Restored ahead of the assertions, so that a failing one does not leave a folder that cannot
    // be cleaned up.
    fs::permissions(bin(), fs::perms::owner_all);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->path, bin());
    EXPECT_EQ(e->detail, "Permission denied");
    EXPECT_EQ(readFile(bin() / image::kEsp32FirstFile), "protected");
    EXPECT_EQ(entries(state.Project_Dir), std::vector<std::string>{"bin"});
}

TEST_F(ImageSetTest, TheNextBuildClearsWhatAKilledBuildLeftAndKeepsWhatItCarried) {
    fs::create_directories(bin());
    writeFile(bin() / "notes.txt", "notes");
    // killed before the exchange: new images (one half written) and a link of notes.txt
    const fs::path before = state.Project_Dir / ".bin.tmp1234";
    writeFile(before / image::kBankFile, "half");
    // A second name for the same file: deleting the left-over takes away this name and leaves
    // notes.txt in bin.
    fs::create_hard_link(bin() / "notes.txt", before / "notes.txt");
    // killed after the exchange: the old set and a folder not yet carried across
    const fs::path after = state.Project_Dir / ".bin.tmp5678";
    // Full size but filled with 'o', so the last check can tell an old image put back from a newly
    // built one.
    writeFile(after / image::kBankFile, std::string(image::kBankSize, 'o'));
    // bin has no firmware folder at this point, so this is the single copy and the next build must
    // move it across before it deletes the left-over.
    writeFile(after / "firmware" / "main.hex", "hex");
    writeFile(after / "notes.txt", "notes");
    // a temporary of one image from a killed file-by-file write
    writeFile(bin() / ".bank.bin.tmp42", "stale");
    // a build running now holds its own temporary: it stays
    const fs::path running = state.Project_Dir / ".bin.tmp999";
    fs::create_directory(running);
    // The lock belongs to this open descriptor, so it also holds against the build in the same
    // process, which opens the folder for itself. It has to stay open until the build has
    // returned.
    const int held = ::open(running.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // not this program's
    fs::create_directory(state.Project_Dir / ".bin.tmpx");

    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    ::close(held);
    EXPECT_EQ(entries(state.Project_Dir),
              (std::vector<std::string>{".bin.tmp999", ".bin.tmpx", "bin"}));
    EXPECT_EQ(entries(bin()),
              (std::vector<std::string>{"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                        "firmware", "notes.txt"}));
    EXPECT_EQ(readFile(bin() / "firmware" / "main.hex"), "hex");
    EXPECT_EQ(readFile(bin() / "notes.txt"), "notes");
    // Four zero bytes show a new image, as the left-overs began with "half" and "oooo".
    EXPECT_EQ(readFile(bin() / image::kBankFile).substr(0, 4), std::string(4, '\0'));
}

} // namespace
