// The report's pages as a reader gets them, in every shipped language: the PDF as pdftotext
// reads it page by page, the HTML as a real browser loads, lays out and prints it.
#include "support/MaximalConfiguration.h"
#include "support/PdfText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "report/Report.h"
#include "report/pdf/ReportPdf.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <unistd.h>

using testing_support::MaximalConfiguration;
using testing_support::pdfText;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::squeezed;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

fs::path shippedLanguages() {
    return fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "languages";
}

// Whether every one of `wanted` (empty ones aside) is found in `text` in order.
bool holdsInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const std::string s = squeezed(w);
        if (s.empty()) {
            continue;
        }
        const std::size_t found = text.find(s, at);
        if (found == std::string::npos) {
            return false;
        }
        at = found + s.size();
    }
    return true;
}

// The first page (from 1) that holds all of `wanted` in order; 0 when none does.
int pageHolding(const std::vector<std::string>& pages, const std::vector<std::string>& wanted) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (holdsInOrder(pages[p], wanted)) {
            return static_cast<int>(p) + 1;
        }
    }
    return 0;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        out += (out.empty() ? "" : " | ") + t;
    }
    return out;
}

// A maximal configuration with long names, some rules whose mnemonic runs over several lines
// in its cell, and one whose mnemonic is taller than a page.
MaximalConfiguration longTexts() {
    MaximalConfiguration m = MaximalConfiguration::withLongNames();
    for (std::size_t i = 10; i < m.rules.size(); i += 23) {
        m.rules[i].mnemonic = "R" + std::to_string(i + 1) + "-rule";
        for (int w = 0; w < 12; ++w) {
            m.rules[i].mnemonic += " word" + std::to_string(w) + " of a long description";
        }
    }
    std::string tall = "R200-rule";
    for (int line = 0; line < 90; ++line) {
        tall += "\nline " + std::to_string(line) + " of the tall one";
    }
    m.rules[199].mnemonic = tall;
    return m;
}

// The program and its PDF module copied into a workspace of their own, with the shipped
// language files, so that --language finds them.
class ReportPagesTest : public ::testing::TestWithParam<const char*> {
protected:
    ReportPagesTest() {
        fs::create_directories(config);
        fs::create_directories(tmp.path() / "ws" / "LANGUAGE");
        const fs::path built = fs::path(TESSARON_CLI_PATH).parent_path();
        fs::copy_file(TESSARON_CLI_PATH, cli);
        fs::copy_file(built / report::pdf::kModuleFile,
                      tmp.path() / "ws" / report::pdf::kModuleFile);
        for (const char* name : {"English", "Italiano", "Deutsch"}) {
            fs::copy_file(shippedLanguages() / (std::string(name) + ".lng"),
                          tmp.path() / "ws" / "LANGUAGE" / (std::string(name) + ".lng"));
        }
        table.Fill_English_Table();
        EXPECT_TRUE(
            table.Load_Language_File(shippedLanguages() / (std::string(GetParam()) + ".lng")));
    }

