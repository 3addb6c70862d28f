/*
 * Checks how two DALI XML documents are read into fixed tables and written back. Most tests share
 * a fixture that owns a temporary folder: a test puts raw XML there, or saves a filled
 * DaliAccessValues, and then loads the files into a fresh object to compare with defaults or with
 * what was saved. Reading and writing are not mirror images, because the reader carries on past
 * blank rows while the writer stops at the first one. Tests that expect errors inspect the read or
 * write report themselves. The last test covers a separate reader that keeps every row and enables
 * rules more strictly.
 */
#include "dali/DaliDocuments.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// GoogleTest constructs a new fixture object for each test, so m_dir is made anew and no document
// carries over. The missing-file test depends on that, since it must find neither file.
class DaliDocuments : public ::testing::Test {
protected:
    std::filesystem::path daliFile() const { return m_dir / "DALI_Access.xml"; }
    std::filesystem::path dali2File() const { return m_dir / "DALI2_Access.xml"; }

    // Reads both documents into fresh values; fails the test on a read error.
    std::unique_ptr<dali::DaliAccessValues> readBack() {
        auto values = std::make_unique<dali::DaliAccessValues>();
        const dali::ReadReport report = dali::readDaliDocuments(daliFile(), dali2File(), *values);
        // EXPECT is needed here because the ASSERT macros only work in functions returning void. A
        // failed read is therefore recorded and the test goes on with whatever values came back.
        EXPECT_TRUE(report.ok());
        return values;
    }

    // The body goes in unescaped, so a test can pass elements in any order, duplicates, or
    // deliberately broken markup.
    void writeDevices(const std::string& body) {
        writeFile(daliFile(), "<DALI_Access>" + body + "</DALI_Access>");
    }
    // Both sections are written even when an argument is empty, so a test of a missing section has
    // to write the file itself.
    void writeRules(const std::string& functions, const std::string& rules) {
        writeFile(dali2File(), "<DALI2_Access><DALI2_Functions_Rules>" + functions +
                                   "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>" + rules +
                                   "</DALI2_SetAccess_Rules></DALI2_Access>");
    }

    TempDir m_dir;
};

TEST_F(DaliDocuments, MissingFilesGiveDefaultsAndWriteTheEmptyDocuments) {
    const auto values = readBack();
    for (const dali::DeviceRow& d : values->devices) {
        EXPECT_EQ(d, (dali::DeviceRow{"N", "N", "None"}));
    }
    for (const dali::RuleRow& r : values->rules) {
        EXPECT_EQ(r, dali::RuleRow{});
        // The comparison above would hold for either default, so this line is what fixes a blank
        // rule as enabled.
        EXPECT_TRUE(r.enable);
    }
    for (const dali::FunctionRow& f : values->functions) {
        EXPECT_EQ(f, dali::FunctionRow{});
    }

    ASSERT_TRUE(dali::writeDaliDocuments(daliFile(), dali2File(), *values).ok());
    const std::string dali = readFile(daliFile());
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the text. A declaration or line break before the root would fail it.
    EXPECT_EQ(dali.rfind("<DALI_Access><DALI_ID_DEVICE_0>0</DALI_ID_DEVICE_0>"
                         "<DALI_ID_DEVICE_0_MIN_MAN_VALUE>0</DALI_ID_DEVICE_0_MIN_MAN_VALUE>"
                         "<DALI_ID_DEVICE_0_RECALL_LEVEL>None</DALI_ID_DEVICE_0_RECALL_LEVEL>",
                         0),
              0u);
    EXPECT_NE(dali.find("</DALI_Access><!--SW_VERSION = 1.400-->"), std::string::npos);
    // With no filled row, each section shrinks to a self-closing element but is still present, and
    // the version comment follows the root without a line break.
    EXPECT_EQ(readFile(dali2File()), "<DALI2_Access><DALI2_Functions_Rules/>"
                                     "<DALI2_SetAccess_Rules/></DALI2_Access>"
                                     "<!--SW_VERSION = 1.400-->");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(dali.c_str()));
    int count = 0;
    std::string last;
    for (const pugi::xml_node n : doc.first_child().children()) {
        ++count;
        last = n.name();
    }
    // Unlike rules and functions, devices are written even when they hold defaults: 64 devices
    // with 3 elements each give 192.
    EXPECT_EQ(count, 192);
    EXPECT_EQ(last, "DALI_ID_DEVICE_63_RECALL_LEVEL");
}

