#include "image/DaliTables.h"
#include "dali/DaliChecks.h"
#include "dali/DaliDocuments.h"
#include "image/ImageFixture.h"
#include "image/ParameterBlock.h"

#include <bit>
#include <gmock/gmock.h>

using image::kBankDeviceTable;
using image::kBankFunctionTable;
using image::kBankRuleTable;
using image::kFunctionRecordSize;
using image::kRuleRecordSize;
using testing::Each;
using testing::ElementsAre;
using testing_support::bytes;
using testing_support::writeFile;

namespace {

class DaliTablesTest : public testing_support::ImageFixture {
protected:
    // The index k counts enabled rules only, from 0, and not rows of the XML.
    std::vector<std::uint8_t> rule(std::size_t k) const {
        return bytes(bankBytes(kBankRuleTable + k * kRuleRecordSize, kRuleRecordSize));
    }
    // Reads four bytes from a byte offset within the record, low byte first. Fields narrower than
    // that bring their neighbours along, so callers must mask them.
    std::uint32_t ruleWord(std::size_t k, std::size_t field) const {
        return image::get32(images.bank, kBankRuleTable + k * kRuleRecordSize + field);
    }
    // The first function row of the XML is n = 1; n = 0 is the record that stays zero.
    std::vector<std::uint8_t> function(std::size_t n) const {
        return bytes(bankBytes(kBankFunctionTable + n * kFunctionRecordSize, kFunctionRecordSize));
    }
    // The words follow a four-byte head, so device 7 lies at 4 + 2 * 7 = 18.
    std::uint16_t deviceWord(std::size_t i) const {
        return image::get16(images.bank, kBankDeviceTable + 4 + 2 * i);
    }
    // An enabled rule with these attributes.
    static std::string ruleRow(const std::string& attributes) {
        return "<row Enable=\"Y\" " + attributes + "/>";
    }
    // A sensor rule with its required attributes unless `more` gives them.
    static std::string sensorRule(const std::string& more) {
        // A default is added only if its name followed by "=" is not in the text already. With
        // NumBytes="2" passed in, only the Function default is put in front; giving NumBytes twice
        // in one element would not be well-formed XML.
        std::string required;
        for (const char* a : {"NumBytes=\"1\"", "Function=\"0 - None\""}) {
            const std::string name = std::string(a).substr(0, std::string(a).find('='));
            if (more.find(name + "=") == std::string::npos) {
                required += std::string(a) + " ";
            }
        }
        return ruleRow("DeviceSensor=\"Sensor\" " + required + more);
    }
    static std::string functionRow(const std::string& attributes) {
        return "<row " + attributes + "/>";
    }
};

TEST_F(DaliTablesTest, DeviceWordCarriesPresenceDimmingAndRecallBits) {
    useFixture("DALI_Access_device7.xml", "DALI_Access.xml");
    build();
    EXPECT_EQ(deviceWord(7), 0x8011);
    // The same word as raw bytes at offset 18, which pins that the low byte comes first;
    // deviceWord alone could not show a mistake in the fixed offset.
    EXPECT_THAT(bytes(bankBytes(kBankDeviceTable + 18, 2)), ElementsAre(0x11, 0x80));
    // Walks all 81 words, so a bit written to a neighbouring device would show up.
    for (std::size_t i = 0; i < 81; ++i) {
        if (i != 7) {
            EXPECT_EQ(deviceWord(i), 0) << "device word " << i;
        }
    }
    EXPECT_EQ(image::get32(images.bank, kBankDeviceTable), 0u);
}

TEST_F(DaliTablesTest, DeviceEntriesAreReadByExactNameAndText) {
    writeFile(dir / "DALI_Access.xml",
              "<DALI_Access>"
              "<DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0>"
              "<DALI_ID_DEVICE_0_MIN_MAN_VALUE>1</DALI_ID_DEVICE_0_MIN_MAN_VALUE>"
              "<DALI_ID_DEVICE_0_RECALL_LEVEL>Recall Min-Max Level for Switch"
              "</DALI_ID_DEVICE_0_RECALL_LEVEL>"
              "<DALI_ID_DEVICE_0>0</DALI_ID_DEVICE_0>"   // the first one counts
              "<DALI_ID_DEVICE_01>1</DALI_ID_DEVICE_01>" // not device 1
              "<DALI_ID_DEVICE_2>Y</DALI_ID_DEVICE_2>"   // only "1" is on
              "<DALI_ID_DEVICE_3>1 </DALI_ID_DEVICE_3>"
              "<DALI_ID_DEVICE_4_RECALL_LEVEL>recall min-max level for switch"
              "</DALI_ID_DEVICE_4_RECALL_LEVEL>"
              "<DALI_ID_DEVICE_63>1</DALI_ID_DEVICE_63>"
              "<DALI_ID_DEVICE_64>1</DALI_ID_DEVICE_64>" // a group word is never set
              "</DALI_Access>");
    build();
    // 0x8000 is the presence bit, as device 63 below shows on its own; the minimum value and the
    // recall text together add 0x000C. The later entry with 0 does not clear the word.
    EXPECT_EQ(deviceWord(0), 0x800C);
    // Each of these misses by one detail: the name has a leading zero, the text is Y, a blank
    // follows the 1, or the recall text is in lower case.
    for (std::size_t i : {1, 2, 3, 4}) {
        EXPECT_EQ(deviceWord(i), 0) << i;
    }
    EXPECT_EQ(deviceWord(63), 0x8000);
    EXPECT_EQ(deviceWord(64), 0);
}

TEST_F(DaliTablesTest, WorkedExamplesSerialiseByteForByte) {
    useFixture("DALI2_Access_rules.xml", "DALI2_Access.xml");
    build();
    // The word is a sum: 2 * 524288 for the event, 262144 for the sensor flag, 1 * 16384 for the
    // type and 5 * 256 for the channel, which gives 1328384 or 0x00144500.
    EXPECT_EQ(ruleWord(0, 0), 0x00144500u);
    // After the identification word come 1000 (0x03E8) at offset 4 and 5000 (0x1388) at offset 8,
    // position 3 in two bytes at 12, the command byte at 14 and function 1 at 16.
    EXPECT_THAT(rule(0), ElementsAre(0x00, 0x45, 0x14, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x88, 0x13,
                                     0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00));
    // Next function 2, function code 20, condition 1, then at offset 4 the float 0x40400000, which
    // is 3.0. Channel code 64 and value 200 follow at offsets 8 and 9.
    EXPECT_THAT(function(1), ElementsAre(0x02, 0x14, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40, 0xC8,
                                         0x00, 0x00));
}

TEST_F(DaliTablesTest, DisabledRulesLeaveNoGapsAndCountsGoToTheBlock) {
    useFixture("DALI2_Access_rules.xml", "DALI2_Access.xml");
    build();
    // rules Y, N, Y: the third (a Led Lamp device at position 9) is record 1
    EXPECT_EQ(ruleWord(1, 0), 2u * 256 + 6u * 16384);
    // Offset 4 holds TimeSend, which shows that the whole third row moved up and not just its
    // first word.
    EXPECT_EQ(ruleWord(1, 4), 2000u);
    EXPECT_THAT(rule(2), Each(0));
    EXPECT_EQ(par32(image::par::kEnabledRuleCount), 2u);
    // The count is the highest position among enabled rules plus one, so positions 3 and 9 give 10
    // and not 2.
    EXPECT_EQ(par32(image::par::kRulePositionCount), 10u); // positions 3 and 9
    // three functions fill records 1 to 3; record 0 and the rest stay zero
    EXPECT_THAT(function(0), Each(0));
    // The last function has no successor, hence the leading 0. The bytes at offset 4 are
    // 0x41480000, the float 12.5.
    EXPECT_THAT(function(3), ElementsAre(0, 18, 3, 0, 0x00, 0x00, 0x48, 0x41, 3, 128, 0, 0));
    // Records 0 to 3 are accounted for, so the 252 that are left complete a table of 256.
    EXPECT_THAT(
        bytes(bankBytes(kBankFunctionTable + 4 * kFunctionRecordSize, 252 * kFunctionRecordSize)),
        Each(0));
}

TEST_F(DaliTablesTest, WithoutEnabledRulesThePositionCountStaysZero) {
    // Only an exact capital Y enables a rule: N, a missing attribute and a small y all leave it
    // out, and their positions 40 to 42 must not reach the count.
    writeDali2("", "<row Enable=\"N\" DeviceSensor=\"Device\" Position=\"40\"/>"
                   "<row DeviceSensor=\"Device\" Position=\"41\" Function=\"1 - x\"/>"
                   "<row Enable=\"y\" DeviceSensor=\"Device\" Position=\"42\"/>");
    build();
    EXPECT_EQ(par32(image::par::kEnabledRuleCount), 0u);
    EXPECT_EQ(par32(image::par::kRulePositionCount), 0u);
    EXPECT_THAT(rule(0), Each(0));
}

// One attribute of a sensor rule and the number it should leave in the record, where width is the
// size of the field in bytes.
struct RuleCase {
    const char* attributes;
    std::size_t field; // offset in the record
    int width;
    std::uint32_t expected;
};

class RuleFieldTest : public DaliTablesTest, public testing::WithParamInterface<RuleCase> {};

// Fields are added into the first word and not masked to separate bits. Channel 255 gives 65280,
// which reaches into the bits of the type, worth 16384 each. Event 65535 times 524288 keeps only
// its low 32 bits, 0xFFF80000, and the sensor flag makes that 0xFFFC0000. Out of range numbers
// differ by field: TimeOut -1 wraps to all ones, position 70000 keeps its low 16 bits, 4464, but
// position -4 becomes 0.
TEST_P(RuleFieldTest, ConvertsTheAttribute) {
    writeDali2("", sensorRule(GetParam().attributes));
    build();
    std::uint32_t v = ruleWord(0, GetParam().field);
    // Keeps the low bytes of the field: width 2 gives the mask 0xFFFF, which drops the command
    // byte behind the position. Width 4 must skip this, since shifting a 32-bit value by 32 is
    // undefined.
    if (GetParam().width < 4) {
        v &= (1u << (8 * GetParam().width)) - 1;
    }
    EXPECT_EQ(v, GetParam().expected) << GetParam().attributes;
}

// Sensor rules; the identification word adds 262144 for the sensor flag.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleFieldTest,
    testing::Values(
        RuleCase{"Type=\"Light Sensor\"", 0, 4, 4u * 16384 + 262144},
        RuleCase{"Type=\"Dimmer\"", 0, 4, 262144}, // a device type on a sensor: last row
        // The type the check accepts is the type the device gets: letter case and edge blanks
        // do not count.
        RuleCase{"Type=\"push button\"", 0, 4, 1u * 16384 + 262144},
        RuleCase{"Type=\" RELATIVE input \"", 0, 4, 6u * 16384 + 262144},
        RuleCase{"Type=\"Push  Button\"", 0, 4, 262144},  // a blank inside: none of the list
        RuleCase{"Instance=\"300\"", 0, 4, 44u + 262144}, // low 8 bits
        RuleCase{"ChannelNumber=\"255\"", 0, 4, 255u * 256 + 262144}, // carries into the type
        RuleCase{"NumBytes=\"2\"", 0, 4, 262144u + 536870912u},
        RuleCase{"Event=\"Button Stuck\"", 0, 4, 262144u + 15u * 524288},
        RuleCase{"Event=\"300\"", 0, 4, 262144u + 300u * 524288},
        RuleCase{"Event=\"65535\"", 0, 4, 262144u + 65535u * 524288u}, // modulo 2^32
        RuleCase{"Event=\"short press\"", 0, 4, 262144},
        RuleCase{"TimeSend=\"100000000\"", 4, 4, 100000000},
        RuleCase{"TimeOut=\"-1\"", 8, 4, 0xFFFFFFFFu}, RuleCase{"Position=\"1440\"", 12, 2, 1440},
        RuleCase{"Position=\"70000\"", 12, 2, 70000 & 0xFFFF},
        RuleCase{"Position=\"-4\"", 12, 2, 0}, RuleCase{"Command=\"161\"", 14, 1, 161},
        RuleCase{"Function=\"7 - Kitchen\"", 16, 4, 7}, RuleCase{"Function=\"12 - \"", 16, 4, 12},
        RuleCase{"Function=\"7\"", 16, 4, 0}, // no blank: no function
        RuleCase{"Function=\"\"", 16, 4, 0}, RuleCase{"Function=\"x - Kitchen\"", 16, 4, 0}));

