/*
 * Checks how a StringTable is filled with English and then overlaid by a language file. Most tests
 * write bytes to a file in a temporary folder, load it over the English table and look at single
 * entries. Because loading changes just the entries whose lines are accepted, an ignored line
 * shows as English text that is still there. The remaining tests cover the encodings, files that
 * cannot be read, the generated English template and the filling of placeholders.
 */
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using lang::StringTable;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class LanguageFileTest : public ::testing::Test {
protected:
    // Gives each test a full English table to start from, so an entry the file leaves alone can be
    // recognised.
    void SetUp() override { table.Fill_English_Table(); }

    void load(const std::string& bytes) {
        const auto file = dir / "Test.lng";
        writeFile(file, bytes);
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on
        // with the table as it is.
        ASSERT_TRUE(table.Load_Language_File(file));
    }

    TempDir dir;
    StringTable table;
};

// The highest index is 2799. Entries without a text hold one blank rather than an empty string, as
// 1599 and 2799 show.
TEST(EnglishTable, HasEveryEntryWithBlanksWhereNoTextIsGiven) {
    StringTable table;
    table.Fill_English_Table();
    ASSERT_EQ(table.size(), 2800);
    EXPECT_EQ(table[9], "None Configuration Opened ");
    EXPECT_EQ(table[11], "Opened Configuration of the Converter : ");
    EXPECT_EQ(table[463], " DALI ");
    EXPECT_EQ(table[317], " to ");
    EXPECT_EQ(table[1599], " ");
    EXPECT_EQ(table[2799], " ");
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_FALSE(table[i].empty()) << "entry " << i;
    }
}

// One line of a language file and the entry to look at afterwards, which need not be the entry the
// line seems to name.
struct LineCase {
    const char* line;
    int index;
    const char* expected; // nullptr: the entry keeps its English text
};

class LanguageLineTest : public LanguageFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LanguageLineTest, AppliesTheLineAsTheLoaderRulesSay) {
    const LineCase& c = GetParam();
    // An untouched table to compare with when the line is expected to have no effect.
    StringTable english;
    english.Fill_English_Table();
    load(std::string(c.line) + "\r\n");
    if (c.expected == nullptr) {
        EXPECT_EQ(table[c.index], english[c.index]);
    } else {
        EXPECT_EQ(table[c.index], c.expected);
    }
}

// With "STR12=Hello" the dropped character is the 2, which leaves STR1, so entry 1 changes and 12
// does not. Blanks around a text are trimmed unless it stands between pilcrow signs (C2 B6), and
// "/#/" begins a remark. A text made up of a remark alone empties the entry, while nothing at all
// after "=" leaves it as it was. Indexes outside 0 to 2799, lower-case "str" and other characters
// before STR make the line count for nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageLineTest,
    ::testing::Values(LineCase{"STR12 = Hello", 12, "Hello"},
                      // the character before "=" is dropped whatever it is: here the digit 2
                      LineCase{"STR12=Hello", 1, "Hello"}, LineCase{"STR12=Hello", 12, nullptr},
                      LineCase{"STR12  =  Hello", 12, "Hello"}, LineCase{"STR2799 = x", 2799, "x"},
                      LineCase{"STR2800 = x", 2799, nullptr}, LineCase{"STR-1 = x", 0, nullptr},
                      LineCase{"STR11 = \xC2\xB6Opened Configuration of the Converter : \xC2\xB6",
                               11, "Opened Configuration of the Converter : "},
                      LineCase{"STR11 = Opened Configuration of the Converter : ", 11,
                               "Opened Configuration of the Converter :"},
                      LineCase{"STR20 = Set Communication /#/ main window step 2", 20,
                               "Set Communication"},
                      LineCase{"STR20 = A\xC2\xB6"
                               "B",
                               20, "A"},
                      LineCase{"STR5 = /#/ spare", 5, ""}, LineCase{"STR5 =", 5, nullptr},
                      LineCase{"   STR13 = Opzioni  ", 13, "Opzioni"},
                      LineCase{"str13 = x", 13, nullptr}, LineCase{"STR13 x", 13, nullptr},
                      LineCase{"STRab = x", 0, nullptr}, LineCase{"XSTR13 = x", 13, nullptr},
                      LineCase{"STR = x", 0, nullptr},
                      LineCase{"STR317 = \xC2\xB6 a \xC2\xB6 /#/ blanks kept", 317, " a "}));

