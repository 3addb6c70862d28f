/*
 * Runs the report command on configurations written to a temporary folder, then reads the finished
 * HTML or PDF back and looks for the expected texts in their order. HTML goes through a Python
 * script whose output parseHtml turns into elements, attributes and text nodes; PDF goes through
 * pdfText and is compared as squeezed running text. The expected words come from the program's own
 * English table and the values from MaximalConfiguration, which a test changes before writing it.
 * Exit status 0 goes with a valid configuration, 1 with a report that states problems, and 2 with
 * a run that writes no report. The language tests use a copy of the program, so that they can
 * place language files and settings beside it.
 */
#include "support/ExamplePlant.h"
#include "support/MaximalConfiguration.h"
#include "support/PdfText.h"
#include "support/RunProgram.h"
#include "support/ScopedVariable.h"
#include "support/TempDir.h"

#include "app/AppState.h"
#include "app/Settings.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/Document.h"
#include "util/Sha256.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using testing_support::MaximalConfiguration;
using testing_support::pdfText;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::squeezed;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Looks the text up in a freshly filled table, so that the tests follow the program's wording by
// its index instead of repeating the sentence.
std::string english(int index) {
    lang::StringTable table;
    table.Fill_English_Table();
    return table.text(index);
}

// What Python's own HTML parser finds in a file (tests/scripts/html_events.py).
struct HtmlEvents {
    // Names of the elements, in the order the parser met them, so a tag smuggled in by a
    // document's text would show up here.
    std::vector<std::string> elements;
    std::vector<std::string> attributes;
    std::vector<std::string> texts; // each text node, line breaks as they are
};

// The script prints one event a line: a kind letter, one separating character, then the content. S
// lines go to elements, A lines to attributes and D lines to texts; lines of another kind are
// passed over.
HtmlEvents parseHtml(const fs::path& file) {
    const auto run =
        runProgram("/usr/bin/python3", {TESSARON_SCRIPTS_DIR "/html_events.py", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    HtmlEvents events;
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line)) {
        // A shorter line has no room for the letter and its separator, and substr(2) would throw
        // on it.
        if (line.size() < 2) {
            continue;
        }
        const std::string rest = line.substr(2);
        if (line[0] == 'S') {
            events.elements.push_back(rest);
        } else if (line[0] == 'A') {
            events.attributes.push_back(rest);
        } else if (line[0] == 'D') {
            std::string text;
            for (std::size_t i = 0; i < rest.size(); ++i) {
                // Undoes the escaping that keeps a text node on one line. Backslash and n become a
                // line break, backslash and r a carriage return, and another escaped character
                // stands for itself. The pair is consumed together, so two backslashes followed by
                // n give one backslash and the letter n, not a line break. A lone backslash at the
                // end is kept.
                if (rest[i] == '\\' && i + 1 < rest.size()) {
                    const char c = rest[++i];
                    text += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
                } else {
                    text += rest[i];
                }
            }
            events.texts.push_back(text);
        }
    }
    return events;
}

// The first of `wanted` that is not found in order in `texts`, each as a whole text node;
// empty when all are.
std::string firstMissingInOrder(const std::vector<std::string>& texts,
                                const std::vector<std::string>& wanted) {
    // The position only moves forward, which is what checks the order. With the texts A, B, A, the
    // wanted list A, A is found at 0 and 2, while B, A, B returns the second B.
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < texts.size() && texts[at] != w) {
            ++at;
        }
        if (at == texts.size()) {
            return w;
        }
        // Steps past the match, so that a value wanted twice needs two nodes of its own.
        ++at;
    }
    return {};
}

// The same in running text, each as a piece of it.
std::string firstMissingInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    // The caller must pass text that is already squeezed; only the wanted values are squeezed
    // here, and the two have to be in the same form to match.
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const std::size_t found = text.find(squeezed(w), at);
        if (found == std::string::npos) {
            return w;
        }
        // Continues behind the whole match, so that two wanted values cannot share characters of
        // the text.
        at = found + squeezed(w).size();
    }
    return {};
}