TEST_F(DaliTablesTest, DeviceRuleTypesAndPositionMark) {
    writeDali2("", ruleRow("DeviceSensor=\"Device\" Type=\"Sequencer\" Position=\"4\" "
                           "Function=\"0 - None\"") +
                       ruleRow("DeviceSensor=\"Device\" Type=\"Push Button\" Position=\"9\" "
                               "Function=\"0 - None\"") +
                       ruleRow("DeviceSensor=\"Device\" Position=\"x\" Function=\"0 - None\""));
    build();
    // Device rules carry no sensor flag, so the word is the type code alone, 9 * 16384 = 147456.
    EXPECT_EQ(ruleWord(0, 0), 9u * 16384);
    EXPECT_EQ(ruleWord(1, 0), 0u); // a sensor type on a device: last row
    // Position 9 in the second rule sets the count; the unreadable position of the third does not
    // change it, although that rule is still counted as enabled below.
    EXPECT_EQ(par32(image::par::kRulePositionCount), 10u);
    EXPECT_EQ(par32(image::par::kEnabledRuleCount), 3u);
}

TEST_F(DaliTablesTest, RuleLackingARequiredAttributeStopsTheBuildWithItsRow) {
    struct Case {
        std::string rules;
        // Rows count from 1 and include disabled ones, so the number matches the place in the XML
        // and not the record index.
        int row;
        const char* attribute;
    };
    // The last case lacks both attributes on its second row, which pins that NumBytes is reported
    // before Function.
    const Case cases[] = {
        {"<row Enable=\"N\"/>" + ruleRow("DeviceSensor=\"Sensor\" Function=\"0 - None\""), 2,
         "NumBytes"},
        {ruleRow("DeviceSensor=\"Device\" NumBytes=\"1\""), 1, "Function"},
        {sensorRule("") + ruleRow("DeviceSensor=\"Sensor\""), 2, "NumBytes"},
    };
    for (const Case& c : cases) {
        writeDali2("", c.rules);
        const image::ImageError e = buildError();
        EXPECT_EQ(e.kind, image::ImageError::Kind::MissingAttribute) << c.rules;
        EXPECT_EQ(e.row, c.row) << c.rules;
        EXPECT_EQ(e.attribute, c.attribute) << c.rules;
        EXPECT_EQ(e.path, dir / "DALI2_Access.xml");
    }
}

