/*
 * Saves a set of DALI tables as the two DALI documents of a temporary configuration and runs
 * tessaron-cli check on that folder. Tests start from goodTables, which passes, and spoil a value
 * or overwrite a document; runCheck then returns the exit code and both outputs for comparison
 * with texts of the English table.
 */
#include "dali/DaliChecks.h"
#include "dali/DaliDocuments.h"
#include "dali/GoodTables.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

// The DALI documents' part of tessaron-cli check.
namespace {

using Tables = dali::DaliAccessValues;
using testing_support::goodTables;

// Runs tessaron-cli check DIR; gives the exit code and both outputs.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// The outputs go to `tmp`, apart from the checked folder, so the configuration holds nothing but
// its documents.
CliRun runCheck(const std::filesystem::path& dir, const testing_support::TempDir& tmp) {
    const auto outFile = tmp / "out.txt";
    const auto errFile = tmp / "err.txt";
    const std::string command = std::string("'") + TESSARON_CLI_PATH + "' check '" + dir.string() +
                                "' >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    CliRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testing_support::readFile(outFile);
    run.err = testing_support::readFile(errFile);
    return run;
}

class CheckCommand : public ::testing::Test {
protected:
    CheckCommand() { m_english.Fill_English_Table(); }
    void save(const Tables& t) {
        // A failed ASSERT returns from save alone; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(dali::writeDaliDocuments(m_config.path() / "DALI_Access.xml",
                                             m_config.path() / "DALI2_Access.xml", t)
                        .ok());
    }
    lang::StringTable m_english;
    testing_support::TempDir m_config;
    testing_support::TempDir m_tmp;
};

TEST_F(CheckCommand, PassingDocumentsPrintNothing) {
    save(*goodTables());
    const CliRun run = runCheck(m_config.path(), m_tmp);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // A configuration without DALI documents passes too.
    testing_support::TempDir empty;
    EXPECT_EQ(runCheck(empty.path(), m_tmp).code, 0);
}

TEST_F(CheckCommand, FirstFailurePrintedAsOneLine) {
    auto t = goodTables();
    // The later rule is spoiled first, so the order of the assignments cannot explain which
    // failure is printed.
    t->rules[1].command = "256";
    t->rules[0].position = "1441"; // row 1 comes first
    save(*t);
    const CliRun run = runCheck(m_config.path(), m_tmp);
    EXPECT_EQ(run.code, 1);
    // The text carries 1440, one less than the position 1441 given to rules[0]; the command 256 of
    // rules[1] must not show up.
    EXPECT_EQ(run.out, lang::messageText(m_english, {2535, {1, 1440}}) + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckCommand, UnreadableDocumentGoesToStandardErrorWithCode2) {
    save(*goodTables());
    // Written after save, so DALI_Access.xml stays good and just this document is broken.
    testing_support::writeFile(m_config.path() / "DALI2_Access.xml", "<DALI2_Access><oops");
    const CliRun run = runCheck(m_config.path(), m_tmp);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match at the start alone, so this checks that the output begins
    // with the text.
    EXPECT_EQ(run.err.rfind(m_english.text(lang::added::kDocumentNotWellFormed), 0), 0u);
    // `<DALI2_Access>` takes 14 characters and `<oops` 5, which puts the last character at column
    // 19.
    EXPECT_NE(run.err.find("DALI2_Access.xml : line 1, column 19: "), std::string::npos);

    // A missing folder shares code 2 with an unreadable document; the message tells them apart.
    const CliRun missing = runCheck(m_config.path() / "no-such-folder", m_tmp);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find(m_english.text(lang::added::kConfigurationFolderMissing)),
              std::string::npos);
}

} // namespace
