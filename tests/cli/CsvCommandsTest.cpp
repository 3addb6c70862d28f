/*
 * Runs export and import of the command-line program on a configuration of the largest size and
 * checks the documents, the messages and the exit statuses. SetUp writes a fresh configuration for
 * each test, export turns it into CSV files, and import reads those back into it. What import did
 * is judged by comparing the two XML documents as whole byte strings, taken before and after.
 * Refusals are expected in the English table's own words, looked up here and not copied.
 */
#include "support/MaximalConfiguration.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "dali/DaliDocuments.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "platform/OwnerLock.h"

#include <gtest/gtest.h>
#include <memory>

using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

std::string english(int index) {
    lang::StringTable table;
    table.Fill_English_Table();
    return table.text(index);
}

// A configuration as large as the device takes, written by the dialog's writer: 64 devices,
// 256 rules, 250 functions and the 5 after them.
void writeMaximal(const fs::path& dir) {
    const testing_support::MaximalConfiguration maximal;
    auto v = std::make_unique<dali::DaliAccessValues>();
    v->devices = maximal.devices;
    // The first functions fill the fixed array and the rest are appended in order: with 250
    // places, function 249 is the array's last and function 250 becomes moreFunctions[0].
    for (std::size_t i = 0; i < maximal.functions.size(); ++i) {
        if (i < v->functions.size()) {
            v->functions[i] = maximal.functions[i];
        } else {
            v->moreFunctions.push_back(maximal.functions[i]);
        }
    }
    std::copy(maximal.rules.begin(), maximal.rules.end(), v->rules.begin());
    // An ASSERT leaves just this helper, but a fatal failure during SetUp also keeps the test body
    // from running, so no test goes on with missing documents.
    ASSERT_TRUE(
        dali::writeDaliDocuments(dir / "DALI_Access.xml", dir / "DALI2_Access.xml", *v).ok());
}

std::vector<std::string> documents(const fs::path& dir) {
    return {readFile(dir / "DALI_Access.xml"), readFile(dir / "DALI2_Access.xml")};
}

class CsvCommands : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(config);
        writeMaximal(config);
    }
    // temp comes first because config and out are built from it in their initializers, and members
    // are initialized in the order of declaration.
    TempDir temp;
    fs::path config = temp / "Plant";
    fs::path out = temp / "csv";
};

TEST_F(CsvCommands, ExportThenImportLeavesTheDocumentsByteForByte) {
    const auto before = documents(config);
    // Import is told neither the language nor the separator, so it has to cope with both from the
    // files alone. The second round exports what the first one imported, into the same folder, and
    // is held to the same starting bytes.
    for (const auto& [language, separator] : {std::pair{"English", ";"}, {"Italiano", ","}}) {
        const auto exported =
            runProgram(TESSARON_CLI_PATH, {"export", "--language", language, "--separator",
                                           separator, config.string(), out.string()});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string rules = readFile(out / "rules.csv");
        EXPECT_EQ(rules.substr(0, 3), "\xEF\xBB\xBF");
        const auto imported = runProgram(
            TESSARON_CLI_PATH, {"import", config.string(), (out / "rules.csv").string(),
                                (out / "functions.csv").string(), (out / "devices.csv").string()});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(documents(config), before) << language;
    }
}

TEST_F(CsvCommands, ARefusedImportNamesLineAndColumnAndWritesNothing) {
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"export", config.string(), out.string()}).status, 0);
    std::string rules = readFile(out / "rules.csv");
    // Rule 2 (line 3) gets a Ch. Number (column 5) past 63.
    std::size_t at = rules.find('\n', rules.find('\n') + 1) + 1;
    for (int field = 1; field < 5; ++field) {
        at = rules.find(';', at) + 1;
    }
    rules.replace(at, rules.find(';', at) - at, "64");
    writeFile(out / "rules.csv", rules);
    const auto before = documents(config);
    const auto run =
        runProgram(TESSARON_CLI_PATH, {"import", config.string(), (out / "rules.csv").string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(
        run.err.find("rules.csv, line 3, column 5: " + lang::formatMessage(english(2531), {2})),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(english(lang::added::kCsvNothingWritten)), std::string::npos);
    EXPECT_EQ(documents(config), before);
}

TEST_F(CsvCommands, AFileThatCannotBeReadExitsTwo) {
    const auto before = documents(config);
    const auto run =
        runProgram(TESSARON_CLI_PATH, {"import", config.string(), (temp / "missing.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("missing.csv"), std::string::npos) << run.err;
    EXPECT_EQ(documents(config), before);
}

TEST_F(CsvCommands, ImportWaitsForNoOtherWriterOfTheFolder) {
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"export", config.string(), out.string()}).status, 0);
    // This process holds the folder, as the configurator or another import would.
    platform::LockAttempt held = platform::lockConfiguration(config, platform::LockMode::Exclusive);
    ASSERT_FALSE(held.refusal);
    const auto before = documents(config);
    writeFile(out / "devices.csv", "Enable;Min-Max Value;Recall Level\nY;Y;None\n");
    const auto refused =
        runProgram(TESSARON_CLI_PATH, {"import", config.string(), (out / "devices.csv").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(english(lang::added::kConfigurationInUse)), std::string::npos)
        << refused.err;
    EXPECT_EQ(documents(config), before);

    held.lock.release();
    // The same command on the same file now goes through, so the refusal above came from the lock
    // and not from the file. The documents must change, or the earlier comparison would have
    // proved nothing.
    const auto taken =
        runProgram(TESSARON_CLI_PATH, {"import", config.string(), (out / "devices.csv").string()});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(documents(config), before);
}

TEST_F(CsvCommands, MistakesOnTheCommandLineExitTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", config.string()},
          {"export", "--separator", "|", config.string(), out.string()},
          {"export", "--language", "Klingon", config.string(), out.string()},
          {"import", config.string()},
          {"export", (temp / "none").string(), out.string()}}) {
        const auto run = runProgram(TESSARON_CLI_PATH, args);
        EXPECT_EQ(run.status, 2) << args[1];
        // No earlier step made the out folder, so a devices.csv there could come just from one of
        // these refused runs.
        EXPECT_FALSE(fs::exists(out / "devices.csv"));
    }
}

} // namespace