TEST_F(DaliDocuments, DeviceFlagsAreExactlyOneAndRecallTextsExact) {
    // Device 2 has a blank after the 1, which shows that flags are compared untrimmed. Device 3
    // has its second element before its flag, which shows that elements are found by name and not
    // by position.
    writeDevices("<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"
                 "<DALI_ID_DEVICE_1>Y</DALI_ID_DEVICE_1>"
                 "<DALI_ID_DEVICE_2>1 </DALI_ID_DEVICE_2>"
                 "<DALI_ID_DEVICE_3_MIN_MAN_VALUE>1</DALI_ID_DEVICE_3_MIN_MAN_VALUE>"
                 "<DALI_ID_DEVICE_3>1</DALI_ID_DEVICE_3><DALI_ID_DEVICE_3>0</DALI_ID_DEVICE_3>"
                 "<DALI_ID_DEVICE_4_RECALL_LEVEL>Recall Old Value Level for Switch"
                 "</DALI_ID_DEVICE_4_RECALL_LEVEL>"
                 "<DALI_ID_DEVICE_5_RECALL_LEVEL>recall old value level for switch"
                 "</DALI_ID_DEVICE_5_RECALL_LEVEL>"
                 "<DALI_ID_DEVICE_6_RECALL_LEVEL>Recall Min-Max Level for Switch"
                 "</DALI_ID_DEVICE_6_RECALL_LEVEL>"
                 "<DALI_ID_DEVICE_63>1</DALI_ID_DEVICE_63>");
    const auto v = readBack();
    EXPECT_EQ(v->devices[0].enable, "Y");
    EXPECT_EQ(v->devices[1].enable, "N");
    EXPECT_EQ(v->devices[2].enable, "N");
    EXPECT_EQ(v->devices[3].enable, "Y"); // the first of two counts
    EXPECT_EQ(v->devices[3].minMax, "Y");
    EXPECT_EQ(v->devices[4].recallLevel, "Recall Old Value Level for Switch");
    // This text differs from the accepted one only in letter case, and that is enough to fall back
    // to the default.
    EXPECT_EQ(v->devices[5].recallLevel, "None");
    EXPECT_EQ(v->devices[6].recallLevel, "Recall Min-Max Level for Switch");
    EXPECT_EQ(v->devices[63].enable, "Y");
}

