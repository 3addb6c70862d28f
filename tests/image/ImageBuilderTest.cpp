/*
 * Builds configuration images from documents in a temporary folder and checks both the bytes in
 * memory and the files that end up in bin. The first group compares the fixture's build(), which
 * fills buffers, with app::makeConfigurationImages, which writes files, and covers layout,
 * addresses and error messages. The second group looks at the bin folder itself: links,
 * permissions, foreign entries and leftovers of killed builds. Both groups prepare an AppState in
 * SetUp. An empty optional from makeConfigurationImages means success, and a filled one carries
 * the ImageError.
 */
#include "app/ConfigurationImages.h"
#include "dali/Numbers.h"
#include "image/ImageFixture.h"
#include "image/ParameterBlock.h"
#include "lang/StringTable.h"

#include <algorithm>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using image::ImageError;
using testing::Each;
using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class ImageBuilderTest : public testing_support::ImageFixture {
protected:
    void SetUp() override {
        // The project folder has to be in the state before Set_Files runs, since the state is all
        // that function is given. The string table is filled because the error tests turn an
        // ImageError into text with it.
        state.Project_Dir = dir.path();
        app::Set_Files(state);
        state.String_Table.Fill_English_Table();
    }
    // Copies three stored documents under the names the build reads. A second call overwrites what
    // a test has since changed, which the build error test uses to undo the broken document of its
    // previous case.
    void useExampleDocuments() {
        useFixture("ParGen_dialog_defaults.xml", "ParGen.xml");
        useFixture("DALI_Access_device7.xml", "DALI_Access.xml");
        useFixture("DALI2_Access_rules.xml", "DALI2_Access.xml");
    }
    std::filesystem::path bin(const char* name) const { return dir / "bin" / name; }
    // True as soon as one of the three files is there, so expecting false proves that no part of
    // the set was written.
    bool anyImageExists() const {
        return std::filesystem::exists(bin(image::kBankFile)) ||
               std::filesystem::exists(bin(image::kEsp32FirstFile)) ||
               std::filesystem::exists(bin(image::kEsp32SecondFile));
    }

    app::AppState state;
};

// No document is written first, so missing sources are a valid input and not an error. The bank is
// 8192 bytes of tables, 2048 of parameter block and 256 of device table, 10496 in all. The ESP32
// pair splits the same content into 2048 and 8192 + 256 = 8448 bytes. The block is left out of the
// zero checks because it holds data even now.
TEST_F(ImageBuilderTest, WithoutDocumentsOnlyTheParameterBlockHoldsData) {
    build();
    ASSERT_EQ(images.bank.size(), 10496u);
    ASSERT_EQ(images.esp32First.size(), 2048u);
    ASSERT_EQ(images.esp32Second.size(), 8448u);
    EXPECT_THAT(testing_support::bytes(bankBytes(0, 8192)), Each(0));
    EXPECT_THAT(testing_support::bytes(bankBytes(10240, 256)), Each(0));
    EXPECT_THAT(images.esp32Second, Each(0));
}

TEST_F(ImageBuilderTest, TablesAreIdenticalInBothImagesAndAddressesFollowTheLayout) {
    useExampleDocuments();
    build();
    // The first 8192 bytes are the rule and function tables. In the bank the parameter block
    // follows them, but in the second ESP32 image the device table follows at once, so its 256
    // bytes are compared at 10240 against 8192.
    EXPECT_TRUE(
        std::equal(images.bank.begin(), images.bank.begin() + 8192, images.esp32Second.begin()));
    EXPECT_TRUE(std::equal(images.bank.begin() + 10240, images.bank.end(),
                           images.esp32Second.begin() + 8192));
    const std::uint8_t* esp = images.esp32First.data();
    // Each table address is the image's base plus the table's offset. For the bank that is 0x66000
    // + 5120 = 0x67400 for the functions and 0x66000 + 10240 = 0x68800 for the devices. For the
    // ESP32 it is 0x310000 + 5120 = 0x311400 and 0x310000 + 8192 = 0x312000, because no parameter
    // block lies between its tables.
    EXPECT_EQ(par32(1580), 0x00066000u);
    EXPECT_EQ(image::get32(images.esp32First, 1580), 0x00310000u);
    EXPECT_EQ(par32(image::par::kWebFilesAddress), 0x000C0000u);
    EXPECT_EQ(par32(image::par::kFunctionTableAddress), 0x00067400u);
    EXPECT_EQ(par32(image::par::kDeviceTableAddress), 0x00068800u);
    EXPECT_EQ(image::get32(images.esp32First, image::par::kWebFilesAddress), 0x00350000u);
    EXPECT_EQ(image::get32(images.esp32First, image::par::kFunctionTableAddress), 0x00311400u);
    EXPECT_EQ(image::get32(images.esp32First, image::par::kDeviceTableAddress), 0x00312000u);
    // the two copies differ only in the addresses and the checksum
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < 2048; ++i) {
        if (images.bank[8192 + i] != esp[i]) {
            differing.push_back(i);
        }
    }
    for (std::size_t i : differing) {
        // Four address fields of four bytes each may differ, among them the rule table address at
        // 1580 = 0x62C. The checksum fills the last four bytes of the block, from 0x7FC on. A new
        // field that depends on the image needs its own range here.
        const bool allowed = (i >= 0x5FC && i < 0x600) || (i >= 0x62C && i < 0x630) ||
                             (i >= 0x640 && i < 0x644) || (i >= 0x70C && i < 0x710) || i >= 0x7FC;
        EXPECT_TRUE(allowed) << "offset " << i;
    }
}

