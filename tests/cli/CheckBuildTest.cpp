/*
 * Runs the command-line program through the shell on a temporary configuration and compares how
 * check and build refuse it. Both exit with 1 and give the same text, but check prints it on
 * standard output and build on standard error. enabledRules writes the DALI-2 document, and run
 * replaces out and err with each call.
 */
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// `check` run before `build` is never surprised: it refuses what the build refuses.
class CliCheckBuildTest : public ::testing::Test {
protected:
    int run(const std::string& command) {
        const std::string line = std::string("'") + TESSARON_CLI_PATH + "' " + command + " '" +
                                 config.string() + "' >'" + (tmp / "out").string() + "' 2>'" +
                                 (tmp / "err").string() + "'";
        const int status = std::system(line.c_str());
        out = readFile(tmp / "out");
        err = readFile(tmp / "err");
        // A shell that did not exit normally gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // DALI2_Access.xml of the fixture with `count` enabled rules, each one the dialog accepts.
    void enabledRules(int count) {
        const std::string fixture =
            readFile(fs::path(TESSARON_FIXTURES_DIR) / "image" / "DALI2_Access_rules.xml");
        // sizeof counts the literal's terminating zero, hence the - 1: the cut falls right after
        // the closing tag, which the fixture must contain.
        const std::string functions = fixture.substr(0, fixture.find("</DALI2_Functions_Rules>") +
                                                            sizeof "</DALI2_Functions_Rules>" - 1);
        std::string rules;
        for (int i = 0; i < count; ++i) {
            rules += "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" "
                     "ChannelNumber=\"5\" Instance=\"0\" Command=\"0\" TimeSend=\"1000\" "
                     "TimeOut=\"5000\" Function=\"1 - Toggle hall\" Position=\"3\" "
                     "NumBytes=\"1\" Mnemonic=\"Hall button\" Event=\"Short Press\"/>";
        }
        // The part kept from the fixture still has its root element open, so the rules section is
        // added and the root closed here.
        writeFile(config / "DALI2_Access.xml", functions + "<DALI2_SetAccess_Rules>" + rules +
                                                   "</DALI2_SetAccess_Rules></DALI2_Access>");
    }

    testing_support::TempDir tmp;
    // Members are initialised in the order they are declared, so tmp has to stay above config.
    fs::path config = tmp / "Plant1";
    std::string out;
    std::string err;
};

TEST_F(CliCheckBuildTest, CheckRefusesMoreRulesThanTheDeviceTakesAsBuildDoes) {
    enabledRules(300);
    EXPECT_EQ(run("check"), 1);
    const std::string message = "Error! 300 DALI-2 rules are enabled, but the device takes at "
                                "most 256. Document: " +
                                (config / "DALI2_Access.xml").string() + "\n";
    EXPECT_EQ(out, message);
    EXPECT_EQ(err, "");
    EXPECT_EQ(run("build"), 1);
    EXPECT_EQ(err, message);
    EXPECT_FALSE(fs::exists(config / "bin"));

    // 256 is the largest count accepted, so this pins the limit from the passing side.
    enabledRules(256);
    EXPECT_EQ(run("check"), 0) << out << err;
    EXPECT_EQ(run("build"), 0) << err;
}

TEST_F(CliCheckBuildTest, CheckRefusesABinThatBuildCannotWriteInto) {
    enabledRules(1);
    fs::create_directory(tmp / "elsewhere");
    // The link leads to an existing folder, so following it would succeed; the empty folder at the
    // end shows that nothing was written through it.
    fs::create_directory_symlink(tmp / "elsewhere", config / "bin");
    EXPECT_EQ(run("check"), 1);
    EXPECT_EQ(out, "Error! The bin folder of the configuration must be a folder inside it, not a "
                   "symbolic link. No image was written: " +
                       (config / "bin").string() + " : Is a symbolic link\n");
    // Copied because the next run overwrites out.
    const std::string message = out;
    EXPECT_EQ(run("build"), 1);
    EXPECT_EQ(err, message);
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
}

TEST_F(CliCheckBuildTest, TheDialogsChecksComeFirst) {
    enabledRules(300);
    // Now two things are wrong, 300 rules and an address part of 256; the output must be text 469
    // alone, without the message about the rules.
    writeFile(config / "ParGen.xml", "<Par_Gen><MTCPs_IP1>256</MTCPs_IP1></Par_Gen>");
    lang::StringTable english;
    english.Fill_English_Table();
    EXPECT_EQ(run("check"), 1);
    EXPECT_EQ(out, english.text(469) + "\n");
}

} // namespace