TEST_F(DaliDocuments, RootNameIsNotExaminedAndDeclarationCommentsIndentationAreSkipped) {
    // The root is called Whatever here, yet device 7 must still be found under it.
    writeFile(daliFile(), "<?xml version=\"1.0\"?>\n<!-- hand made -->\n<Whatever>\n"
                          "  <DALI_ID_DEVICE_7>1</DALI_ID_DEVICE_7>\n</Whatever>\n");
    writeFile(dali2File(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- x -->\n"
                           "<DALI2_Access>\n  <DALI2_SetAccess_Rules>\n"
                           "    <row DeviceSensor=\"Sensor\"/>\n  </DALI2_SetAccess_Rules>\n"
                           "</DALI2_Access>\n<!--SW_VERSION = 1.400-->\n");
    const auto v = readBack();
    EXPECT_EQ(v->devices[7].enable, "Y");
    EXPECT_EQ(v->rules[0].deviceSensor, "Sensor");
    EXPECT_EQ(v->functions[0], dali::FunctionRow{}); // missing section: empty
}

TEST_F(DaliDocuments, DocumentsWithoutElementsReadAsEmpty) {
    // One file has no content and the other only a comment. Neither counts as a read error,
    // because readBack expects a clean report for both.
    writeFile(daliFile(), "");
    writeFile(dali2File(), "<!--SW_VERSION = 1.400-->");
    const auto v = readBack();
    EXPECT_EQ(v->devices[0], dali::DeviceRow{});
    EXPECT_EQ(v->rules[0], dali::RuleRow{});

    writeFile(daliFile(), "not a document");
    dali::DeviceTable devices;
    EXPECT_TRUE(dali::readDaliAccess(daliFile(), devices));
}

TEST_F(DaliDocuments, RuleEnableIsUntickedOnlyByExactN) {
    // Rows 1 to 3 have no DeviceSensor, yet the row with mnemonic x must land at index 3. The
    // reader keeps blank rows in place, so file position equals table index.
    writeRules("", "<row Enable=\"N\" DeviceSensor=\"Device\"/><row Enable=\"n\"/>"
                   "<row/><row Enable=\"Y\" Mnemonic=\"x\"/>");
    const auto v = readBack();
    EXPECT_FALSE(v->rules[0].enable);
    EXPECT_TRUE(v->rules[1].enable);
    EXPECT_TRUE(v->rules[2].enable);
    EXPECT_TRUE(v->rules[3].enable);
    EXPECT_EQ(v->rules[3].mnemonic, "x");
    EXPECT_EQ(v->rules[3].type, ""); // missing attribute: blank
}

TEST_F(DaliDocuments, RowsBeyondTheTablesAreIgnoredAndElementNamesNotChecked) {
    // Counting starts at 1, so the mnemonic is always the index plus one: functions[249] must hold
    // 250 and rules[255] must hold 256. The surplus rows are dropped without an error, since
    // readBack demands a clean report. The function rows are named f to show that the element name
    // does not matter.
    std::string functions;
    for (int i = 1; i <= 260; ++i) {
        functions += "<f Mnemonic=\"" + std::to_string(i) + "\"/>";
    }
    std::string rules;
    for (int i = 1; i <= 300; ++i) {
        rules += "<row Mnemonic=\"" + std::to_string(i) + "\"/>";
    }
    writeRules(functions, rules);
    const auto v = readBack();
    EXPECT_EQ(v->functions[0].mnemonic, "1");
    EXPECT_EQ(v->functions[249].mnemonic, "250");
    EXPECT_EQ(v->rules[255].mnemonic, "256");
}

TEST_F(DaliDocuments, WritingStopsAtTheFirstEmptyRow) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    // The function text decides whether a function row counts as filled. Row 2 holds only blanks,
    // so writing ends there and Dim Up in row 3 is not saved.
    v->functions[0].function = "Toggle";
    v->functions[1].function = "Set Out";
    v->functions[2].function = "  "; // empty when trimmed
    v->functions[3].function = "Dim Up";
    v->rules[0].deviceSensor = "Device";
    // For rules the deciding field is deviceSensor. Row 1 has a mnemonic but no sensor, so it ends
    // the section and the filled row 2 is lost with it.
    v->rules[1].enable = true;
    v->rules[1].mnemonic = "no Dev/Sen";
    v->rules[2].deviceSensor = "Sensor";
    ASSERT_TRUE(dali::writeDaliDocuments(daliFile(), dali2File(), *v).ok());
    const auto back = readBack();
    EXPECT_EQ(back->functions[1].function, "Set Out");
    EXPECT_EQ(back->functions[2], dali::FunctionRow{});
    EXPECT_EQ(back->functions[3], dali::FunctionRow{});
    EXPECT_EQ(back->rules[0].deviceSensor, "Device");
    EXPECT_EQ(back->rules[1], dali::RuleRow{});
    EXPECT_EQ(back->rules[2], dali::RuleRow{});
}