// Gives each test a temporary folder, a configuration folder in it and the path of the program.
// The work is done in the constructor rather than in SetUp, so derived fixtures can already use
// the folders in their own constructors.
class ReportCommandTest : public ::testing::Test {
protected:
    ReportCommandTest() {
        // The space in the name has to survive as part of one argument and appear unchanged in the
        // report.
        config = tmp / "Plant 7";
        fs::create_directories(config);
    }

    testing_support::ProgramRun report(const std::vector<std::string>& args) {
        std::vector<std::string> all{"report"};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(cli, all);
    }

    // Every value the report of the maximal configuration shows, in the order it shows them;
    // the images as `tessaron-cli build` writes them.
    std::vector<std::string> expectedValues(const MaximalConfiguration& m) {
        std::vector<std::string> v{config.filename().string(), "1.400"};
        // The images must be built before they are read and hashed below. The tests call this
        // function after their report has run, so the sizes and hashes come from a separate build
        // and not from the report itself.
        EXPECT_EQ(runProgram(cli, {"build", config.string()}).status, 0);
        for (const char* name : testing_support::kImageNames) {
            const std::string bytes = readFile(config / "bin" / name);
            v.push_back(name);
            v.push_back(std::to_string(bytes.size()));
            v.push_back(util::sha256Hex(bytes));
        }
        // Written out by hand rather than taken from m, so a change to these settings in
        // MaximalConfiguration needs the same change here. The repeated Yes entries each need
        // their own match.
        for (const char* value : {"37400", "EVEN", "247", "Yes", "10002", "Yes", "3600000", "Yes",
                                  "Yes", "10.1.2.3", "255.255.240.0", "Yes", "10.1.2.254"}) {
            v.push_back(value);
        }
        for (std::size_t n = 0; n < m.devices.size(); ++n) {
            // Devices are numbered from 0, whereas the rules and functions below are numbered from
            // 1.
            v.push_back("DALI ID Device " + std::to_string(n));
            v.push_back(m.devices[n].minMax == "Y" ? "Yes" : "No");
            v.push_back(m.devices[n].recallLevel);
        }
        for (std::size_t i = 0; i < m.rules.size(); ++i) {
            const dali::RuleRow& r = m.rules[i];
            for (const std::string& cell :
                 {std::to_string(i + 1), r.deviceSensor, r.type, r.channelNumber, r.instance,
                  r.command, r.timeSend, r.timeOut, r.function, r.position, r.numBytes,
                  r.mnemonic}) {
                // An empty cell is left out because the search compares whole text nodes, and an
                // empty string would need an empty node to match.
                if (!cell.empty()) {
                    v.push_back(cell);
                }
            }
        }
        for (std::size_t i = 0; i < m.functions.size(); ++i) {
            const dali::FunctionRow& f = m.functions[i];
            for (const std::string& cell : {std::to_string(i + 1), f.function, f.condition, f.value,
                                            f.channel, f.val, f.nextFunction, f.mnemonic}) {
                v.push_back(cell);
            }
        }
        return v;
    }

    TempDir tmp;
    fs::path config;
    const fs::path cli = TESSARON_CLI_PATH;
};

// The elements the report is made of; anything else came from a document.
const std::set<std::string> kReportElements = {
    "html", "head", "meta", "title", "style", "body",  "h1", "h2", "h3", "div",
    "p",    "ul",   "li",   "table", "thead", "tbody", "tr", "th", "td", "br"};

