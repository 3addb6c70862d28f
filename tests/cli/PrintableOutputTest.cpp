/*
 * Feeds control bytes to the command-line program through paths and file texts, and to the
 * escaping functions directly, and checks that they come out as visible text. The command test
 * runs each case as a process of its own and looks at both output streams; the other test compares
 * exact strings.
 */
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "util/Printable.h"

#include <gtest/gtest.h>

using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// A name that would move the terminal's cursor and ring its bell if echoed raw.
const std::string kHostile = "Plant\x1B[2J\x07\x9B\xFF";
// The doubled backslashes make this the visible text: four characters for each escaped byte.
const std::string kShown = "Plant\\x1B[2J\\x07\\x9B\\xFF";

// Every command that echoes a path or a file's text shows control characters as \xNN and
// nothing raw, keeping the rest of its words.
TEST(PrintableOutput, CommandsEscapeControlCharactersInPathsAndTexts) {
    TempDir tmp;
    // Not created here, so a command that is to read this path has to fail and name it.
    const fs::path hostile = tmp / kHostile;
    fs::create_directories(tmp / "empty");
    writeFile(tmp / (kHostile + ".lng"), "STRx\r\n");
    writeFile(tmp / "conf" / "ParGen.xml", "<Par_Gen>\x1B");
    struct Case {
        std::vector<std::string> args;
        std::string said; // on standard error
    };
    const Case cases[] = {
        {{"check", hostile.string()}, kShown},
        {{"build", hostile.string()}, kShown},
        {{"decode", hostile.string()}, kShown},
        {{"diff", hostile.string(), (tmp / "empty").string()}, kShown},
        {{"diff", (tmp / "empty").string(), (tmp / "conf").string()}, "empty is neither"},
        {{"lang-check", hostile.string()}, kShown},
        {{"lang-check", (tmp / (kHostile + ".lng")).string()}, kShown + ".lng:1: begins with"},
        {{"report", hostile.string(), (tmp / "r.html").string()}, kShown},
        {{"report", (tmp / "conf").string(), (tmp / (kHostile + ".txt")).string()}, kShown},
        {{"recover", hostile.string(), (tmp / "new").string()}, kShown},
    };
    for (const Case& c : cases) {
        // Escaped here as well, or a failing case would send the raw bytes to the tester's
        // terminal.
        SCOPED_TRACE(c.args[0] + " " + util::printable(c.args[1]));
        const auto run = runProgram(TESSARON_CLI_PATH, c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        for (const std::string* stream : {&run.out, &run.err}) {
            EXPECT_EQ(stream->find('\x1B'), std::string::npos) << *stream;
            EXPECT_EQ(stream->find('\x07'), std::string::npos) << *stream;
        }
    }
}

TEST(PrintableOutput, LinesKeepTheirBreaksAndNothingElseRaw) {
    // Valid UTF-8 letters stay as they are, but \xC2\x85 encodes the control character U+0085 and
    // is shown byte by byte.
    const std::pair<std::string, std::string> cases[] = {
        {"plain\nlines", "plain\nlines"},
        {"a\x1B\nb\tc\r", "a\\x1B\nb\\tc\\r"},
        {"\n", "\n"},
        {"caf\xC3\xA9 \xC2\x85", "caf\xC3\xA9 \\xC2\\x85"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(util::printableLines(in), out) << util::printable(in);
    }
    // The single-line form escapes the line break too. With a limit of 4, ten letters become one
    // letter and three dots, so the dots count towards the limit.
    EXPECT_EQ(util::printable("a\nb"), "a\\nb");
    EXPECT_EQ(util::printable(std::string(10, 'x'), 4), "x...");
}

} // namespace
