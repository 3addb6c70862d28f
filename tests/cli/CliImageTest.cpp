/*
 * Runs the build, decode and check commands of tessaron-cli through the shell on a fresh copy of
 * the example plant, and compares exit status, messages and image files. One test also builds the
 * same documents inside the test process and expects identical bytes. The failure tests damage or
 * replace a document first, then expect the exact error and, for most, no image. The same
 * unreadable document gives status 1 from build and 2 from check.
 */
#include "app/ConfigurationImages.h"
#include "image/ImageBuilder.h"
#include "support/ExamplePlant.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <sys/stat.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// tessaron-cli run as an integrator's script runs it.
class CliImageTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::copyExamplePlant(config); }
    // Runs one command line and returns its exit status, or -1 when it did not exit normally. Both
    // streams go to files in tmp and replace out and err, so a test has to look at them before its
    // next run. Paths in the arguments must already be quoted.
    int run(const std::string& arguments) {
        const std::string command = std::string("\"") + TESSARON_CLI_PATH + "\" " + arguments +
                                    " >\"" + (tmp / "out").string() + "\" 2>\"" +
                                    (tmp / "err").string() + "\"";
        const int status = std::system(command.c_str());
        out = readFile(tmp / "out");
        err = readFile(tmp / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string quoted(const std::filesystem::path& p) const { return "\"" + p.string() + "\""; }

    testing_support::TempDir tmp;
    // Initialized from tmp, so it has to stay below it.
    std::filesystem::path config = tmp / "Plant1";
    std::string out;
    std::string err;
};

TEST_F(CliImageTest, BuildWritesTheImagesOfTheExampleAndDecodeShowsThem) {
    ASSERT_EQ(run("build " + quoted(config)), 0) << err;
    EXPECT_TRUE(err.empty());
    // The sizes of the two smaller files add up to that of bank.bin: 2048 + 8448 = 10496.
    EXPECT_EQ(readFile(config / "bin" / "bank.bin").size(), 10496u);
    EXPECT_EQ(readFile(config / "bin" / "bank_ESP32_1.bin").size(), 2048u);
    EXPECT_EQ(readFile(config / "bin" / "bank_ESP32_2.bin").size(), 8448u);

    // the same code as the main window's command: the same bytes
    app::AppState state;
    state.Project_Dir = tmp / "again";
    std::filesystem::copy(config, state.Project_Dir, std::filesystem::copy_options::recursive);
    // The copy brought the images along. Without this removal the comparison below could pass on
    // the copied files even if the second build wrote nothing.
    std::filesystem::remove_all(state.Project_Dir / "bin");
    app::Set_Files(state);
    // The call returns an error or nothing, so an empty result means success.
    ASSERT_FALSE(app::makeConfigurationImages(state).has_value());
    for (const char* f : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
        EXPECT_EQ(readFile(config / "bin" / f), readFile(state.Project_Dir / "bin" / f)) << f;
    }

    ASSERT_EQ(run("decode " + quoted(config / "bin" / "bank.bin")), 0) << err;
    EXPECT_THAT(out, HasSubstr("IP address:                192.168.1.50"));
    EXPECT_THAT(out, HasSubstr("Default gateway:           192.168.1.1\n"));
    EXPECT_THAT(out, HasSubstr("Modbus baud rate:          19200 bit/s"));
    EXPECT_THAT(out, HasSubstr("Modbus parity:             2 (EVEN)"));
    EXPECT_THAT(out, HasSubstr("DALI switch-off timeout:   30000 ms"));
    EXPECT_THAT(out, HasSubstr("0x00020000 (DALI-2 enabled)"));
    // The tables follow each other without a gap: the rules take bytes 0 to 5119, and the
    // functions start at 5120 and end before 8192.
    EXPECT_THAT(out, HasSubstr("Rule table (offset 0, 5120 bytes): 5 rules"));
    EXPECT_THAT(out, HasSubstr("Function table (offset 5120, 3072 bytes): 4 functions"));
    EXPECT_THAT(out, HasSubstr("4 devices enabled"));
}

TEST_F(CliImageTest, BuildErrorPrintsTheMessageAndWritesNoFile) {
    // DALI_ID_DEVICE_0 is never closed, so the parser refuses the document.
    writeFile(config / "DALI_Access.xml", "<DALI_Access><DALI_ID_DEVICE_0>1</DALI_Access>");
    EXPECT_EQ(run("build " + quoted(config)), 1);
    EXPECT_THAT(err, HasSubstr("Error! This document is not well-formed XML: " +
                               (config / "DALI_Access.xml").string()));
    EXPECT_FALSE(std::filesystem::exists(config / "bin" / "bank.bin"));

    EXPECT_EQ(run("build " + quoted(tmp / "NoSuchConfiguration")), 1);
    EXPECT_THAT(err, HasSubstr("Error! This is not a configuration folder: "));
    // The refused build must not have created the folder it was asked to read.
    EXPECT_FALSE(std::filesystem::exists(tmp / "NoSuchConfiguration"));
}

TEST_F(CliImageTest, DecodeRefusesWhatIsNotAnImage) {
    // 100 bytes, where the bank.bin built above has 10496. The file can be read, so its message
    // differs from that of the missing file below.
    writeFile(tmp / "short.bin", std::string(100, '\0'));
    EXPECT_EQ(run("decode " + quoted(tmp / "short.bin")), 1);
    EXPECT_THAT(err, HasSubstr("Error! This file is not a configuration image"));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(run("decode " + quoted(tmp / "missing.bin")), 1);
    EXPECT_THAT(err, HasSubstr("Error! This file could not be read: "));
}

// What a received configuration folder may hold in place of a document: every command reports
// it as a read error and ends at once, instead of hanging on a FIFO, reading /dev/zero until
// memory runs out, or building from defaults past a dangling link.
TEST_F(CliImageTest, ADocumentThatIsNoRegularFileIsAReadErrorForEveryCommand) {
    std::filesystem::remove(config / "ParGen.xml");
    // Opening follows the link, so what the commands meet is the character device, which never
    // comes to an end.
    std::filesystem::create_symlink("/dev/zero", config / "ParGen.xml");
    const std::string zero =
        "Error! This file could not be read: " + (config / "ParGen.xml").string() +
        " : Not a regular file\n";
    EXPECT_EQ(run("check " + quoted(config)), 2);
    EXPECT_EQ(err, zero);
    EXPECT_EQ(run("build " + quoted(config)), 1);
    EXPECT_EQ(err, zero);

    std::filesystem::remove(config / "ParGen.xml");
    // No process writes to this FIFO, so an open that waited for a writer would never return and
    // the test would hang in run.
    ASSERT_EQ(::mkfifo((config / "ParGen.xml").c_str(), 0600), 0);
    EXPECT_EQ(run("check " + quoted(config)), 2);
    EXPECT_EQ(run("build " + quoted(config)), 1);
    EXPECT_THAT(err, HasSubstr(" : Not a regular file"));
    EXPECT_EQ(run("decode " + quoted(config / "ParGen.xml")), 1);
    EXPECT_THAT(err, HasSubstr(" : Not a regular file"));
    // The device named directly is refused like the link to it.
    EXPECT_EQ(run("decode /dev/zero"), 1);
    EXPECT_EQ(err, "Error! This file could not be read: /dev/zero : Not a regular file\n");
    // ParGen.xml is now absent, which is no read error, so the failure that follows can come only
    // from DALI_Access.xml.
    std::filesystem::remove(config / "ParGen.xml");

    std::filesystem::remove(config / "DALI_Access.xml");
    // moved.xml is never created, so the link dangles. Taking it for a missing document would let
    // the build go on, which the exact message and the absent bank.bin rule out.
    std::filesystem::create_symlink(config / "moved.xml", config / "DALI_Access.xml");
    EXPECT_EQ(run("build " + quoted(config)), 1);
    EXPECT_EQ(err, "Error! This file could not be read: " + (config / "DALI_Access.xml").string() +
                       " : Symbolic link to a file that does not exist\n");
    EXPECT_FALSE(std::filesystem::exists(config / "bin" / "bank.bin"));
    EXPECT_EQ(run("check " + quoted(config)), 2);
}

// The same broken document, the same words from check and build (as from the dialogs).
TEST_F(CliImageTest, CheckAndBuildReportABrokenDocumentInTheSameWords) {
    writeFile(config / "DALI2_Access.xml", "<DALI2_Access/>\n<DALI2_Access/>");
    const std::string expected =
        "Error! This document is not well-formed XML: " + (config / "DALI2_Access.xml").string() +
        " : line 2, column 1: More than one root element\n";
    // Only the status tells the two commands apart; the text on standard error must be equal to
    // the last character.
    EXPECT_EQ(run("check " + quoted(config)), 2);
    EXPECT_EQ(err, expected);
    EXPECT_EQ(run("build " + quoted(config)), 1);
    EXPECT_EQ(err, expected);
}

} // namespace