// The order is checked with one long list covering images, settings, devices, rules and functions,
// so a section that moved or a row that was dropped makes the search stop at the first value it no
// longer finds.
TEST_F(ReportCommandTest, HtmlOfAMaximalConfigurationHoldsEveryValueInOrderAndOnlyItsOwnElements) {
    const MaximalConfiguration m;
    m.write(config);
    const fs::path out = tmp / "report.html";
    const auto run = report({config.string(), out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const HtmlEvents html = parseHtml(out);
    EXPECT_EQ(firstMissingInOrder(html.texts, expectedValues(m)), "");
    for (const std::string& e : html.elements) {
        EXPECT_TRUE(kReportElements.count(e)) << e;
    }
    // With only these four names allowed, a link, an image source, an inline style or an event
    // handler fails the test.
    for (const std::string& a : html.attributes) {
        EXPECT_TRUE(a == "charset" || a == "http-equiv" || a == "content" || a == "class") << a;
    }
    // valid: no problems block
    EXPECT_EQ(
        std::count(html.texts.begin(), html.texts.end(), english(lang::added::kReportNotValid)), 0);
}

TEST_F(ReportCommandTest, PdfOfAMaximalConfigurationIsA4WithEmbeddedFontsAndEveryValueInOrder) {
    const MaximalConfiguration m;
    m.write(config);
    // The upper-case ending must still select the PDF form, which the check of the file's first
    // five bytes confirms.
    const fs::path out = tmp / "report.PDF";
    // Nothing on standard error, also where no runtime folder is set (a service, root's shell).
    const auto run = [&] {
        // The lambda limits this setting's lifetime to the one report run; the tools that read the
        // PDF start after it has ended.
        const testing_support::ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
        return report({config.string(), out.string()});
    }();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(readFile(out).substr(0, 5), "%PDF-");

    const auto text = pdfText(out);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(firstMissingInOrder(squeezed(text.out), expectedValues(m)), "");

    // Every page that holds rules or functions starts them with the table's header row.
    std::istringstream pages(text.out);
    std::string page;
    int rulePages = 0;
    int functionPages = 0;
    // The extracted text has a form feed between pages, so splitting on it gives one page at a
    // time.
    while (std::getline(pages, page, '\f')) {
        if (page.find("-rule") != std::string::npos) {
            ++rulePages;
            EXPECT_NE(page.find("Ch. Number"), std::string::npos) << page.substr(0, 200);
        }
        if (page.find("-name\n") != std::string::npos || page.find("-name ") != std::string::npos) {
            if (page.find("Next Function") != std::string::npos) {
                ++functionPages;
            }
        }
    }
    // At least three pages of each table are required, so that the header row is seen again after
    // a page break and not just at the table's start.
    EXPECT_GT(rulePages, 2);
    EXPECT_GT(functionPages, 2);

    // pdfinfo adds the paper's name in brackets to the page size when the measurements match it.
    const auto info = runProgram("/usr/bin/pdfinfo", {out.string()});
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    const auto fonts = runProgram("/usr/bin/pdffonts", {out.string()});
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    std::istringstream lines(fonts.out);
    std::string header;
    std::getline(lines, header);
    // pdffonts prints a table with aligned columns. The place of the emb heading in the header
    // line is therefore also where yes or no stands in each font's line.
    const std::size_t emb = header.find("emb");
    ASSERT_NE(emb, std::string::npos) << fonts.out;
    std::string line;
    std::getline(lines, line); // the rule under the header
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.substr(emb, 3), "yes") << line;
    }
    // Without a font line the loop above would check nothing and still pass.
    EXPECT_GT(count, 0);
}

TEST_F(ReportCommandTest, HostileTextsShowAsTextInBothForms) {
    // This text becomes a folder name and so cannot contain a slash; the closing tags are tried in
    // the mnemonic instead.
    const std::string name = "<b onmouseover=alert(1)>Plant & \"Co\" 'x'";
    const std::string mnemonic = "</td><script>alert(\"x\")</script>&amp; <img src=x onerror=y>";
    config = tmp / name;
    fs::create_directories(config);
    MaximalConfiguration m;
    m.functions.resize(2);
    m.rules.resize(1);
    m.functions[1].mnemonic = mnemonic;
    // Functions are numbered from 1, so 0 names no row and the last function cannot point at one
    // that resize removed.
    m.functions[1].nextFunction = "0";
    m.rules[0].mnemonic = "line one\nline two\x01tab\tend\xC2\x85next\xEF\xBF\xBE";
    m.write(config);

    const fs::path html = tmp / "hostile.html";
    ASSERT_EQ(report({config.string(), html.string()}).status, 0);
    const HtmlEvents events = parseHtml(html);
    for (const std::string& e : events.elements) {
        EXPECT_TRUE(kReportElements.count(e)) << e;
    }
    // The parsed nodes must equal the original characters. The mnemonic already contains an
    // escaped ampersand, so it comes back unchanged only if the report escapes that ampersand once
    // more.
    EXPECT_EQ(firstMissingInOrder(
                  events.texts, {english(lang::added::kReportTitle) + ": " + name, name, "line one",
                                 "line two\\x01tab\\x09end\\u0085next\\uFFFE", mnemonic}),
              "");

    const fs::path pdf = tmp / "hostile.pdf";
    ASSERT_EQ(report({config.string(), pdf.string()}).status, 0);
    const auto text = pdfText(pdf);
    EXPECT_EQ(firstMissingInOrder(
                  squeezed(text.out),
                  {name, "line one", "line two\\x01tab\\x09end\\u0085next\\uFFFE", mnemonic}),
              "");
}

