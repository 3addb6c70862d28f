/*
 * Checks the HTML report by building small report::Report values, rendering them and searching the
 * page for exact fragments. htmlText and pageOfPages are also tested directly with tables of input
 * and expected output. The common concern is that text from a configuration shows up as text,
 * whether it lands in the page body or in a CSS string of the style sheet.
 */
#include "report/ReportHtml.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    std::string text;
    const char* html;
};

TEST(ReportHtml, EscapesMarkupAndControlCharacters) {
    const TextCase cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a & \"b\"", "a &amp; &quot;b&quot;"},
        {"&amp;", "&amp;amp;"},
        {"one\ntwo", "one<br>two"},
        {std::string("a\x01\t\x7F"
                     "b",
                     5),
         "a\\x01\\x09\\x7Fb"},
        {"Velocit\xC3\xA0", "Velocit\xC3\xA0"},
        {"bad \xE0\x80 byte", "bad \\xE0\\x80 byte"},
        // C1 controls and non-characters as the characters they are; their neighbours kept
        {"a\xC2\x85"
         "b\xC2\x80\xC2\x9F\xC2\xA0",
         "a\\u0085b\\u0080\\u009F\xC2\xA0"},
        {"\xEF\xB7\x90\xEF\xB7\xAF\xEF\xB7\xB0", "\\uFDD0\\uFDEF\xEF\xB7\xB0"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\\uFFFE\\uFFFF\xEF\xBF\xBD"},
        {"\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80",
         "\\U0001FFFE\\U0010FFFF\xF0\x9F\x98\x80"},
        // in a text that is not well-formed, every byte above 0x7F stands for itself
        {"\xC2\x85\xFF", "\\xC2\\x85\\xFF"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(report::htmlText(c.text), c.html) << c.text;
    }
}

TEST(ReportHtml, ATableWithoutRowsShowsItsText) {
    report::Report r;
    r.title = "T";
    // The table has column headings but no rows, so the text "None" must replace all of it,
    // headings included.
    report::Part part{"Rules", {{"N", "Mnemonic"}, {}, -1, {}}, "None"};
    r.sections.push_back({"S", {part}});
    const std::string html = report::reportHtml(r);
    EXPECT_NE(html.find("<h3>Rules</h3>\n<p>None</p>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<table"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

TEST(ReportHtml, PageNumbersFillOnlyTheTwoNumbersOfTheText) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The first %d becomes the page, the second the number of pages, and a third stays as it is.
    // Other printf directives are plain text: handing such a string to printf would make it look
    // for arguments that do not exist.
    const Case cases[] = {
        {"Page %d of %d", "Page 2 of 13"},         {"%d/%d", "2/13"}, {"Seite %d", "Seite 2"},
        {"%s %n %x %d %d %d", "%s %n %x 2 13 %d"}, {"", ""},
    };
    report::Report r;
    for (const Case& c : cases) {
        r.pageOfPages = c.text;
        EXPECT_EQ(report::pageOfPages(r, 2, 13), c.shown) << c.text;
    }
}

// The name and the page text go into the style sheet's footer as CSS strings: nothing in them
// can end the string, the rule or the style element.
TEST(ReportHtml, TheFooterOfPrintedPagesHoldsTheNameOnlyAsEscapedText) {
    report::Report r;
    r.title = "T";
    r.configuration = "Plant\"} body{display:none} </style><script>x()</script>\\";
    r.pageOfPages = "Seite %d von %d\"}";
    const std::string html = report::reportHtml(r);
    const std::size_t begin = html.find("<style>");
    const std::size_t end = html.find("</style>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string style = html.substr(begin, end - begin);
    EXPECT_NE(style.find("size:A4 landscape"), std::string::npos);
    // Escapes have the full six hex digits, so the next character cannot join them: after a short
    // \20, the "b" of "body" would be read as a further digit.
    EXPECT_NE(style.find("@bottom-left{content:\"Plant\\000022\\00007D\\000020body"),
              std::string::npos)
        << style;
    // The text is cut at each %d: "Seite " and " von " become strings around the page counters,
    // and the rest, a quote and a brace, becomes an escaped last string.
    EXPECT_NE(style.find("\"Seite\\000020\" counter(page) \"\\000020von\\000020\" counter(pages) "
                         "\"\\000022\\00007D\""),
              std::string::npos)
        << style;
    for (const char* raw : {"</style", "<script", "display:none", "\\\"}"}) {
        EXPECT_EQ(style.find(raw), std::string::npos) << raw;
    }
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

// A value the device does not take as shown is marked, with what it gets, in its cell.
TEST(ReportHtml, ACellNoteShowsWhatTheDeviceGetsInItsCell) {
    report::Report r;
    r.title = "T";
    r.deviceGets = "The device gets: ";
    // The note's row and column count from zero, so {1, 1} marks the "<5>" cell in the second row.
    report::Table t{{"N", "Value"}, {{"1", "300"}, {"2", "<5>"}}, -1, {{1, 1, "<0>"}}};
    r.sections.push_back({"S", {report::Part{"P", t, "None"}}});
    const std::string html = report::reportHtml(r);
    // The first row has no note and keeps plain cells.
    EXPECT_NE(html.find("<td>1</td><td>300</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td class=\"changed\">&lt;5&gt;<div class=\"gets\">The device gets: "
                        "&lt;0&gt;</div></td>"),
              std::string::npos)
        << html;
}

} // namespace