    fs::path write(const fs::path& out) {
        const auto run =
            runProgram(cli, {"report", "--language", GetParam(), config.string(), out.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return out;
    }

    // The report the command writes, as a model: what each page is checked against.
    report::Report model() const {
        return report::buildReport(config, table, {"", GetParam(), ','});
    }

    TempDir tmp;
    fs::path config = tmp.path() / "Plant \"Nord\"} body{display:none} <b>&amp;";
    fs::path cli = tmp.path() / "ws" / "tessaron-cli";
    lang::StringTable table;
};

// Every table of up to a dozen rows on one page under its heading; every row of a longer one
// whole on a page under the table's header row; the first row under the heading; a footer on
// every page; what is in use and whether it passes on the first.
TEST_P(ReportPagesTest, PdfKeepsRowsSmallTablesAndHeadingsTogetherWithAFooterOnEveryPage) {
    longTexts().write(config);
    const fs::path pdf = write(tmp.path() / "report.pdf");
    const auto text = pdfText(pdf);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> pages;
    std::istringstream in(text.out);
    for (std::string page; std::getline(in, page, '\f');) {
        pages.push_back(squeezed(page));
    }
    if (!pages.empty() && pages.back().empty()) {
        pages.pop_back();
    }
    ASSERT_GT(pages.size(), 10u);

    const report::Report r = model();
    ASSERT_TRUE(r.valid()) << joined(r.problems);
    const int n = static_cast<int>(pages.size());
    for (int p = 1; p <= n; ++p) {
        EXPECT_TRUE(holdsInOrder(pages[static_cast<std::size_t>(p - 1)],
                                 {report::displayText(r.configuration), pageOfPages(r, p, n)}))
            << "page " << p << " has no footer";
    }
    const report::Part& summary = r.sections.front().parts[1];
    ASSERT_EQ(summary.heading, table.text(lang::added::kReportSummary));
    std::vector<std::string> first = {summary.heading};
    for (const auto& row : summary.table.rows) {
        first.insert(first.end(), row.begin(), row.end());
    }
    for (const auto& row : r.sections.front().parts[2].table.rows) {
        first.push_back(row.back()); // each image's SHA-256
    }
    EXPECT_TRUE(holdsInOrder(pages[0], first)) << joined(first);

    int tallRows = 0;
    for (const report::Section& s : r.sections) {
        for (std::size_t k = 0; k < s.parts.size(); ++k) {
            const report::Part& part = s.parts[k];
            SCOPED_TRACE(part.heading.empty() ? s.heading : part.heading);
            std::vector<std::string> start;
            if (k == 0) {
                start.push_back(s.heading);
            }
            start.push_back(part.heading);
            const std::vector<std::string>& header = part.table.header;
            if (part.table.rows.size() <= 12) {
                std::vector<std::string> whole = start;
                whole.insert(whole.end(), header.begin(), header.end());
                for (const auto& row : part.table.rows) {
                    whole.insert(whole.end(), row.begin(), row.end());
                }
                if (part.table.rows.empty()) {
                    whole.push_back(part.empty);
                }
                EXPECT_GT(pageHolding(pages, whole), 0) << joined(whole);
                continue;
            }
            for (std::size_t i = 0; i < part.table.rows.size(); ++i) {
                const auto& row = part.table.rows[i];
                if (row.back().size() > 1000) {
                    ++tallRows; // taller than a page: checked below
                    continue;
                }
                std::vector<std::string> wanted = i == 0 ? start : std::vector<std::string>{};
                wanted.insert(wanted.end(), header.begin(), header.end());
                wanted.insert(wanted.end(), row.begin(), row.end());
                EXPECT_GT(pageHolding(pages, wanted), 0) << joined(wanted);
            }
        }
    }
    EXPECT_EQ(tallRows, 1);
    // The row taller than a page goes on over the next, under the header row again, and
    // nothing of it is lost.
    std::string all;
    for (const std::string& p : pages) {
        all += p + " ";
    }
    std::vector<std::string> lines = {"R200-rule"};
    for (int line = 0; line < 90; ++line) {
        lines.push_back("line " + std::to_string(line) + " of the tall one");
    }
    EXPECT_TRUE(holdsInOrder(all, lines));
    const int from = pageHolding(pages, {"R200-rule"});
    const int to = pageHolding(pages, {"line 89 of the tall one"});
    EXPECT_GT(to, from);
    const auto& rulesHeader = r.sections[3].parts[0].table.header;
    EXPECT_TRUE(holdsInOrder(pages[static_cast<std::size_t>(to - 1)], rulesHeader));
}

std::optional<std::string> chromium() {
    if (const char* set = std::getenv("TESSARON_CHROMIUM"); set != nullptr && *set != '\0') {
        return std::string(set);
    }
    if (const char* path = std::getenv("PATH")) {
        std::istringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');) {
            const fs::path candidate = fs::path(dir) / "chromium";
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
    }
    return std::nullopt;
}

// The HTML in a real browser: it loads without an error, runs no script (a mnemonic and the
// configuration's name are written as markup), no table is wider than a printed page, and
// printed it gives A4 landscape pages.
TEST_P(ReportPagesTest, HtmlLoadsInABrowserRunsNoScriptAndFitsALandscapePage) {
    const auto browser = chromium();
    if (!browser) {
        if (std::getenv("TESSARON_TEST_REQUIRE_CHROMIUM") != nullptr) {
            FAIL() << "chromium is not installed (scripts/install-deps.sh installs it)";
        }
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it; "
                        "TESSARON_CHROMIUM names another)";
    }
    MaximalConfiguration m = longTexts();
    m.functions[3].mnemonic = "</td><script>alert(1)</script><img src=x onerror=alert(2)>";
    m.rules[4].mnemonic = std::string(300, 'W'); // one word wider than any page
    m.write(config);
    const fs::path html = write(tmp.path() / "report.html");
    const fs::path printed = tmp.path() / "printed.pdf";
    const auto run = runProgram("/usr/bin/python3", {TESSARON_SCRIPTS_DIR "/browser_check.py",
                                                     *browser, html.string(), printed.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    SCOPED_TRACE(out);
    EXPECT_NE(out.find("\"loaded\": true"), std::string::npos);
    EXPECT_NE(out.find("\"errors\": []"), std::string::npos);
    EXPECT_NE(out.find("\"scripts\": []"), std::string::npos);
    const auto number = [&](const std::string& key) {
        const std::size_t at = out.find("\"" + key + "\": ");
        return at == std::string::npos ? -1.0 : std::stod(out.substr(at + key.size() + 4));
    };
    EXPECT_GT(number("viewport"), 900);
    EXPECT_LE(number("scrollWidth"), number("viewport"));
    EXPECT_LE(number("widest"), number("viewport"));

    const auto info = runProgram("/usr/bin/pdfinfo", {printed.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("841.92 x 594.96 pts (A4)"), std::string::npos) << info.out;
    const auto text = pdfText(printed);
    EXPECT_NE(squeezed(text.out).find(squeezed(m.functions[3].mnemonic)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportPagesTest,
                         ::testing::Values("English", "Italiano", "Deutsch"),
                         [](const auto& language) { return std::string(language.param); });

} // namespace