TEST_F(DaliTablesTest, DeviceRuleNeedsNoNumBytesAndDisabledRulesAreNotChecked) {
    // The disabled row lacks even DeviceSensor, and the device row lacks NumBytes, which only
    // sensor rules must have.
    writeDali2("",
               "<row Enable=\"N\"/>" + ruleRow("DeviceSensor=\"Device\" Function=\"0 - None\""));
    EXPECT_NO_THROW(build());
}

// The four bytes are the stored float, low byte first.
struct ValueCase {
    const char* value;
    char separator;
    std::uint8_t b0, b1, b2, b3;
};

TEST_F(DaliTablesTest, FunctionValueIsASinglePrecisionNumber) {
    // The bytes 00 00 80 3F are 1.0, which is also what empty and unreadable text such as "abc"
    // gives. Both comma and point work as decimal mark whichever separator is set, so "12,5" and
    // "12.5" are always 12.5. Event names give fixed numbers: Still Occupied 6, Presence Sensor 8,
    // Long Press Stop 12.
    const ValueCase cases[] = {
        {"Movement", ',', 0x00, 0x00, 0x80, 0x3F},
        {"No Movement", '.', 0x00, 0x00, 0x80, 0x3F},
        {"", ',', 0x00, 0x00, 0x80, 0x3F},
        {"abc", ',', 0x00, 0x00, 0x80, 0x3F},
        {"12.5", ',', 0x00, 0x00, 0x48, 0x41},
        {"12,5", ',', 0x00, 0x00, 0x48, 0x41},
        {"12.5", '.', 0x00, 0x00, 0x48, 0x41},
        {"12,5", '.', 0x00, 0x00, 0x48, 0x41},
        {"Still Occupied", ',', 0x00, 0x00, 0xC0, 0x40},
        {"Long Press Stop", ',', 0x00, 0x00, 0x40, 0x41},
        {"Presence Sensor", ',', 0x00, 0x00, 0x00, 0x41},
        {"1.000,5", ',', 0x00, 0x00, 0x80, 0x3F},
    };
    for (const ValueCase& c : cases) {
        writeDali2(functionRow(std::string("Function=\"Set Out\" Value=\"") + c.value + "\""), "");
        build(c.separator);
        // The value sits at offset 4 of its record, and skipping one record size first reaches
        // record 1, where the only function row lands.
        EXPECT_THAT(bytes(bankBytes(kBankFunctionTable + kFunctionRecordSize + 4, 4)),
                    ElementsAre(c.b0, c.b1, c.b2, c.b3))
            << c.value << " with separator " << c.separator;
    }
}