TEST_F(ImageBuilderTest, WritesThreeFilesAndAnUnchangedConfigurationGivesTheSameBytes) {
    useExampleDocuments();
    std::filesystem::create_directory(dir / "bin");
    // 20000 bytes is more than the 10496 of a bank, so the size check below fails if the old file
    // is overwritten in place and keeps its tail.
    writeFile(bin(image::kBankFile), std::string(20000, 'x')); // an older, longer file
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    const std::string bank = readFile(bin(image::kBankFile));
    const std::string esp1 = readFile(bin(image::kEsp32FirstFile));
    const std::string esp2 = readFile(bin(image::kEsp32SecondFile));
    EXPECT_EQ(bank.size(), 10496u);
    EXPECT_EQ(esp1.size(), 2048u);
    EXPECT_EQ(esp2.size(), 8448u);
    // build() fills the fixture's buffers without writing files, so this compares the written bank
    // with an independent build from the same documents.
    build();
    EXPECT_EQ(bank, std::string(images.bank.begin(), images.bank.end()));

    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    EXPECT_EQ(readFile(bin(image::kBankFile)), bank);
    EXPECT_EQ(readFile(bin(image::kEsp32FirstFile)), esp1);
    EXPECT_EQ(readFile(bin(image::kEsp32SecondFile)), esp2);

    // a changed document changes the next build
    writeFile(dir / "ParGen.xml", "<Par_Gen><MTCPs_IP4>77</MTCPs_IP4></Par_Gen>");
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    // The block starts at 8192 in the bank and at 0 in the first ESP32 image, so the same field,
    // byte 43 of the block, is found at two file offsets.
    EXPECT_EQ(static_cast<unsigned char>(readFile(bin(image::kBankFile))[8192 + 43]), 77);
    EXPECT_EQ(static_cast<unsigned char>(readFile(bin(image::kEsp32FirstFile))[43]), 77);
}

// Both spellings of the number are in the document at once, and each is built under both decimal
// symbols. All four combinations have to give the same float.
TEST_F(ImageBuilderTest, FunctionValuesDoNotDependOnTheRegionalDecimalSymbol) {
    writeDali2("<row Function=\"Set Out\" Value=\"12.5\"/><row Function=\"Set Out\" "
               "Value=\"12,5\"/>",
               "");
    // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
    // have different types and the braced list has no common element type to loop over.
    for (auto source : {+[] { return std::string(","); }, +[] { return std::string("."); }}) {
        dali::setDecimalSymbolSource(source);
        // Removing bin makes sure that the bank read below comes from this round and not from the
        // one before.
        std::filesystem::remove_all(dir / "bin");
        ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
        const std::string bank = readFile(bin(image::kBankFile));
        for (std::size_t n : {1, 2}) {
            // A function record is 12 bytes with its value at offset 4, and the first row goes to
            // record 1, not 0. 12.5 as a float is 0x41480000, stored low byte first as 00 00 48
            // 41. The explicit length 4 is needed because the string would otherwise end at the
            // first zero byte.
            EXPECT_EQ(bank.substr(image::kBankFunctionTable + 12 * n + 4, 4),
                      std::string("\x00\x00\x48\x41", 4))
                << "function " << n << " with symbol " << source();
        }
        // the headless build, which does not read the regional settings, makes the same image
        ASSERT_FALSE(image::buildAndWriteImages(image::sourcesIn(dir.path()), dir.path()));
        EXPECT_EQ(readFile(bin(image::kBankFile)), bank) << "with symbol " << source();
    }
    // The source is set outside the fixture's state, so it is cleared here and does not carry the
    // loop's last symbol into later tests.
    dali::setDecimalSymbolSource(nullptr);
}

