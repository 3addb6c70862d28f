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
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(report::htmlText(c.text), c.html) << c.text;
    }
}

TEST(ReportHtml, ATableWithoutRowsShowsItsText) {
    report::Report r;
    r.title = "T";
    report::Part part{"Rules", {{"N", "Mnemonic"}, {}, -1, {}}, "None"};
    r.sections.push_back({"S", {part}});
    const std::string html = report::reportHtml(r);
    EXPECT_NE(html.find("<h3>Rules</h3>\n<p>None</p>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<table"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

} // namespace