// What the dialog's check accepts as an event or occupancy value, blanks at its ends included,
// reaches the device as that value, not as a number that failed to read.
TEST_F(DaliTablesTest, ValueTheDialogAcceptsIsStoredAsTheDialogReadIt) {
    struct Case {
        const char* value;
        const char* condition;
        float stored;
    };
    const Case cases[] = {
        {"Short Press ", "When Equal to Value", 2.0f},
        {" Occupied", "AND Logic with Value", 2.0f},
        {"Still Vacant\t", "AND Logic with Value", 4.0f},
        {" 12,5 ", "When Greater to Value", 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        dali::FunctionTable functions;
        // Index 0 of the dialog's table is record 1 in the image.
        functions[0] = {"Set Out", c.condition, c.value, "DALI Channel 1", "0", "0", "m"};
        const dali::RuleTable rules;
        // No result means that the check found nothing to object to. This must hold first, or the
        // stored value would say nothing about input the dialog accepts.
        ASSERT_EQ(dali::Controllo_dati(functions, rules, ','), std::nullopt);
        // The file is written by the program's own writer, so the blanks pass through the same XML
        // as real settings do.
        writeFile(dir / "DALI2_Access.xml", dali::dali2AccessXml(functions, rules));
        build();
        // Reinterprets the 32 stored bits as a float; a plain conversion would turn the bit
        // pattern into a large number.
        EXPECT_EQ(std::bit_cast<float>(
                      image::get32(images.bank, kBankFunctionTable + kFunctionRecordSize + 4)),
                  c.stored);
    }
}

TEST_F(DaliTablesTest, FunctionCodesChannelsAndBytes) {
    struct Case {
        const char* attributes;
        std::size_t field;
        std::uint8_t expected;
    };
    // Channels keep their number, group n becomes 63 + n, so group 16 is 79, and broadcast is 80.
    // A group without a readable number falls back to 64, other unknown text to 0. Names are
    // case-sensitive: "toggle" gives 0, while "Toggle" is 20. A Val of 256 does not fit its byte
    // and becomes 0; it is not capped at 255.
    const Case cases[] = {
        {"Channel=\"DALI Broadcast\"", 8, 80},
        {"Channel=\"DALI Group 16\"", 8, 79},
        {"Channel=\"DALI Group 1\"", 8, 64},
        {"Channel=\"DALI Group x\"", 8, 64},
        {"Channel=\"DALI Channel 63\"", 8, 63},
        {"Channel=\"DALI Channel \"", 8, 0},
        {"Channel=\"Group 5\"", 8, 0},
        {"Channel=\"\"", 8, 0},
        {"Function=\"Ramp Stop\"", 1, 22},
        {"Function=\"toggle\"", 1, 0},
        {"Condition=\"NOR Logic with Value\"", 2, 8},
        {"Condition=\"x\"", 2, 0},
        {"Val=\"255\"", 9, 255},
        {"Val=\"256\"", 9, 0},
        {"Val=\"\"", 9, 0},
        {"Next_Function=\"250\"", 0, 250},
        {"Next_Function=\"\"", 0, 0},
    };
    for (const Case& c : cases) {
        writeDali2(functionRow(c.attributes), "");
        build();
        EXPECT_EQ(function(1)[c.field], c.expected) << c.attributes;
    }
}

TEST_F(DaliTablesTest, MissingListsReadAsEmpty) {
    writeFile(dir / "DALI2_Access.xml", "<DALI2_Access/>");
    build();
    // Without rows nothing is written to these 8192 bytes, not even default records.
    EXPECT_THAT(bytes(bankBytes(0, 8192)), Each(0));
}

TEST_F(DaliTablesTest, MoreRulesOrFunctionsThanTheTablesHoldAreRefused) {
    auto repeat = [](const std::string& row, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += row;
        }
        return s;
    };
    const std::string rule =
        ruleRow("DeviceSensor=\"Device\" Function=\"0 - None\" Position=\"1\"");
    const std::string toggle = functionRow("Function=\"Toggle\"");

    // The largest document that fits: 256 rules, and 255 functions because record 0 is not used.
    // The extra disabled rule shows that the limit applies to enabled rules only.
    writeDali2(repeat(toggle, 255), repeat(rule, 256) + "<row Enable=\"N\"/>");
    build();
    EXPECT_EQ(par32(image::par::kEnabledRuleCount), 256u);
    // The last function reached the last record, with the code of Toggle.
    EXPECT_EQ(function(255)[1], 20);

    writeDali2("", repeat(rule, 257));
    image::ImageError e = buildError();
    EXPECT_EQ(e.kind, image::ImageError::Kind::TooManyRules);
    // The error carries the number found, one more than the table holds, and not the limit.
    EXPECT_EQ(e.count, 257);

    writeDali2(repeat(toggle, 256), "");
    e = buildError();
    EXPECT_EQ(e.kind, image::ImageError::Kind::TooManyFunctions);
    EXPECT_EQ(e.count, 256);
}

} // namespace