TEST_F(ImageBuilderTest, MissingBinFolderIsCreated) {
    ASSERT_FALSE(std::filesystem::exists(dir / "bin"));
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    // With no documents the second ESP32 image is all zero, so its whole content can be compared
    // with 8448 zero bytes.
    EXPECT_EQ(readFile(bin(image::kEsp32SecondFile)), std::string(8448, '\0'));
}

// The obstacle sits at the third image, so a build that replaced the files one after another would
// already have changed the first two. Their old texts must survive, and the error must name the
// path that failed.
TEST_F(ImageBuilderTest, AFileThatCannotBeWrittenChangesNoImageAndIsNamed) {
    std::filesystem::create_directories(dir / "bin");
    writeFile(bin(image::kBankFile), "old bank");
    writeFile(bin(image::kEsp32FirstFile), "old esp1");
    std::filesystem::create_directory(bin(image::kEsp32SecondFile)); // cannot become a file
    const auto e = app::makeConfigurationImages(state);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ImageError::Kind::NotWritten);
    EXPECT_EQ(e->path, bin(image::kEsp32SecondFile));
    EXPECT_EQ(e->file, util::FileError::notWritten(bin(image::kEsp32SecondFile), "Is a directory"));
    EXPECT_THAT(e->message(state.String_Table),
                HasSubstr(bin(image::kEsp32SecondFile).string() + " : "));
    EXPECT_EQ(readFile(bin(image::kBankFile)), "old bank");
    EXPECT_EQ(readFile(bin(image::kEsp32FirstFile)), "old esp1");
    // no temporary file is left behind
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "bin")) {
        ++entries;
    }
    // Two old files and the folder that blocks the third make three entries. A fourth would be a
    // leftover of the failed build.
    EXPECT_EQ(entries, 3);
}

// A plain file named bin gives the kind BinFolder. A symbolic link in the same place gives
// BinNotAFolder, as ImageSetTest shows.
TEST_F(ImageBuilderTest, BinFolderThatCannotBeMadeIsReported) {
    writeFile(dir / "bin", "a file in the way");
    const auto e = app::makeConfigurationImages(state);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ImageError::Kind::BinFolder);
    EXPECT_EQ(e->path, dir / "bin");
}

TEST_F(ImageBuilderTest, ABuildErrorWritesNoFileAndNamesTheDocument) {
    struct Case {
        const char* document;
        std::string text;
        std::string expectedStart;
    };
    // The first two cases fail in the XML parser: an element left open, and an empty file, which
    // is not the same as a missing one. The third is well-formed but its rule lacks an attribute,
    // so the message gives the row, counted from 1.
    const Case cases[] = {
        {"ParGen.xml", "<Par_Gen>", "Error! This document is not well-formed XML: "},
        {"DALI_Access.xml", "", "Error! This document is not well-formed XML: "},
        {"DALI2_Access.xml",
         "<DALI2_Access><DALI2_SetAccess_Rules><row Enable=\"Y\" "
         "DeviceSensor=\"Sensor\" Function=\"0 - None\"/>"
         "</DALI2_SetAccess_Rules></DALI2_Access>",
         "Error! The DALI-2 rule in row 1 has no attribute NumBytes in the document "},
    };
    for (const Case& c : cases) {
        // Each case starts without bin and with three good documents, so the one document broken
        // next is the sole cause of the error.
        std::filesystem::remove_all(dir / "bin");
        useExampleDocuments();
        writeFile(dir / c.document, c.text);
        const auto e = app::makeConfigurationImages(state);
        ASSERT_TRUE(e.has_value()) << c.document;
        const std::string message = e->message(state.String_Table);
        EXPECT_THAT(message, testing::StartsWith(c.expectedStart)) << c.document;
        EXPECT_THAT(message, HasSubstr((dir / c.document).string())) << c.document;
        EXPECT_FALSE(anyImageExists()) << c.document;
    }
}

