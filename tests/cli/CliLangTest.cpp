/*
 * Runs the built command-line program through a shell and holds its lang-template and lang-check
 * commands to exact output, exit codes and standard error. run() captures standard output and the
 * exit code, while the tests redirect standard error themselves, to a file or away. The main test
 * writes a language file for each row of a table, runs lang-check on it, then loads both that file
 * and the printed table with lang::StringTable and expects equal entries. The check thus ties the
 * program to the library's own loader, and the literal texts in the rows tie the loader to known
 * results.
 */
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

// The command goes to a shell, so redirections such as 2>/dev/null work and paths need quoting.
// Standard error is not captured here.
std::string run(const std::string& command, int& exitCode) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n = 0;
    // Reading goes on until fread returns 0, at end of output. The pipe has to be drained before
    // pclose, or a child with more output than the pipe holds would block while the parent waits
    // for it.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        out.append(buf.data(), n);
    }
    // pclose waits for the child and returns a wait status, not the exit code; WEXITSTATUS takes
    // the code out of it.
    exitCode = WEXITSTATUS(pclose(pipe));
    return out;
}

// Single quotes keep blanks and shell characters in the path literal. This holds for a path that
// has no single quote of its own.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

TEST(CliLangTemplate, PrintsTheWholeEnglishTable) {
    int code = -1;
    const std::string out = run(std::string(TESSARON_CLI_PATH) + " lang-template", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, lang::englishTemplate());
    // The marker stands on both sides because the text ends with a blank, which would otherwise be
    // lost to the eye and to the loader. In the literal, C2 B6 is U+00B6 in UTF-8.
    EXPECT_NE(out.find("STR9 = \xC2\xB6None Configuration Opened \xC2\xB6\r\n"), std::string::npos);
    EXPECT_NE(out.find("STR2799 = \xC2\xB6 \xC2\xB6\r\n"), std::string::npos);
}

TEST(CliLangTemplate, UnknownCommandsShowUsage) {
    int code = -1;
    run(std::string(TESSARON_CLI_PATH) + " frobnicate 2>/dev/null", code);
    EXPECT_EQ(code, 2);
}

std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        if (c == '\x01') { // stands for U+00E4 (a with diaeresis) in the cases below
            // The length 2 is given because a string built from a plain literal would stop at the
            // zero byte, which comes first in the big-endian form.
            out += bigEndian ? std::string("\x00\xE4", 2) : std::string("\xE4\x00", 2);
        } else if (c == '\x02') { // stands for the marker U+00B6
            out += bigEndian ? std::string("\x00\xB6", 2) : std::string("\xB6\x00", 2);
        } else {
            out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
    }
    return out;
}

// The entries name just the indexes worth pinning. Each line of problems starts at the colon after
// the file name and ends with a newline, which the loop that builds the expected text depends on.
struct LangCase {
    const char* name;
    std::string file;
    int exitCode;
    std::vector<std::pair<int, std::string>> entries; // as the program will show them
    std::string problems;                             // standard error, FILE: left out
};