TEST_F(DaliDocuments, AttributesAreWrittenInOrderAndDeviceFlagsFromTrimmedY) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    // The writer trims the flag and ignores its case, so " y " becomes 1, while "yes" is not a
    // match and becomes 0.
    v->devices[0] = {" y ", "N", "Recall Min-Max Level for Switch"};
    // The recall text is written as it stands. The check against known texts happens on reading,
    // where a wrongly cased one became None.
    v->devices[1] = {"yes", "Y", "anything"};
    v->functions[0] = {"Toggle", "No Condition", "1", "DALI Broadcast", "", "0", ""};
    v->rules[0].enable = false;
    v->rules[0].deviceSensor = "Device";
    const std::string dali = dali::daliAccessXml(v->devices);
    EXPECT_NE(dali.find("<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"), std::string::npos);
    EXPECT_NE(dali.find("<DALI_ID_DEVICE_1>0</DALI_ID_DEVICE_1>"
                        "<DALI_ID_DEVICE_1_MIN_MAN_VALUE>1</DALI_ID_DEVICE_1_MIN_MAN_VALUE>"
                        "<DALI_ID_DEVICE_1_RECALL_LEVEL>anything</DALI_ID_DEVICE_1_RECALL_LEVEL>"),
              std::string::npos);
    // Blank cells are written as empty attributes and not left out, so each row carries its full
    // set in a fixed order.
    const std::string dali2 = dali::dali2AccessXml(v->functions, v->rules);
    EXPECT_NE(dali2.find("<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" "
                         "Channel=\"DALI Broadcast\" Val=\"\" Next_Function=\"0\" Mnemonic=\"\"/>"),
              std::string::npos);
    EXPECT_NE(dali2.find("<row Enable=\"N\" DeviceSensor=\"Device\" Type=\"\" ChannelNumber=\"\" "
                         "Instance=\"\" Command=\"\" TimeSend=\"\" TimeOut=\"\" Function=\"\" "
                         "Position=\"\" NumBytes=\"\" Mnemonic=\"\"/>"),
              std::string::npos);
}

TEST_F(DaliDocuments, OddCellTextsSurviveSaveAndReadUnchanged) {
    // XML parsers normally turn raw tabs and line breaks inside attribute values into blanks, so
    // these cells survive only if the writer and reader take care of them. The list also covers
    // quotes, markup characters, text that looks like an entity already, outer blanks, characters
    // of two to four bytes, and a very long cell that must not be cut.
    const std::string odd[] = {
        "\"quoted\" 'single'",
        "<tag> & &amp; ]]> -->",
        "line one\nline two\r\nthree\rfour",
        "\ttab and  two blanks ",
        "  leading and trailing  ",
        "Ingresso \xC3\xA8 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
        "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x92\xA1",
        std::string(20000, 'x') + "\xC3\xA9",
    };
    auto v = std::make_unique<dali::DaliAccessValues>();
    int i = 0;
    for (const std::string& text : odd) {
        dali::FunctionRow& f = v->functions[static_cast<std::size_t>(i)];
        // The prefix keeps the deciding column filled whatever text is added to the list, so no
        // row can end the writing early. The same holds for the D before the sensor text.
        f = {"Toggle" + text, text, text, text, text, text, text};
        dali::RuleRow& r = v->rules[static_cast<std::size_t>(i)];
        r.enable = i % 2 == 0;
        r.deviceSensor = "D" + text;
        r.type = r.channelNumber = r.instance = r.command = r.timeSend = r.timeOut = text;
        r.function = r.position = r.numBytes = r.mnemonic = text;
        ++i;
    }
    ASSERT_TRUE(dali::writeDaliDocuments(daliFile(), dali2File(), *v).ok());
    const auto back = readBack();
    for (std::size_t k = 0; k < std::size(odd); ++k) {
        EXPECT_EQ(back->functions[k], v->functions[k]) << k;
        EXPECT_EQ(back->rules[k], v->rules[k]) << k;
    }
    // Comparing whole tables also proves that the rows after the odd ones came back as defaults.
    EXPECT_EQ(back->functions, v->functions);
    EXPECT_EQ(back->rules, v->rules);
}