// The error is made by hand, so this tests the wording alone. The limits fit the table sizes: 5120
// bytes hold 256 rules of 20 bytes, and 3072 bytes hold 256 function records of 12 bytes, of which
// number 0 is not used for a function.
TEST_F(ImageBuilderTest, TooManyRulesMessageGivesTheCountAndTheLimit) {
    ImageError e = ImageError::of(ImageError::Kind::TooManyRules, dir / "DALI2_Access.xml");
    e.count = 300;
    EXPECT_EQ(e.message(state.String_Table),
              "Error! 300 DALI-2 rules are enabled, but the device takes at most 256. Document: " +
                  (dir / "DALI2_Access.xml").string());
    e.kind = ImageError::Kind::TooManyFunctions;
    EXPECT_THAT(e.message(state.String_Table), HasSubstr("takes at most 255."));
}

} // namespace

namespace fs = std::filesystem;

namespace {

// The bin folder as the build finds it: copied and received configurations hold anything.
class ImageSetTest : public testing_support::ImageFixture {
protected:
    void SetUp() override {
        // The project is one level below the temporary folder, which leaves room beside it for
        // link targets and lets a test list the project folder without seeing them.
        state.Project_Dir = dir / "Plant1";
        fs::create_directories(state.Project_Dir);
        app::Set_Files(state);
        state.String_Table.Fill_English_Table();
    }
    fs::path bin() const { return state.Project_Dir / "bin"; }
    // Sorted because a directory iterator gives entries in no defined order, while the tests
    // compare whole lists.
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
    // Three kinds of target: a folder outside the project, a relative one that resolves inside it,
    // and one that does not exist. The link itself is refused, wherever it points.
    const fs::path links[] = {outside, "inside", dir / "nowhere"};
    for (const fs::path& link : links) {
        SCOPED_TRACE(link.string());
        // Removes the link of the previous round and not its target. In the first round there is
        // nothing to remove, which is not an error.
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
        // A dangling link must not lead to its target being created.
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
    }
    // the message follows the language
    lang::StringTable german;
    // The English texts are loaded first and the German file goes on top of them. bin is still the
    // dangling link of the last round, so the build below fails again and there is an error to
    // translate.
    german.Fill_English_Table();
    ASSERT_TRUE(german.Load_Language_File(
        fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "languages" / "Deutsch.lng"));
    EXPECT_THAT(app::makeConfigurationImages(state)->message(german),
                HasSubstr("Fehler! Der bin-Ordner der Konfiguration muss ein Ordner in ihr sein"));
}

TEST_F(ImageSetTest, AnImageThatIsASymbolicLinkIsReplacedNotFollowed) {
    writeFile(dir / "victim", "keep");
    fs::create_directories(bin());
    fs::create_symlink(dir / "victim", bin() / image::kBankFile);
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    EXPECT_EQ(readFile(dir / "victim"), "keep");
    // Checked apart from the size, because file_size follows links and would not tell a link from
    // a real file.
    EXPECT_FALSE(fs::is_symlink(bin() / image::kBankFile));
    EXPECT_EQ(fs::file_size(bin() / image::kBankFile), image::kBankSize);
}

// The folder holds a nested file, a plain file, a relative link and an old image, and both bin and
// the image have unusual permissions. All of this must be the same after the images are replaced.
TEST_F(ImageSetTest, TheSetChangesAsOneFolderThatKeepsEverythingElseOfBin) {
    fs::create_directories(bin() / "firmware");
    writeFile(bin() / "firmware" / "main.hex", "hex");
    writeFile(bin() / "notes.txt", "notes");
    fs::create_symlink("notes.txt", bin() / "readme");
    writeFile(bin() / image::kBankFile, "old");
    fs::permissions(bin() / image::kBankFile, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(bin(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The second round starts from a folder that a build has made, so it shows that nothing gets
    // lost by repeating the step.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        struct stat before {};
        ASSERT_EQ(::stat(bin().c_str(), &before), 0);
        ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
        struct stat after {};
        ASSERT_EQ(::stat(bin().c_str(), &after), 0);
        // The inode number identifies the folder itself and not its name. A different number shows
        // that bin was exchanged as a whole instead of being filled file by file.
        EXPECT_NE(before.st_ino, after.st_ino) << "a new folder took the place of the old one";
        EXPECT_EQ(entries(bin()),
                  (std::vector<std::string>{"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                            "firmware", "notes.txt", "readme"}));
        EXPECT_EQ(readFile(bin() / "firmware" / "main.hex"), "hex");
        EXPECT_EQ(readFile(bin() / "notes.txt"), "notes");
        EXPECT_EQ(fs::read_symlink(bin() / "readme"), "notes.txt");
        EXPECT_EQ(fs::file_size(bin() / image::kEsp32SecondFile), image::kEsp32SecondSize);
        // The mask drops any set-id or sticky bits, so that the comparison covers the read, write
        // and execute bits alone.
        EXPECT_EQ(fs::status(bin() / image::kBankFile).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(bin()).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        // The temporary folder used for the exchange must be gone, which leaves bin as the single
        // entry.
        EXPECT_EQ(entries(state.Project_Dir), std::vector<std::string>{"bin"});
    }
}

TEST_F(ImageSetTest, ABinOfManyEntriesKeepsEveryOneOfThem) {
    // more entries than one read of the folder returns
    std::vector<std::string> expected = {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"};
    for (int n = 0; n < 600; ++n) {
        // Numbers from 1000 to 1599 keep the names equally long. The last file, n = 599, is
        // therefore the one named 1599 that is read at the end.
        const std::string name = "received_from_the_site_" + std::to_string(1000 + n) + ".txt";
        writeFile(bin() / name, std::to_string(n));
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    for (int build = 0; build < 2; ++build) {
        ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
        EXPECT_EQ(entries(bin()), expected);
        EXPECT_EQ(entries(state.Project_Dir), std::vector<std::string>{"bin"});
    }
    EXPECT_EQ(readFile(bin() / "received_from_the_site_1599.txt"), "599");
}

TEST_F(ImageSetTest, AWriteProtectedImageOrBinKeepsEverythingAsItWas) {
    fs::create_directories(bin());
    writeFile(bin() / image::kEsp32FirstFile, "protected");
    // The image is read-only but bin is still writable. The build must report the protected file
    // by name and must not add the other two images.
    fs::permissions(bin() / image::kEsp32FirstFile, fs::perms::owner_read);
    auto e = app::makeConfigurationImages(state);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ImageError::Kind::NotWritten);
    EXPECT_EQ(e->path, bin() / image::kEsp32FirstFile);
    EXPECT_EQ(e->detail, "Permission denied");
    EXPECT_EQ(entries(bin()), std::vector<std::string>{"bank_ESP32_1.bin"});

    fs::permissions(bin() / image::kEsp32FirstFile, fs::perms::owner_write, fs::perm_options::add);
    // Now the image may be written but its folder may not, so the error has to name bin instead of
    // a file.
    fs::permissions(bin(), fs::perms::owner_read | fs::perms::owner_exec);
    e = app::makeConfigurationImages(state);
    // The rights come back before any assertion can end the test, so that the checks below can
    // read the folder and the temporary folder can be deleted.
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
    // The leftover holds a second link to the same file. Clearing it must remove that link and
    // leave the notes.txt in bin intact.
    fs::create_hard_link(bin() / "notes.txt", before / "notes.txt");
    // killed after the exchange: the old set and a folder not yet carried across
    const fs::path after = state.Project_Dir / ".bin.tmp5678";
    writeFile(after / image::kBankFile, std::string(image::kBankSize, 'o'));
    // This folder exists nowhere else, so deleting the leftover without first moving it to bin
    // would lose it.
    writeFile(after / "firmware" / "main.hex", "hex");
    writeFile(after / "notes.txt", "notes");
    // a temporary of one image from a killed file-by-file write
    writeFile(bin() / ".bank.bin.tmp42", "stale");
    // a build running now holds its own temporary: it stays
    const fs::path running = state.Project_Dir / ".bin.tmp999";
    fs::create_directory(running);
    // The lock belongs to this open descriptor, so it also stands in the way of another open of
    // the folder within the same process. That is how the test can play a second running build.
    const int held = ::open(running.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // not this program's
    fs::create_directory(state.Project_Dir / ".bin.tmpx");

    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    ::close(held);
    // The two leftovers with digits and no lock are gone. The locked one and the one with the
    // foreign name remain beside bin.
    EXPECT_EQ(entries(state.Project_Dir),
              (std::vector<std::string>{".bin.tmp999", ".bin.tmpx", "bin"}));
    EXPECT_EQ(entries(bin()),
              (std::vector<std::string>{"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin",
                                        "firmware", "notes.txt"}));
    EXPECT_EQ(readFile(bin() / "firmware" / "main.hex"), "hex");
    EXPECT_EQ(readFile(bin() / "notes.txt"), "notes");
    // Without documents a new bank starts with zero bytes. Neither the half-written text nor the
    // old image of 'o' bytes may have been carried into bin.
    EXPECT_EQ(readFile(bin() / image::kBankFile).substr(0, 4), std::string(4, '\0'));
}

} // namespace