TEST(CliLangCheck, ShowsTheTableTheProgramLoadsAndWhatToFix) {
    const std::string P = "\xC2\xB6"; // the edge marker in UTF-8
    // Some rows show rules of the loader: "STR5 =" leaves the English "Step 5" in place, "STR6 =
    // /#/ spare" gives an empty text, and of two lines for STR0 the later wins. "STR12=Hello"
    // loses the 2 before the equals sign and so sets entry 1, while entry 12 stays English.
    // Literals such as "D\xE9" "but" are split because the b would otherwise be read as another
    // hex digit of the escape.
    const std::vector<LangCase> cases = {
        {"utf8 with byte-order mark, markers keep edge blanks, comments dropped",
         "\xEF\xBB\xBF/#/ header\r\nSTR9 = " + P + "Nessuna configurazione aperta " + P +
             "\r\nSTR20 = Comunicazione /#/ passo 2\r\nSTR317 = " + P + " a " + P + "\r\n",
         0,
         {{9, "Nessuna configurazione aperta "}, {20, "Comunicazione"}, {317, " a "}, {0, "Begin"}},
         ""},
        {"utf16 little-endian, CR line ends",
         utf16("STR21 = DALI-Zugriff \x01\rSTR9 = \x02Keine ge\x01ndert \x02\r", false),
         0,
         {{21, "DALI-Zugriff \xC3\xA4"}, {9, "Keine ge\xC3\xA4ndert "}},
         ""},
        {"utf16 big-endian, LF line ends",
         utf16("STR0 = Anfang\nSTR1 = Schritt 1\n", true),
         0,
         {{0, "Anfang"}, {1, "Schritt 1"}},
         ""},
        {"no byte-order mark, not UTF-8: Windows-1252",
         "STR0 = D\xE9"
         "but\nSTR21 = Acc\xE8s DALI\n",
         0,
         {{0, "D\xC3\xA9"
              "but"},
          {21, "Acc\xC3\xA8s DALI"}},
         ""},
        {"no byte-order mark, UTF-8",
         "STR0 = D\xC3\xA9"
         "but\n",
         0,
         {{0, "D\xC3\xA9"
              "but"}},
         ""},
        {"free text, empty texts and a later line for the same entry",
         "Translated by someone\n\nSTR5 =\nSTR6 = /#/ spare\nSTR0 = A\nSTR0 = B\n",
         0,
         {{5, "Step 5"}, {6, ""}, {0, "B"}},
         ""},
        {"lines that are not entries and indexes outside the table",
         "STR12 Hello\nSTRx = y\nSTR = y\nSTR2800 = x\nSTR-1 = x\nSTR2799 = last\nSTR12=Hello\n",
         1,
         {{12, "Information"}, {1, "Hello"}, {2799, "last"}},
         ":1: begins with \"STR\" but is not an entry (STR<index> = text)\n"
         ":2: begins with \"STR\" but is not an entry (STR<index> = text)\n"
         ":3: begins with \"STR\" but is not an entry (STR<index> = text)\n"
         ":4: index 2800 is outside 0 to 2799; the line is ignored\n"
         ":5: index -1 is outside 0 to 2799; the line is ignored\n"
         ":7: the character before \"=\" is not a blank: the loader drops it, so this line names "
         "entry 1\n"},
        {"%d counts and edge blanks that differ from English",
         "STR2531 = Riga %d: canale tra 0 e 63\n"
         "STR2532 = Riga: istanza tra 0 e 255\n"
         "STR9 = Nessuna configurazione aperta \n"
         "STR0 = " +
             P + " Inizio" + P +
             "\n"
             "STR318 = " +
             P + " umstellen?" + P +
             "\n"
             "STR99 = free\n",
         1,
         {{2532, "Riga: istanza tra 0 e 255"},
          {9, "Nessuna configurazione aperta"},
          {0, " Inizio"},
          {318, " umstellen?"},
          {99, "free"}},
         ":2: entry 2532: 0 \"%d\" where English has 1\n"
         ":3: entry 9: English ends with a blank, this text does not (write it between " +
             P +
             " marks)\n"
             ":4: entry 0: this text begins with a blank, English does not\n"},
    };
    TempDir dir;
    lang::StringTable english;
    english.Fill_English_Table();
    for (const LangCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "Lingua.lng";
        testing_support::writeFile(file, c.file);
        const auto err = dir / "stderr.txt";
        int code = -1;
        const std::string out = run(std::string(TESSARON_CLI_PATH) + " lang-check " + quoted(file) +
                                        " 2>" + quoted(err),
                                    code);
        EXPECT_EQ(code, c.exitCode);
        std::string expectedErr;
        // Puts the file's path before each problem line. An empty problems string skips the loop,
        // so standard error must then be empty too.
        for (std::size_t at = 0; at < c.problems.size();) {
            const std::size_t end = c.problems.find('\n', at);
            expectedErr += file.string() + c.problems.substr(at, end + 1 - at);
            at = end + 1;
        }
        EXPECT_EQ(testing_support::readFile(err), expectedErr);
        // Standard output is the complete table in the template's form: it reads back as the
        // table the program shows.
        ASSERT_EQ(out.rfind("\xEF\xBB\xBFSTR0 = ", 0), 0u);
        const auto shown = dir / "Shown.lng";
        testing_support::writeFile(shown, out);
        // Both tables start from English because a language file replaces just the entries it
        // gives; without the fill, the entries it leaves out would have no English text to
        // compare.
        lang::StringTable table;
        table.Fill_English_Table();
        ASSERT_TRUE(table.Load_Language_File(shown));
        lang::StringTable direct;
        direct.Fill_English_Table();
        ASSERT_TRUE(direct.Load_Language_File(file));
        for (int i = 0; i < lang::String_Count; ++i) {
            ASSERT_EQ(table.text(i), direct.text(i)) << "entry " << i;
        }
        // The loop before this compares two results of the same loader, so a mistake in the loader
        // could pass there. These literal texts would catch it.
        for (const auto& [index, text] : c.entries) {
            EXPECT_EQ(table.text(index), text) << "entry " << index;
        }
        EXPECT_NE(out.find("STR2799 = "), std::string::npos);
    }
}

TEST(CliLangCheck, AFileThatCannotBeReadExitsWith2) {
    TempDir dir;
    // One path does not exist, the other exists but is a folder, so opening and reading can fail
    // at different points.
    for (const auto& path : {dir / "Missing.lng", dir.path()}) {
        SCOPED_TRACE(path.string());
        const auto err = dir / "stderr.txt";
        int code = -1;
        const std::string out = run(std::string(TESSARON_CLI_PATH) + " lang-check " + quoted(path) +
                                        " 2>" + quoted(err),
                                    code);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
        const std::string message = testing_support::readFile(err);
        // rfind from position 0 tests for a prefix. The reason after the prefix is left open.
        EXPECT_EQ(message.rfind(path.string() + ": cannot be read: ", 0), 0u) << message;
    }
}

TEST(CliLangCheck, ShippedLanguagesHaveNothingToFix) {
    for (const char* name : {"Italiano", "Deutsch", "English"}) {
        SCOPED_TRACE(name);
        // Goes up two folders from the fixtures: /r/tests/fixtures would give /r/languages. A
        // trailing slash in the define would use up one of the two steps.
        const auto file = std::filesystem::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() /
                          "languages" / (std::string(name) + ".lng");
        int code = -1;
        // Only standard output is thrown away, so the problems found in a shipped file still
        // appear in the test log.
        run(std::string(TESSARON_CLI_PATH) + " lang-check " + quoted(file) + " >/dev/null", code);
        EXPECT_EQ(code, 0);
    }
}

} // namespace