TEST_F(DaliDocuments, FullTablesRoundTrip) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    for (std::size_t n = 0; n < v->devices.size(); ++n) {
        // A nonzero remainder counts as true, so device 0 gets N, Y and the recall text, while
        // device 1 gets Y, N and None. As 2, 3 and 5 share no factor, all eight combinations occur
        // within the first 30 devices.
        v->devices[n] = {n % 2 ? "Y" : "N", n % 3 ? "N" : "Y",
                         n % 5 ? "None" : "Recall Old Value Level for Switch"};
    }
    for (std::size_t n = 0; n < v->functions.size(); ++n) {
        // The row number in the value and mnemonic makes each row unique, so a shifted, swapped or
        // missing row shows up.
        v->functions[n] = {
            "Set Out", "No Condition",         std::to_string(n), "DALI Channel 1", "",
            "",        "f" + std::to_string(n)};
    }
    for (std::size_t n = 0; n < v->rules.size(); ++n) {
        // Every fourth rule, starting with rule 0, is disabled, so both states of the flag are
        // saved across the table.
        v->rules[n].enable = n % 4 != 0;
        v->rules[n].deviceSensor = "Sensor";
        v->rules[n].mnemonic = "r" + std::to_string(n);
    }
    ASSERT_TRUE(dali::writeDaliDocuments(daliFile(), dali2File(), *v).ok());
    const auto back = readBack();
    EXPECT_EQ(back->devices, v->devices);
    EXPECT_EQ(back->functions, v->functions);
    EXPECT_EQ(back->rules, v->rules);
}

TEST_F(DaliDocuments, MalformedDocumentReportsFileAndReasonAndGivesDefaults) {
    // The broken element is never closed, so the root's end tag does not match. The valid flag
    // before it must not get through either.
    writeDevices("<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0><broken>");
    writeFile(dali2File(), "<DALI2_Access><DALI2_SetAccess_Rules><row DeviceSensor=\"x\" "
                           "Mnemonic=\"a\"></DALI2_SetAccess_Rules></DALI2_Access>");
    auto v = std::make_unique<dali::DaliAccessValues>();
    // These leftovers must be gone after the call: a failed read resets the tables instead of
    // keeping old or half-read values.
    v->devices[0].enable = "Y";
    v->rules[0].mnemonic = "stale";
    const dali::ReadReport report = dali::readDaliDocuments(daliFile(), dali2File(), *v);
    ASSERT_TRUE(report.daliAccess);
    // Both errors are set, so a failure in the first document does not keep the second from being
    // read and reported.
    ASSERT_TRUE(report.dali2Access);
    EXPECT_EQ(report.daliAccess->path, daliFile());
    EXPECT_FALSE(report.daliAccess->reason.empty());
    EXPECT_EQ(v->devices[0].enable, "N");
    EXPECT_EQ(v->rules[0], dali::RuleRow{});
    EXPECT_TRUE(report.dali2Access->notWellFormed());
}

