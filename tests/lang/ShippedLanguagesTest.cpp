// The language files that ship with the program translate every text this model shows.
#include "lang/AddedTexts.h"
#include "lang/EnglishTable.h"
#include "lang/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Goes up two folders from the fixtures: /x/tests/fixtures gives /x/languages. The macro must not
// end in a slash, since the first parent_path would then remove just that slash.
fs::path shippedDir() {
    return fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "languages";
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(ShippedLanguages, TranslateEveryShownTextKeepingBlanksAndNumbers) {
    // Marks an entry that no line of the file has set. English text could not serve as the mark,
    // because a translation may rightly equal the English.
    const std::string kUnset = "\x01";
    lang::StringTable english;
    english.Fill_English_Table();
    for (const char* name : {"Italiano", "Deutsch"}) {
        SCOPED_TRACE(name);
        const fs::path file = shippedDir() / (std::string(name) + ".lng");
        ASSERT_TRUE(fs::is_regular_file(file));
        ASSERT_TRUE(fs::is_regular_file(shippedDir() / (std::string(name) + ".bmp")));
        lang::StringTable table;
        table.Fill_English_Table();
        for (int i = 0; i < lang::String_Count; ++i) {
            table.set(i, kUnset);
        }
        ASSERT_TRUE(table.Load_Language_File(file));
        int translated = 0;
        // Both lists are needed: the built-in texts and those added to them share one index space
        // in the table.
        std::vector<lang::EnglishEntry> entries(lang::englishEntries().begin(),
                                                lang::englishEntries().end());
        entries.insert(entries.end(), lang::addedEntries().begin(), lang::addedEntries().end());
        for (const lang::EnglishEntry& e : entries) {
            const std::string& en = english.text(e.index);
            const std::string& t = table.text(e.index);
            ASSERT_NE(t, kUnset) << "entry " << e.index << " is not translated";
            // Values are put in for "%d" at run time, so a translation with more or fewer of them
            // would show a bare "%d" or lose a number.
            EXPECT_EQ(countOf(t, "%d"), countOf(en, "%d")) << "entry " << e.index;
            // the end of the language question may take a blank where the language needs one
            if (e.index != 318) {
                // Blanks at the ends matter because texts are joined to others, such as " to " in
                // entry 317.
                EXPECT_EQ(en.front() == ' ', t.front() == ' ') << "entry " << e.index;
                EXPECT_EQ(en.back() == ' ', t.back() == ' ') << "entry " << e.index;
            }
            translated += t != en ? 1 : 0;
        }
        // Single texts may equal the English, so the total catches a file that is largely an
        // untranslated copy.
        EXPECT_GT(translated, 250);
    }
}

TEST(ShippedLanguages, EnglishFileLeavesTheBuiltInTexts) {
    lang::StringTable english;
    english.Fill_English_Table();
    lang::StringTable table;
    table.Fill_English_Table();
    // Loaded over a filled table, so this shows that no line of the file changes a text; a line
    // absent from it would go unnoticed here.
    ASSERT_TRUE(table.Load_Language_File(shippedDir() / "English.lng"));
    for (int i = 0; i < lang::String_Count; ++i) {
        ASSERT_EQ(table.text(i), english.text(i)) << i;
    }
    EXPECT_TRUE(fs::is_regular_file(shippedDir() / "DefaultFlag.bmp"));
}

} // namespace