TEST_F(LanguageFileTest, LaterLineWinsAndLineEndingsOfEveryKindSplit) {
    // Covers a lone CR, a lone LF and the pair, plus a last line with no ending. Entry 20 is set
    // twice, and "Third" replaces "First".
    load("STR20 = First\rSTR21 = Second\nSTR20 = Third\r\nSTR22 = Fourth");
    EXPECT_EQ(table[20], "Third");
    EXPECT_EQ(table[21], "Second");
    EXPECT_EQ(table[22], "Fourth");
}

TEST_F(LanguageFileTest, ReadsEachEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // Puts the byte order mark first and then splits each 16-bit unit: U+20AC becomes 20 AC in big
    // endian and AC 20 in little endian.
    auto utf16 = [](const std::u16string& s, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : s) {
            const char hi = static_cast<char>(c >> 8);
            const char lo = static_cast<char>(c & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    // The literals are split before "e" and "b" because those are hex digits and would otherwise
    // be read as part of the escape. In the windows-1252 case FC and DF do not form valid UTF-8,
    // and 80 is the euro sign in that code page.
    const Case cases[] = {
        {"utf-8 with mark",
         "\xEF\xBB\xBFSTR13 = Gr\xC3\xBC\xC3\x9F"
         "e",
         "Grüße"},
        {"utf-8 without mark",
         "STR13 = \xC3\x9C"
         "bersicht",
         "Übersicht"},
        {"windows-1252",
         "STR13 = Gr\xFC\xDF"
         "e \x80",
         "Grüße €"},
        {"utf-16 le", utf16(u"STR13 = Zoë \u20AC", false), "Zoë €"},
        {"utf-16 be", utf16(u"STR13 = Zoë \u20AC", true), "Zoë €"},
    };
    for (const Case& c : cases) {
        // Clears the result of the previous case; three of them touch the same entry with similar
        // texts, so a load without effect could otherwise pass.
        table.Fill_English_Table();
        load(c.bytes);
        EXPECT_EQ(table[13], c.expected) << c.name;
    }
}

TEST_F(LanguageFileTest, UnreadableFileLeavesTheTableAsItWas) {
    EXPECT_FALSE(table.Load_Language_File(dir / "missing.lng"));
    EXPECT_EQ(table[20], "Set Communication");
    // Neither a FIFO nor a link to a device is read: loading returns at once.
    ASSERT_EQ(::mkfifo((dir / "fifo.lng").c_str(), 0600), 0);
    // Reading this device would never reach an end, and opening a FIFO that has no writer would
    // block.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.lng");
    EXPECT_FALSE(table.Load_Language_File(dir / "fifo.lng"));
    EXPECT_FALSE(table.Load_Language_File(dir / "zero.lng"));
    EXPECT_EQ(table[20], "Set Communication");
}

TEST(EnglishTemplate, LoadingItChangesNothing) {
    TempDir dir;
    const std::string text = lang::englishTemplate();
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the UTF-8 mark.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    writeFile(dir / "English.lng", text);
    StringTable english;
    english.Fill_English_Table();
    StringTable loaded;
    loaded.Fill_English_Table();
    for (int i = 0; i < loaded.size(); ++i) {
        loaded.set(i, "x"); // so that every entry must come from the file
    }
    ASSERT_TRUE(loaded.Load_Language_File(dir / "English.lng"));
    // Compares the whole table, so the template also has to bring back texts that are a single
    // blank or end in one, which plain trimming would lose.
    for (int i = 0; i < english.size(); ++i) {
        ASSERT_EQ(loaded[i], english[i]) << "entry " << i;
    }
}

// Values left over are ignored, and a placeholder without a value stays in the text.
TEST(FormatMessage, ReplacesEachPlaceholderInOrder) {
    EXPECT_EQ(lang::formatMessage("Row %d column %d", {3, 12}), "Row 3 column 12");
    EXPECT_EQ(lang::formatMessage("No value", {1}), "No value");
    EXPECT_EQ(lang::formatMessage("%d and %d", {7}), "7 and %d");
}

} // namespace
