/*
 * Runs the command-line program through the shell with its standard output sent to a full device,
 * a closed descriptor or /dev/null, and checks the exit status together with the text left on
 * standard error. run() appends the redirection to the command and reads that text back into err,
 * so err belongs to the latest run. The first test builds the example configuration before its
 * table of cases, since decode reads the bank.bin that build writes.
 */
#include "support/ExamplePlant.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <sys/wait.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Every command's output must reach its destination, or the command fails and says why.
class CliOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/dev/full")) {
            GTEST_SKIP() << "no /dev/full here";
        }
        testing_support::copyExamplePlant(config);
    }
    // Runs tessaron-cli with `arguments` and its standard output sent to `redirect`.
    int run(const std::string& arguments, const std::string& redirect) {
        const std::string command = std::string("'") + TESSARON_CLI_PATH + "' " + arguments + " " +
                                    redirect + " 2>'" + (tmp / "err").string() + "'";
        const int status = std::system(command.c_str());
        err = readFile(tmp / "err");
        // -1 stands for a shell that did not exit by itself, such as one ended by a signal; no
        // status expected in these tests equals it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string quoted(const fs::path& p) const { return "'" + p.string() + "'"; }

    testing_support::TempDir tmp;
    fs::path config = tmp / "Plant1";
    std::string err;
};

TEST_F(CliOutputTest, OutputToAFullDeviceOrAClosedStreamFailsWithItsReason) {
    ASSERT_EQ(run("build " + quoted(config), ""), 0) << err;
    // 256 is one above the largest value an address part can hold, so check has a problem to print
    // and diff has a difference to show.
    writeFile(tmp / "Failing" / "ParGen.xml", "<Par_Gen><MTCPs_IP1>256</MTCPs_IP1></Par_Gen>");
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"lang-template", 1},
        {"lang-check " + quoted(fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() /
                                "languages" / "Deutsch.lng"),
         1},
        {"decode " + quoted(config / "bin" / "bank.bin"), 1},
        {"check " + quoted(tmp / "Failing"), 2},
        // a diff that could not say what differs has not answered: 2, not 1 ("different")
        {"diff " + quoted(config) + " " + quoted(tmp / "Failing"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(c.arguments, ">/dev/full"), c.status);
        EXPECT_EQ(err, "Error! The standard output could not be written : No space left on "
                       "device\n");
        EXPECT_EQ(run(c.arguments, ">&-"), c.status);
        EXPECT_EQ(err, "Error! The standard output could not be written : Bad file descriptor\n");
        // With an output that works, check and diff end with 1 because they found something, and
        // the other commands end with 0.
        EXPECT_EQ(run(c.arguments, ">/dev/null"), c.status == 2 ? 1 : 0) << err;
    }
}

TEST_F(CliOutputTest, ACommandWithNothingToPrintNeedsNoStandardOutput) {
    // and no file it writes takes the place of the closed stream
    ASSERT_EQ(run("build " + quoted(config), ">&-"), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(fs::file_size(config / "bin" / "bank.bin"), 10496u);
    EXPECT_EQ(run("check " + quoted(config), ">/dev/full"), 0) << err;
}

} // namespace
