// The fleet file as spreadsheets save it, and the report as they read it back.
#include "fleet/FleetFile.h"
#include "fleet/FleetRun.h"
#include "fleet/GatewayJob.h"
#include "fleet/GatewayTransfer.h"
#include "util/Convert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Checks how the bytes of a fleet file become gateway lines, problems and typed choices, and how
// gateway results become the report. Two parameterised suites hand whole files, held as strings,
// to parseFleet: one expects rows and no problem, the other expects problems by line number. The
// remaining tests call the path, choice, escaping and report functions directly with small tables
// of inputs and expected outputs. The report tests pair gateways and results by index, so both
// vectors must have the same length.
struct Row {
    int line;
    std::string configuration, address, option, readBack;
};

// The name ends up in the test's own name through the lambda at the instantiation, so it must be
// unique within the suite and valid as part of a test name.
struct ParseCase {
    const char* name;
    std::string bytes;
    std::vector<Row> rows;
    char separator;
};

class FleetParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FleetParse, GivesEveryGatewayWithItsLineNumber) {
    const ParseCase& c = GetParam();
    const fleet::FleetFile file = fleet::parseFleet(c.bytes, "/site");
    // The message is evaluated only when the expectation fails, that is when there is a problem,
    // so front() is not called on an empty list.
    EXPECT_TRUE(file.problems.empty()) << fleet::problemText(file.problems.front());
    EXPECT_EQ(file.separator, c.separator);
    // Fatal on purpose: the loop indexes file.lines by the expected rows and would read past its
    // end if fewer came back.
    ASSERT_EQ(file.lines.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const fleet::FleetLine& got = file.lines[i];
        EXPECT_EQ(got.lineNumber, c.rows[i].line) << i;
        EXPECT_EQ(got.configuration, c.rows[i].configuration) << i;
        EXPECT_EQ(got.address, c.rows[i].address) << i;
        EXPECT_EQ(got.option, c.rows[i].option) << i;
        EXPECT_EQ(got.readBack, c.rows[i].readBack) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FleetParse,
    ::testing::Values(
        ParseCase{"Comma",
                  "configuration,address,option,read_back\nA,10.0.0.1,all,0\nB,,,\n",
                  {{2, "A", "10.0.0.1", "all", "0"}, {3, "B", "", "", ""}},
                  ','},
        ParseCase{"SemicolonBomCrlfCommentsBlanks",
                  "\xEF\xBB\xBF"
                  "Configuration;Address\r\n# a comment\r\n\r\n  \r\nA;10.0.0.1\r\n"
                  "  # indented comment\r\nB;10.0.0.2",
                  {{5, "A", "10.0.0.1", "", ""}, {7, "B", "10.0.0.2", "", ""}},
                  ';'},
        ParseCase{"ColumnsInAnyOrderQuotedAndPadded",
                  "read_back;configuration;address\n"
                  " yes ; \"Floor 1; east\" ;10.0.0.1;;\n"
                  "no;\"say \"\"hi\"\"\";\n",
                  {{2, "Floor 1; east", "10.0.0.1", "", "yes"}, {3, "say \"hi\"", "", "", "no"}},
                  ';'},
        ParseCase{"OnlyTheConfigurationColumn", "configuration\nA\n", {{2, "A", "", "", ""}}, ','}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FleetParse, RelativeFoldersAreTakenFromTheFleetFilesFolder) {
    const fleet::FleetFile file =
        fleet::parseFleet("configuration\nFloor1\n/abs/Roof\n../Other\n", "/site/fleet");
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(file.lines[0].configDir, std::filesystem::path("/site/fleet/Floor1"));
    // An absolute folder replaces the fleet file's folder instead of being appended to it.
    EXPECT_EQ(file.lines[1].configDir, std::filesystem::path("/abs/Roof"));
    // Paths compare element by element, so this also requires that the .. is kept: a result
    // shortened to /site/Other would fail.
    EXPECT_EQ(file.lines[2].configDir, std::filesystem::path("/site/fleet/../Other"));
}

struct ProblemCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> problems; // line and a part of the text
};

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

class FleetParseProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FleetParseProblems, NameEveryLineAtFault) {
    const ProblemCase& c = GetParam();
    const fleet::FleetFile file = fleet::parseFleet(c.bytes, "/site");
    // The exact count matters as much as the texts: a good line wrongly reported, or one fault
    // reported twice, fails here. It also keeps the indexing below in range.
    ASSERT_EQ(file.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
        EXPECT_EQ(file.problems[i].lineNumber, c.problems[i].first) << i;
        EXPECT_THAT(file.problems[i].text, HasSubstr(c.problems[i].second)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FleetParseProblems,
    ::testing::Values(
        ProblemCase{"Empty", "", {{0, "no header"}}},
        ProblemCase{"OnlyComments", "# nothing\n\n", {{0, "no header"}}},
        ProblemCase{"HeaderOnly", "configuration\n", {{0, "names no gateway"}}},
        ProblemCase{"NoConfigurationColumn", "address\n10.0.0.1\n", {{1, "no column"}}},
        ProblemCase{"UnknownAndTwiceNamedColumns",
                    "configuration,adress,configuration\nA\n",
                    {{1, "unknown column \"adress\""}, {1, "named twice"}}},
        ProblemCase{"BadLinesAmongGoodOnes",
                    "configuration,address\nA,1\n\"B,2\nC,3,4\n,5\nD\xFF,6\nE\x1B[2J,7\n",
                    {{3, "quote"},
                     {4, "3 fields"},
                     {5, "no configuration"},
                     {6, "not UTF-8"},
                     {7, "\\x1B[2J"}}},
        // Text after a closing quote is refused, not taken into the field; blanks are padding.
        ProblemCase{"TextAfterAClosingQuote",
                    "configuration,address\n\"A\"x,1\n\"B\"  ,2\n\"C\"\"\",3\n",
                    {{2, "text follows a closing quote"}}},
        // Bounds of what a fleet holds in memory: the file ends at the first line too many.
        ProblemCase{"OneGatewayLineTooMany",
                    "configuration\n# lines\n" + repeated("A\n", fleet::kMaxGatewayLines + 5),
                    {{static_cast<int>(fleet::kMaxGatewayLines) + 3, "more than 10000"}}},
        ProblemCase{"ALineTooLong",
                    "configuration\n" + std::string(fleet::kMaxLineBytes + 1, 'a') + "\nB\n",
                    {{2, "longer than 4096 bytes"}}},
        ProblemCase{"AHeaderTooLong",
                    "configuration," + repeated("x,", fleet::kMaxLineBytes) + "\nA\n",
                    {{1, "longer than 4096 bytes"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FleetChoices, OptionsAndReadBackAsTyped) {
    using update::UpdateOption;
    // Letter case is ignored but abbreviations are refused. An empty option gives no value, so
    // whoever calls parseOptionName has to decide what an empty cell means.
    const std::pair<const char*, std::optional<UpdateOption>> options[] = {
        {"configuration", UpdateOption::Configuration},
        {"Firmware", UpdateOption::Firmware},
        {"ALL", UpdateOption::FirmwareAndConfiguration},
        {"", std::nullopt},
        {"config", std::nullopt}};
    for (const auto& [text, option] : options) {
        EXPECT_EQ(fleet::parseOptionName(text), option) << text;
    }
    // Unlike an empty option, an empty read-back has a meaning: true. The comparison is between
    // optionals, which keeps a typed no (false) apart from text that is not understood (no value).
    const std::pair<const char*, std::optional<bool>> readBacks[] = {
        {"", true},     {"1", true},         {"Yes", true},      {"TRUE", true},
        {"on", true},   {"0", false},        {"no", false},      {"False", false},
        {"OFF", false}, {"2", std::nullopt}, {"y", std::nullopt}};
    for (const auto& [text, value] : readBacks) {
        EXPECT_EQ(fleet::parseReadBack(text), value) << text;
    }
}

TEST(PrintableText, EscapesWhatATerminalOrALogWouldObey) {
    // The C1 case is written as two literals because the hex escape would otherwise take the
    // digits 3 and 1 of 31m into itself.
    const std::pair<std::string, std::string> cases[] = {
        {"Disk full", "Disk full"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, // UTF-8 stays
        {"bad\nOK main 1 written", "bad\\nOK main 1 written"},    // no forged line
        {"\x1B[31mred\x7F", "\\x1B[31mred\\x7F"},                 // escapes, DEL
        {"c1 \xC2\x9B"
         "31m",
         "c1 \\xC2\\x9B31m"},                                    // C1 CSI
        {"\xFF\xC3", "\\xFF\\xC3"},                              // not UTF-8
        {"\xC0\xAF \xED\xA0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"}, // overlong, surrogate
        {"back\\slash", "back\\slash"},                          // applied twice: same
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(util::printable(in), out) << in;
        // Escaping twice changes nothing because a backslash passes through unaltered. If it were
        // doubled, text escaped both where it arises and where it is printed would grow each time.
        EXPECT_EQ(util::printable(util::printable(in)), out) << in;
    }
    // At most the bytes asked for, the cut marked.
    EXPECT_EQ(util::printable(std::string(300, 'x'), 10), std::string(7, 'x') + "...");
}

TEST(FleetReport, OneRowPerGatewayInOrderReadableBySpreadsheets) {
    std::vector<fleet::FleetGateway> gateways(3);
    gateways[0].configuration = "Floor 1";
    gateways[0].address = "10.0.0.1";
    gateways[1].configuration = "Roof;east";
    gateways[1].address = "10.0.0.2";
    gateways[2].configuration = "Cellar";
    gateways[2].address = "10.0.0.3";
    std::vector<fleet::GatewayReport> reports(3);
    // Seconds are written with two decimals: 2.345 becomes 2.35, and the whole 10 of the next row
    // becomes 10.00.
    reports[0] = {fleet::GatewayResult::Updated, 2.345, 1069056, ""};
    // The equals sign is not the first character here, so the cell gets no apostrophe. It is
    // quoted for the separator and the quotes it contains, and those quotes are doubled.
    reports[1] = {fleet::GatewayResult::Failed, 10, 4096, "refused: \"no\"; =cmd"};
    reports[2] = {fleet::GatewayResult::NotStarted, 0, 0, "=HYPERLINK(\"x\")"};
    EXPECT_EQ(fleet::reportDocument(gateways, reports, ';'),
              "configuration;address;result;seconds;bytes_written;reason\n"
              "Floor 1;10.0.0.1;updated;2.35;1069056;\n"
              "\"Roof;east\";10.0.0.2;failed;10.00;4096;\"refused: \"\"no\"\"; =cmd\"\n"
              "Cellar;10.0.0.3;not started;0.00;0;\"'=HYPERLINK(\"\"x\"\")\"\n");
}

// A cell a spreadsheet would evaluate, also behind a tab or a carriage return it drops, keeps
// its text behind an apostrophe; a fleet file's quoted field brings the tab as typed.
TEST(FleetReport, CellsASpreadsheetWouldEvaluateStayText) {
    const fleet::FleetFile file =
        fleet::parseFleet("configuration,address\n\"\t=HYPERLINK(1)\",10.0.0.1\n", "/site");
    ASSERT_EQ(file.lines.size(), 1u);
    // The apostrophe and the quoting are separate steps: the cell with a carriage return needs
    // both, the one with a tab only the apostrophe. A leading minus is marked even before a plain
    // number, while Floor=1 stays as it is because its equals sign is not leading.
    const std::pair<std::string, std::string> cases[] = {
        {file.lines[0].configuration, "'\t=HYPERLINK(1)"},
        {"=1+1", "'=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-2", "'-2"},
        {"Floor=1", "Floor=1"},
    };
    for (const auto& [configuration, cell] : cases) {
        std::vector<fleet::FleetGateway> gateways(1);
        gateways[0].configuration = configuration;
        gateways[0].address = "10.0.0.1";
        // A default report reads as not started, with zero seconds and bytes and no reason, which
        // gives the fixed tail of the expected row.
        const std::vector<fleet::GatewayReport> reports(1);
        EXPECT_EQ(fleet::reportDocument(gateways, reports, ','),
                  "configuration,address,result,seconds,bytes_written,reason\n" + cell +
                      ",10.0.0.1,not started,0.00,0,\n")
            << util::printable(configuration);
    }
}

} // namespace
