/*
 * Runs the built command-line program as a child process and compares its exit status, standard
 * output and standard error with fixed texts. runProgram returns the three together, so a test can
 * also require that the stream it expects nothing on stays empty. The full usage is compared piece
 * by piece through one helper, mistakes through a table of argument lists, and the help of single
 * commands in a loop. The other tests cover the version, the "--" that ends the options and an
 * output that is closed.
 */
#include "support/RunProgram.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::runProgram;

// The usage, as both --help and a mistake show it, names every command with its exit statuses.
const char* const kCommandLines[] = {
    "  lang-template        print the built-in English table as a language file\n"
    "                       exit 0; 1 when the output cannot be written\n",
    "  lang-check FILE      print the table a language file gives and what to fix in it\n"
    "                       exit 0 nothing to fix, 1 something to fix, 2 the file cannot be "
    "read\n",
    "  check CONFIG_DIR     check a configuration's documents as the dialogs do on OK\n"
    "                       exit 0 all pass, 1 a check fails, 2 a document or the folder "
    "cannot be read\n",
    "  build CONFIG_DIR     build the configuration images into CONFIG_DIR/bin\n"
    "                       exit 0 written, 1 refused or not written\n",
    "  decode FILE          show what a bank file holds\n"
    "                       exit 0 shown, 1 not read or not a bank file\n",
    "  fetch ADDRESS BIN_DIR [--port N]\n"
    "                       read the configuration images back from a gateway\n"
    "                       exit 0 written, 1 the device failed or did not answer, 2 usage or "
    "BIN_DIR unusable\n",
    "  diff A B             compare what two configurations, bin folders or bank files hold\n"
    "                       exit 0 the same, 1 different, 2 unreadable or not comparable\n",
    "  recover BIN_DIR CONFIG_DIR [--force]\n"
    "                       write the documents that build the images in BIN_DIR\n"
    "                       exit 0 recovered, 1 refused, 2 unreadable input or unusable "
    "CONFIG_DIR\n",
    "  report [--language NAME] CONFIG_DIR OUT.html|OUT.pdf\n"
    "                       the as-built report of a configuration\n"
    "                       exit 0 written and it passes, 1 written and it does not pass, 2 "
    "nothing written\n",
    "  update CONFIG_DIR [ADDRESS] [--option ...] [--no-read-back]\n"
    "                       write a configuration into its gateway\n"
    "                       exit 0 done, 1 the device refused, failed or did not answer, 2 "
    "nothing sent\n",
    "  fleet FLEET.csv [--parallel N] [--report FILE.csv]\n"
    "                       update the gateways a fleet file lists\n"
    "                       exit 0 all updated, 1 not all updated, 2 nothing sent\n",
    "  export [--language NAME] [--separator ;|,] CONFIG_DIR OUT_DIR\n",
    "  import CONFIG_DIR FILE.csv...\n",
};

