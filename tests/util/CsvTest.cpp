#include "util/Csv.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::vector<std::string>>;

Fields fieldsOf(const util::csv::Parsed& parsed) {
    Fields out;
    for (const auto& r : parsed.records) {
        out.push_back(r.fields);
    }
    return out;
}

std::vector<int> linesOf(const util::csv::Parsed& parsed) {
    std::vector<int> out;
    for (const auto& r : parsed.records) {
        out.push_back(r.line);
    }
    return out;
}

TEST(Csv, RecordsFieldsAndTheLinesTheyStartOn) {
    struct Case {
        const char* name;
        std::string text;
        char separator;
        bool skipBlank;
        Fields fields;
        std::vector<int> lines;
        int unclosedLine;
    };
    const Case cases[] = {
        {"CR LF", "a;b\r\nc;d", ';', true, {{"a", "b"}, {"c", "d"}}, {1, 2}, 0},
        {"lone CR", "a\rb\r", ';', true, {{"a"}, {"b"}}, {1, 2}, 0},
        {"quoted separator, quote and line break",
         "\"x;y\"\";\r\n2\";z\nnext",
         ';',
         true,
         {{"x;y\";\r\n2", "z"}, {"next"}},
         {1, 3},
         0},
        {"blank and separator-only lines skipped",
         "a\n\n  \n;;\n\"\";\nb\n",
         ';',
         true,
         {{"a"}, {"b"}},
         {1, 6},
         0},
        {"blank lines kept for a paste",
         "a\t\n\t\nb\n",
         '\t',
         false,
         {{"a", ""}, {"", ""}, {"b"}},
         {1, 2, 3},
         0},
        {"blanks around a quoted field", "  \"a b\";c", ';', true, {{"a b", "c"}}, {1}, 0},
        {"a quote that never closes", "a\n\"b\nc", ';', true, {{"a"}}, {1}, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = util::csv::parse(c.text, c.separator, c.skipBlank);
        EXPECT_EQ(fieldsOf(parsed), c.fields) << c.name;
        EXPECT_EQ(linesOf(parsed), c.lines) << c.name;
        EXPECT_EQ(parsed.unclosedLine, c.unclosedLine) << c.name;
    }
}

TEST(Csv, FieldsComeBackAsTheyWentThroughTheFile) {
    const std::string texts[] = {
        "",   " lead", "trail ", "a;b", "a,b", "say \"hi\"", "two\nl", "cr\r\n", "=1+1", "-5",
        "+x", "@me",   "'quote", "''",  "'a",  "tab\there",  "Küche",  "\t=1+1", "\r@me"};
    for (const char separator : {';', ',', '\t'}) {
        std::string file;
        for (const std::string& t : texts) {
            file += util::csv::field(t, separator) + separator + "end\n";
        }
        const auto parsed = util::csv::parse(file, separator, false);
        ASSERT_EQ(parsed.records.size(), std::size(texts)) << separator;
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            ASSERT_EQ(parsed.records[i].fields.size(), 2u) << texts[i];
            EXPECT_EQ(util::csv::unprotect(parsed.records[i].fields[0]), texts[i]) << separator;
        }
    }
    EXPECT_EQ(util::csv::field("=1+1", ';'), "'=1+1");
    EXPECT_EQ(util::csv::field("=1+1", ';', false), "=1+1");
    // A spreadsheet drops a leading tab or carriage return and evaluates what follows.
    EXPECT_EQ(util::csv::field("\t=1+1", ';'), "'\t=1+1");
    EXPECT_EQ(util::csv::field("\r@me", ','), "\"'\r@me\"");
}

TEST(Csv, TheSeparatorIsTheOneTheFirstLineUsesMost) {
    EXPECT_EQ(util::csv::detectSeparator("a,b,c;d\nx;y;z;w;v"), ',');
    EXPECT_EQ(util::csv::detectSeparator("a;b"), ';');
    EXPECT_EQ(util::csv::detectSeparator("x\ty\tz"), '\t');
    EXPECT_EQ(util::csv::detectSeparator("\"a;b;c\",d"), ',');
    EXPECT_EQ(util::csv::detectSeparator("single"), ';');
}

} // namespace
