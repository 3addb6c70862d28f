/*
 * Runs tessaron-cli check on small ParGen.xml documents and tells its outcomes apart by exit
 * status: 0 with nothing printed, 1 with a rule's message on standard output, 2 with a read error
 * on standard error. parGen replaces the document, check runs the program and refills out and err,
 * and the expected messages come from the English table.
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
    void SetUp() override { english.Fill_English_Table(); }

    // Runs tessaron-cli check on `config`; returns its exit status.
    int check(const std::filesystem::path& folder) {
        const std::string cmd = std::string("'") + TESSARON_CLI_PATH + "' check '" +
                                folder.string() + "' >'" + (work / "out").string() + "' 2>'" +
                                (work / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        out = readFile(work / "out");
        err = readFile(work / "err");
        // -1 stands for a shell that did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void parGen(const std::string& entries) {
        writeFile(config / "ParGen.xml", "<Par_Gen>" + entries + "</Par_Gen>");
    }

    TempDir work;
    std::filesystem::path config = work / "Plant1";
    lang::StringTable english;
    std::string out;
    std::string err;
};

TEST_F(CheckCommandTest, ConfigurationWithoutParGenPasses) {
    // The folder exists but is empty, which passes; a folder that does not exist gives 2 in the
    // last test.
    std::filesystem::create_directories(config);
    EXPECT_EQ(check(config), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(CheckCommandTest, FirstFailingRulePrintsItsMessage) {
    // 256 is one more than an address part can hold; its message must be the whole output,
    // although another entry follows.
    parGen("<MTCPs_IP1>256</MTCPs_IP1><MODBUS_SLAVE_IDDEVICE>0</MODBUS_SLAVE_IDDEVICE>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(469) + "\n");
    EXPECT_EQ(err, "");

    parGen("<MODBUS_SLAVE_IDDEVICE/>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(587) + "\n");
}

TEST_F(CheckCommandTest, FieldsOfAnUnsetOptionAreNotChecked) {
    // The same gateway abc passes when the option reads "true" and fails when it reads "1", so
    // "true" does not set it.
    parGen("<MTCPs_EN_GAT>true</MTCPs_EN_GAT><MTCPs_GAT1>abc</MTCPs_GAT1>"
           "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>9999999</DALI_TIMEOUT>");
    EXPECT_EQ(check(config), 0);
    EXPECT_EQ(out, "");

    parGen("<MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>abc</MTCPs_GAT1>");
    EXPECT_EQ(check(config), 1);
    EXPECT_EQ(out, english.text(477) + "\n");
}

TEST_F(CheckCommandTest, UnreadableDocumentIsReportedOnStandardError) {
    // The end tag does not match the start tag, so no rule can be checked and the status is 2
    // instead of 1.
    parGen("<MTCPs_IP1>1</MTCPs_IP2>");
    EXPECT_EQ(check(config), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find((config / "ParGen.xml").string()), std::string::npos) << err;

    EXPECT_EQ(check(work / "NoSuchConfiguration"), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("NoSuchConfiguration"), std::string::npos) << err;
}

} // namespace