TEST_F(ReportCommandTest, AValueTheDeviceTakesOtherwiseIsMarkedWithWhatItGets) {
    // The check lets a Channel outside the list through; the compiler gives it DALI Channel 0.
    MaximalConfiguration m;
    m.functions.resize(2);
    m.rules.resize(1);
    m.functions[1].channel = "Kitchen ceiling";
    m.functions[1].nextFunction = "0";
    m.write(config);
    // The mark is the table's label directly followed by the value the compiler chose, and it must
    // come after the value as written in the document.
    const std::string gets = english(lang::added::kReportDeviceGets) + "DALI Channel 0";

    const fs::path html = tmp / "marked.html";
    const auto run = report({config.string(), html.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The finding is a warning, so it is named on standard error while the exit status stays 0.
    // The entry changed at index 1 is reported as Function 2.
    EXPECT_NE(run.err.find("Warning: Function 2: Channel \"Kitchen ceiling\""), std::string::npos)
        << run.err;
    EXPECT_EQ(firstMissingInOrder(parseHtml(html).texts, {"Kitchen ceiling", gets}), "");

    const fs::path pdf = tmp / "marked.pdf";
    ASSERT_EQ(report({config.string(), pdf.string()}).status, 0);
    const auto text = pdfText(pdf);
    EXPECT_EQ(firstMissingInOrder(squeezed(text.out), {"Kitchen ceiling", gets}), "");
}

// One way to make a configuration invalid and what the report must then say. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
struct RefusalCase {
    const char* name;
    // A plain function pointer, so the lambdas given here cannot capture anything; they get the
    // folder as their argument and overwrite one document in it.
    void (*spoil)(const fs::path& config);
    const char* message; // a piece of the message the report states at its top
    // False when the problem also prevents the images from being built; the report must then say
    // that there are none.
    bool imagesBuilt;
};

// Joins the folders and the report() helper of the base fixture with the parameter of the current
// case.
class ReportRefusalTest : public ReportCommandTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReportRefusalTest, StatesWhyAtTheTopAndExitsWithOne) {
    MaximalConfiguration().write(config);
    // Has to follow write(), which would otherwise replace the spoiled document with a valid one.
    GetParam().spoil(config);
    for (const char* file : {"report.html", "report.pdf"}) {
        SCOPED_TRACE(file);
        const fs::path out = tmp / file;
        const auto run = report({config.string(), out.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
        // An invalid configuration still gives a report file along with status 1, unlike the runs
        // that end with 2.
        ASSERT_TRUE(fs::is_regular_file(out));
        std::vector<std::string> top = {english(lang::added::kReportNotValid), GetParam().message};
        if (!GetParam().imagesBuilt) {
            top.push_back(english(lang::added::kReportNoImages));
        }
        if (out.extension() == ".html") {
            const HtmlEvents events = parseHtml(out);
            // the problems come before the first section
            std::vector<std::string> before(events.texts.begin(),
                                            std::find(events.texts.begin(), events.texts.end(),
                                                      english(lang::added::kReportConfiguration)));
            EXPECT_EQ(firstMissingInOrder(before, {english(lang::added::kReportNotValid)}), "");
            // The message is just a piece of a text node, while the search over nodes compares
            // whole ones, so the nodes are joined and searched as one string.
            std::string joined;
            for (const auto& t : before) {
                joined += t + "\n";
            }
            EXPECT_NE(joined.find(GetParam().message), std::string::npos) << joined;
            if (!GetParam().imagesBuilt) {
                EXPECT_EQ(
                    firstMissingInOrder(events.texts, {english(lang::added::kReportNoImages)}), "");
            }
        } else {
            const auto text = pdfText(out);
            EXPECT_EQ(firstMissingInOrder(squeezed(text.out), top), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRefusalTest,
    ::testing::Values(RefusalCase{"MoreRulesThanTheDeviceTakes",
                                  [](const fs::path& c) {
                                      MaximalConfiguration m;
                                      // A copy of the last rule brings the number of enabled rules
                                      // from 256 to the 257 that the message names.
                                      m.rules.push_back(m.rules.back());
                                      writeFile(c / "DALI2_Access.xml", m.dali2Xml());
                                  },
                                  "257 DALI-2 rules are enabled", false},
                      RefusalCase{"ADialogCheckFails",
                                  [](const fs::path& c) {
                                      MaximalConfiguration m;
                                      // 300 breaks the range from 0 to 255 that the check demands,
                                      // yet the images are still built, hence the true below.
                                      m.parGen.MTCPs_IP1 = "300";
                                      writeFile(c / "ParGen.xml", comm::parGenDocument(m.parGen));
                                  },
                                  "Error Ethernet!! IP Address 1 must be between 0 and 255", true},
                      RefusalCase{"ADocumentIsNotWellFormed",
                                  [](const fs::path& c) {
                                      // The root element is opened and never closed, so the
                                      // document cannot be parsed.
                                      writeFile(c / "DALI_Access.xml", "<DALI_Access>");
                                  },
                                  "not well-formed XML", false}),
    [](const auto& c) { return std::string(c.param.name); });

// The program copied into a workspace of its own, with a language file and settings.
class ReportLanguageTest : public ReportCommandTest {
protected:
    ReportLanguageTest() {
        fs::create_directories(tmp / "ws" / "LANGUAGE");
        // The member initialiser of workspaceCli has already run at this point, but the ws folder
        // must be created first, since copy_file does not create folders.
        fs::copy_file(TESSARON_CLI_PATH, workspaceCli);
        // Baudrate and the devices' heading translated; the rest left out of the file.
        writeFile(tmp / "ws" / "LANGUAGE" / "Test.lng",
                  "\xEF\xBB\xBFSTR581 = \xC2\xB6Velocit\xC3\xA0\xC2\xB6\r\nSTR1511 = Attivi\r\n");
        MaximalConfiguration().write(config);
    }
    // Puts the options before the two paths and checks the exit status. For an expected status of
    // 0 it returns the report's text nodes; for another it returns one entry with the standard
    // error text, which the refusal tests read as err[0].
    std::vector<std::string> html(const std::vector<std::string>& args, int status = 0) {
        const fs::path out = tmp / "lang.html";
        std::vector<std::string> all{"report"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(config.string());
        all.push_back(out.string());
        const auto run = runProgram(workspaceCli, all);
        EXPECT_EQ(run.status, status) << run.err;
        return status == 0 ? parseHtml(out).texts : std::vector<std::string>{run.err};
    }
    const fs::path workspaceCli = tmp / "ws" / "tessaron-cli";
};

TEST_F(ReportLanguageTest, TakesTheNamedLanguageOrTheSettingsOneWithEnglishForMissingEntries) {
    // The paragraph signs that enclose the first entry in the file are not part of the expected
    // word. The rules heading is missing from the file and must therefore appear in English.
    const std::vector<std::string> translated = {"Velocit\xC3\xA0", "37400", "Attivi",
                                                 english(lang::added::kReportRules)};
    EXPECT_EQ(firstMissingInOrder(html({"--language", "Test"}), translated), "");

    // default: English, then the language kept in Tessaron.xml
    EXPECT_EQ(firstMissingInOrder(html({}), {"Baudrate", english(lang::added::kReportDevices)}),
              "");
    // The settings file is written only now, because the run before it has to find none and fall
    // back to English.
    app::AppState state;
    state.Language_Name = "Test";
    writeFile(tmp / "ws" / "Tessaron.xml", app::settingsDocument(state));
    EXPECT_EQ(firstMissingInOrder(html({}), translated), "");
}

TEST_F(ReportLanguageTest, RefusesALanguageThatIsNotAFileOfTheWorkspace) {
    // Seen from the ws folder and with .lng added, the second name would lead to the real Test
    // file, but it is a path and not a plain name, so it must be refused.
    for (const char* name : {"Nope", "../ws/LANGUAGE/Test", ""}) {
        SCOPED_TRACE(name);
        const auto err = html({"--language", name}, 2);
        EXPECT_NE(err[0].find(english(lang::added::kReportNoLanguage)), std::string::npos);
        EXPECT_FALSE(fs::exists(tmp / "lang.html"));
    }
}

// A language file that is there but cannot be read is refused with its reason, whether the
// option or the settings name it; one the settings name that is missing gives English.
TEST_F(ReportLanguageTest, RefusesALanguageFileThatCannotBeRead) {
    const fs::path big = tmp / "ws" / "LANGUAGE" / "Big.lng";
    writeFile(big, "STR581 = Gross\r\n");
    // Extends the file to one byte over the limit. Its first line is still a proper entry, so the
    // size alone is the reason for the refusal.
    fs::resize_file(big, util::kMaxFileSize + 1);
    auto err = html({"--language", "Big"}, 2);
    EXPECT_NE(err[0].find(english(lang::added::kFileNotRead)), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("Big.lng"), std::string::npos) << err[0];
    EXPECT_FALSE(fs::exists(tmp / "lang.html"));

    app::AppState state;
    state.Language_Name = "Big";
    writeFile(tmp / "ws" / "Tessaron.xml", app::settingsDocument(state));
    err = html({}, 2);
    EXPECT_NE(err[0].find("Big.lng"), std::string::npos) << err[0];
    EXPECT_FALSE(fs::exists(tmp / "lang.html"));

    // A missing language is treated differently by its source: named in the settings it gives an
    // English report, named by the option it ends with status 2. This run writes lang.html, so it
    // has to come after the checks that the file does not exist.
    state.Language_Name = "Gone";
    writeFile(tmp / "ws" / "Tessaron.xml", app::settingsDocument(state));
    EXPECT_EQ(firstMissingInOrder(html({}), {"Baudrate"}), "");
}

TEST_F(ReportCommandTest, WritesNothingForBadArgumentsAndReplacesAReportWhole) {
    MaximalConfiguration().write(config);
    const fs::path out = tmp / "report.txt";
    // In turn: an output ending that is neither form, a configuration folder that does not exist,
    // a missing output path and an unknown option.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{config.string(), out.string()},
          {(tmp / "missing").string(), (tmp / "r.html").string()},
          {config.string()},
          {"--colour", config.string(), (tmp / "r.html").string()}}) {
        EXPECT_EQ(report(args).status, 2);
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(tmp / "r.html"));

    // A report that cannot be written leaves the old one and says so: a write-protected report
    // stays protected, for the superuser too.
    const fs::path kept = tmp / "ro" / "report.html";
    writeFile(kept, "old");
    // Only the file is protected and its folder stays writable. Renaming a new file over it needs
    // permission on the folder alone, so the program has to respect the file's own permission
    // itself.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read);
    const auto run = report({config.string(), kept.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(english(lang::added::kReportNotWritten)), std::string::npos) << run.err;
    EXPECT_EQ(readFile(kept), "old");
    // A single entry shows that the failed run left no temporary file beside the old report.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "ro"), fs::directory_iterator()), 1);
    // With write permission back, the same command must replace the old text and again leave just
    // the one file.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(report({config.string(), kept.string()}).status, 0);
    EXPECT_NE(readFile(kept).find("<!DOCTYPE html>"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "ro"), fs::directory_iterator()), 1);
}

} // namespace