TEST_F(DaliDocuments, FailedSavesReportWhichFileAndLeaveTheOldOne) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    v->devices[0].enable = "Y";
    lang::StringTable table;
    // The table must be filled before its texts are looked up, because the checks below search the
    // error message for them.
    table.Fill_English_Table();

    // Folder missing: nothing written.
    const auto missing = m_dir.path() / "gone";
    dali::WriteReport r =
        dali::writeDaliDocuments(missing / "DALI_Access.xml", missing / "DALI2_Access.xml", *v);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.firstWritten);
    EXPECT_EQ(r.error->path, missing / "DALI_Access.xml");
    // The hint that only the first document was saved would mislead here, as nothing was written.
    EXPECT_EQ(dali::writeErrorText(table, r).find(table.text(lang::added::kDaliFirstSavedOnly)),
              std::string::npos);

    // DALI2_Access.xml cannot be replaced (a folder in its place): neither document changes,
    // the two stay one set, and the report names the one in the way.
    writeFile(daliFile(), "<DALI_Access/>");
    // A folder that is not empty cannot be replaced by a file, which makes the save fail for the
    // second document alone.
    std::filesystem::create_directories(dali2File() / "sub");
    writeFile(dali2File() / "sub" / "keep", "x");
    r = dali::writeDaliDocuments(daliFile(), dali2File(), *v);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.firstWritten);
    EXPECT_EQ(r.error->path, dali2File());
    // The first path could be written without trouble, yet it keeps its old content. A failure on
    // the second document must be noticed before the first is changed for good.
    EXPECT_EQ(readFile(daliFile()), "<DALI_Access/>");
    EXPECT_EQ(readFile(dali2File() / "sub" / "keep"), "x");
    const std::string text = dali::writeErrorText(table, r);
    EXPECT_EQ(text.rfind(table.text(lang::added::kDaliDocumentNotSaved), 0), 0u);
    EXPECT_NE(text.find(dali2File().string()), std::string::npos);
    EXPECT_EQ(text.find(table.text(lang::added::kDaliFirstSavedOnly)), std::string::npos);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) {
        left.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before comparing. The digit
    // 2 sorts before the underscore.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"DALI2_Access.xml", "DALI_Access.xml"}))
        << "nothing of the writer is left";
}

} // namespace

namespace {

// The report's reading: every row, with a rule enabled only as the build enables it.
TEST(Dali2AllRows, TakesEveryRowAndEnablesOnlyExactY) {
    TempDir dir;
    std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
    // The same 260 rows overflow the fixed table in the test above, but here all of them are kept.
    for (int i = 1; i <= 260; ++i) {
        xml += "<row Function=\"Toggle\" Mnemonic=\"F" + std::to_string(i) + "\"/>";
    }
    xml +=
        "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
        "<row Enable=\"Y\" DeviceSensor=\"Sensor\"/><row Enable=\"N\"/><row/>"
        "<row Enable=\"n\"/><row Enable=\"Y \"/><!-- note --><row Enable=\"Y\" Mnemonic=\"last\"/>"
        "</DALI2_SetAccess_Rules></DALI2_Access>";
    writeFile(dir / "DALI2_Access.xml", xml);
    dali::Dali2Rows rows;
    ASSERT_FALSE(dali::readDali2Rows(dir / "DALI2_Access.xml", rows));
    ASSERT_EQ(rows.functions.size(), 260u);
    EXPECT_EQ(rows.functions.back().mnemonic, "F260");
    std::vector<bool> enabled;
    for (const dali::RuleRow& r : rows.rules) {
        enabled.push_back(r.enable);
    }
    // The six flags follow file order, and the comment between rows adds none. A missing Enable or
    // a lowercase n gives false here, while the table reader treats both as enabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(rows.rules[0].deviceSensor, "Sensor");
    EXPECT_EQ(rows.rules.back().mnemonic, "last");

    writeFile(dir / "broken.xml", "<DALI2_Access>");
    // The result is set on failure, the opposite of a success flag. The same rows object still
    // holds 260 functions from the first read, so this also shows that a failed read clears it.
    EXPECT_TRUE(dali::readDali2Rows(dir / "broken.xml", rows));
    EXPECT_TRUE(rows.functions.empty());
    // A file that does not exist is no error, in line with the table reader.
    EXPECT_FALSE(dali::readDali2Rows(dir / "missing.xml", rows));
}

} // namespace
