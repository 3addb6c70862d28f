/*
 * Runs the check command of tessaron-cli as a separate process on small configuration folders, and
 * pins its exit status and what it prints on each stream. A test fills a temporary folder, calls
 * check, and compares the captured text, which the next call replaces. Status 0 means that no rule
 * failed, 1 that one did, 2 that the folder or a document could not be read. Rule messages are
 * expected on standard output, read errors and warnings on standard error.
 */
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class CheckCommandTest : public ::testing::Test {
protected:
    // The expected messages are looked up by number in the English table, so a reworded text needs
    // no change in the tests.
    void SetUp() override { english.Fill_English_Table(); }

    // Runs tessaron-cli check on `config`; returns its exit status.
    int check(const std::filesystem::path& folder) {
        // Single quotes keep a path with spaces in one piece for the shell. The two output files
        // lie beside the configuration, not in it, so they are no part of what is checked.
        const std::string cmd = std::string("'") + TESSARON_CLI_PATH + "' check '" +
                                folder.string() + "' >'" + (work / "out").string() + "' 2>'" +
                                (work / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        out = readFile(work / "out");
        err = readFile(work / "err");
        // -1 is none of the statuses the tests expect, so a run ended by a signal fails them.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void parGen(const std::string& entries) {
        writeFile(config / "ParGen.xml", "<Par_Gen>" + entries + "</Par_Gen>");
    }

    TempDir work;
    // Built from work, which therefore has to be declared before it.
    std::filesystem::path config = work / "Plant1";
    lang::StringTable english;
    std::string out;
    std::string err;
};

TEST_F(CheckCommandTest, ConfigurationWithoutParGenPasses) {
    std::filesystem::create_directories(config);
    EXPECT_EQ(check(config), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(CheckCommandTest, FirstFailingRulePrintsItsMessage) {
    // The whole output is compared, so a second message, for the other field, would fail the test:
    // check stops at the first rule that fails.
    parGen("<MTCPs_IP1>256</MTCPs_IP1><MODBUS_SLAVE_IDDEVICE>0</MODBUS_SLAVE_IDDEVICE>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(469) + "\n");
    EXPECT_EQ(err, "");

    // Without MTCPs_IP1 in the document its rule does not fail, and the empty field is the one
    // reported.
    parGen("<MODBUS_SLAVE_IDDEVICE/>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(587) + "\n");
}

TEST_F(CheckCommandTest, FieldsOfAnUnsetOptionAreNotChecked) {
    // "true" does not switch the option on, so the gateway "abc" passes; with "1" below, the same
    // gateway fails.
    parGen("<MTCPs_EN_GAT>true</MTCPs_EN_GAT><MTCPs_GAT1>abc</MTCPs_GAT1>"
           "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>9999999</DALI_TIMEOUT>");
    EXPECT_EQ(check(config), 0);
    EXPECT_EQ(out, "");

    parGen("<MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>abc</MTCPs_GAT1>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(477) + "\n");
}

TEST_F(CheckCommandTest, UnreadableDocumentIsReportedOnStandardError) {
    parGen("<MTCPs_IP1>1</MTCPs_IP2>");
    EXPECT_EQ(check(config), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find((config / "ParGen.xml").string()), std::string::npos) << err;

    // A folder that does not exist is a read error, unlike an existing folder without documents,
    // which passes.
    EXPECT_EQ(check(work / "NoSuchConfiguration"), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("NoSuchConfiguration"), std::string::npos) << err;

    // What a stopped writer left, that cannot be put in order, is a folder that cannot be read.
    parGen("");
    // ParGen.xml is well formed again by now, so status 2 can come only from this file.
    writeFile(config / ".documents.intent", "not a record of ours\n");
    EXPECT_EQ(check(config), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(".documents.intent"), std::string::npos) << err;
}

} // namespace

// Values the check lets through that reach the device as another item than they read: a
// warning on standard error each, the exit status the check's.
TEST_F(CheckCommandTest, ValuesOutsideTheListsAreWarnedOfWithWhatTheDeviceGets) {
    std::filesystem::create_directories(config);
    struct Case {
        const char* row;
        // Warnings leave the status alone: it is 1 in the one row whose Value is empty, and 0 in
        // the others.
        int status;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {"Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"Kitchen ceiling\"",
         0,
         "Warning: Function 1: Channel \"Kitchen ceiling\" is none of the list's texts: the "
         "device gets DALI Channel 0.\n"},
        {"Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI Group 20\"", 0,
         "Warning: Function 1: Channel \"DALI Group 20\" is none of the list's texts: the device "
         "gets addressing index 83.\n"},
        {"Function=\"Toggle\" Condition=\"no condition\" Value=\"1\" Channel=\"DALI Broadcast\"", 0,
         "Warning: Function 1: Condition \"no condition\" is none of the list's texts: the "
         "device gets No Condition.\n"},
        {"Function=\"Toggle\" Condition=\"No Condition\" Value=\"\" Channel=\"x\"", 1,
         "Warning: Function 1: Channel \"x\""},
        {"Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI Channel 9\"", 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        writeFile(config / "DALI2_Access.xml",
                  std::string("<DALI2_Access><DALI2_Functions_Rules><row ") + c.row +
                      "/></DALI2_Functions_Rules><DALI2_SetAccess_Rules/></DALI2_Access>");
        EXPECT_EQ(check(config), c.status);
        // An empty text is a prefix of everything, so "no warning" needs a comparison of its own.
        if (*c.warning == '\0') {
            EXPECT_EQ(err, "");
        } else {
            // rfind from position 0 finds the text only at the very start, so a row may give just
            // the beginning of its warning, as the fourth does.
            EXPECT_EQ(err.rfind(c.warning, 0), 0u) << err;
        }
    }
}