// Each entry is searched for by itself, so the order of the commands is left open, while spacing,
// line breaks and exit statuses inside an entry must match to the byte.
void expectFullUsage(const std::string& text) {
    EXPECT_NE(text.find("Usage: tessaron-cli COMMAND [ARGUMENTS]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--help | -h | help"), std::string::npos);
    EXPECT_NE(text.find("--version"), std::string::npos);
    for (const char* line : kCommandLines) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(CliCommandLine, HelpGoesToStandardOutputAndSucceeds) {
    for (const char* form : {"--help", "-h", "help"}) {
        SCOPED_TRACE(form);
        const auto run = runProgram(TESSARON_CLI_PATH, {form});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        expectFullUsage(run.out);
    }
}

TEST(CliCommandLine, VersionNamesTheProgram) {
    const auto run = runProgram(TESSARON_CLI_PATH, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "tessaron-cli 1.400\n");
    EXPECT_EQ(run.err, "");
}

// firstLine includes its line break, so its size is also the offset at which the second line
// begins.
struct MistakeCase {
    std::vector<std::string> args;
    std::string firstLine; // on standard error: the reason
};

TEST(CliCommandLine, AMistakeSaysWhichAndWhereToReadMoreAndExits2) {
    // "--helpme" and "Check" show that a name must match whole and in its case. A control
    // character comes back as text: byte 0x1B is expected as the four characters \x1B, byte 0x07
    // as \x07.
    const std::vector<MistakeCase> cases = {
        {{}, "tessaron-cli: no command given\n"},
        {{"frobnicate"}, "tessaron-cli: unknown command 'frobnicate'\n"},
        {{"--helpme"}, "tessaron-cli: unknown command '--helpme'\n"},
        {{"Check", "x"}, "tessaron-cli: unknown command 'Check'\n"},
        {{"check"}, "tessaron-cli: check: missing argument CONFIG_DIR\n"},
        {{"lang-check"}, "tessaron-cli: lang-check: missing argument FILE\n"},
        {{"decode"}, "tessaron-cli: decode: missing argument FILE\n"},
        {{"build", "a", "b"}, "tessaron-cli: build: unexpected argument 'b'\n"},
        {{"lang-template", "extra"}, "tessaron-cli: lang-template: unexpected argument 'extra'\n"},
        {{"diff", "a"}, "tessaron-cli: diff: missing argument B\n"},
        {{"diff", "a", "b", "c"}, "tessaron-cli: diff: unexpected argument 'c'\n"},
        // after "--" an argument is one, whatever it looks like
        {{"check", "--", "a", "--help"}, "tessaron-cli: check: unexpected argument '--help'\n"},
        // what is shown back cannot break the line or move the cursor
        {{"no\ncommand\x1b[2J"}, "tessaron-cli: unknown command 'no\\ncommand\\x1B[2J'\n"},
        {{"build", "a", "b\a"}, "tessaron-cli: build: unexpected argument 'b\\x07'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const auto run = runProgram(TESSARON_CLI_PATH, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Stops the test on a mismatch: with an error text shorter than firstLine, the substr
        // below would start past its end and throw.
        ASSERT_EQ(run.err.substr(0, c.firstLine.size()), c.firstLine);
        // One more line, not the whole usage: the command's form, or where the commands are.
        const std::string rest = run.err.substr(c.firstLine.size());
        // Without a known command there is no form to show, so the second line points to the
        // general help. The case with no arguments has to leave here, since args[0] is read below.
        if (c.firstLine.find("unknown") != std::string::npos || c.args.empty()) {
            EXPECT_EQ(rest, "See tessaron-cli --help for the commands.\n");
            continue;
        }
        const std::string tail = " (see tessaron-cli " + c.args[0] + " --help)\n";
        // rfind from position 0 matches at the start or not at all, which makes it a prefix test.
        // For "diff a" the line must begin "Usage: tessaron-cli diff" and end "(see tessaron-cli
        // diff --help)".
        EXPECT_EQ(rest.rfind("Usage: tessaron-cli " + c.args[0], 0), 0u) << rest;
        // The sizes are unsigned, so a rest shorter than the tail would wrap around in the
        // subtraction below.
        ASSERT_GE(rest.size(), tail.size());
        EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
    }
}

TEST(CliCommandLine, EachCommandGivesItsOwnUsageOnHelp) {
    // Every command, also those that read their own options, and wherever --help stands
    // before a "--".
    const std::vector<std::string> commands = {
        "lang-template", "lang-check", "check",  "build",  "decode", "fetch", "diff",
        "recover",       "report",     "export", "import", "update", "fleet"};
    for (const std::string& command : commands) {
        // The first list names its type because the loop deduces its element type from it; bare
        // braces alone give nothing to deduce. In the third form --help follows an operand and
        // must still win over running the command.
        for (const std::vector<std::string>& args : {std::vector<std::string>{command, "--help"},
                                                     {command, "-h"},
                                                     {command, "some/folder", "--help"}}) {
            SCOPED_TRACE(args.back() + " " + command);
            const auto run = runProgram(TESSARON_CLI_PATH, args);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out.rfind("Usage: tessaron-cli " + command, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("\n  exit 0"), std::string::npos) << run.out;
            // Exactly three lines, so the table of all commands in place of one command's help
            // would fail here.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
        }
    }
}

TEST(CliCommandLine, AfterTwoDashesAnArgumentIsNeverAnOption) {
    // A fixed form: the folder is taken.
    auto run = runProgram(TESSARON_CLI_PATH, {"check", "--", TESSARON_EXAMPLES_DIR "/Plant1"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A command that reads its own options: "-x.csv" is a file of that name, and the fleet
    // file's name is said once.
    run = runProgram(TESSARON_CLI_PATH, {"fleet", "--", "-x.csv"});
    EXPECT_EQ(run.status, 2);
    // The name is expected back with "./" before its dash, while nosuch.csv below is shown as it
    // was given.
    EXPECT_EQ(run.err.rfind("./-x.csv: the file cannot be read: ", 0), 0u) << run.err;
    run = runProgram(TESSARON_CLI_PATH, {"fleet", "nosuch.csv"});
    EXPECT_EQ(run.err.rfind("nosuch.csv: the file cannot be read: No such file or directory\n", 0),
              0u)
        << run.err;
}

// The shell's >&- closes the standard output for the program it starts. The program is the shell's
// last command, so its exit status becomes the shell's, and that is the status checked here.
TEST(CliCommandLine, HelpToAClosedOutputFails) {
    // --help is output like any other: a closed standard output is reported, not ignored
    const auto run = runProgram("/bin/sh", {"-c", std::string(TESSARON_CLI_PATH) + " --help >&-"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The standard output could not be written"), std::string::npos)
        << run.err;
}

} // namespace
