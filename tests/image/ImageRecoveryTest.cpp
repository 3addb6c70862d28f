/*
 * Builds images with the command line program from documents the tests write, recovers documents
 * from those images, and builds again: a recovery counts as right when both builds give the same
 * bytes. Configurations come from a fixed list, from a seeded generator and from hand-written XML
 * with values outside the dialogs' lists. The refusal tests share a fixture that builds a small
 * set of images, changes bytes in them and looks for the reason on standard error. One test calls
 * the image code in its own process instead, because it hooks the steps of the document writer to
 * make a write fail halfway.
 */
#include "image/ImageRecovery.h"
#include "image/ConfigurationSnapshot.h"

#include "comm/ParGenDocument.h"
#include "dali/DaliDocuments.h"
#include "dali/DaliLists.h"
#include "dali/Numbers.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"
#include "lang/StringTable.h"
#include "platform/WriteSteps.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "util/Identity.h"

#include <gmock/gmock.h>
#include <random>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// The dialog's own lists: a text added to one is covered here without a copy to keep.
using dali::kConditionTexts;
using dali::kDeviceTypes;
using dali::kEventList;
using dali::kFunctionTexts;
using dali::kSensorTypes;
// Values for conditions that compare with a number: a point and a comma as decimal mark, a
// negative, zero, and blanks around the digits. The recovered text may differ from these as long
// as the rebuilt bytes are the same.
const char* const kNumbers[] = {"12.5", "3,5", "-7", "0", "100000", "0.1", " 42 "};

// Runs through the channel texts with period 82: 0 to 63 give the channels, 64 to 79 the groups 1
// to 16 (79 - 63 = 16), 80 the broadcast and 81 an empty text.
std::string channelOf(int i) {
    const int k = i % 82;
    return k < 64    ? "DALI Channel " + std::to_string(k)
           : k < 80  ? "DALI Group " + std::to_string(k - 63)
           : k == 80 ? std::string("DALI Broadcast")
                     : std::string();
}

// A configuration as the dialogs save it; no ParGen.xml where `parGen` is empty.
struct Configuration {
    std::string name;
    // An engaged value with the defaults is not the same as no value: the first writes a
    // ParGen.xml, the second leaves the file out, and recovery has to keep that difference.
    std::optional<comm::ParGenValues> parGen;
    dali::DaliAccessValues dali;
    // False leaves out both DALI documents; `dali` is then ignored.
    bool daliDocuments = true;
};

// Derives the fields from `i` so that neighbouring rules differ and a mixed-up record shows in the
// bytes. With i = 2 and five functions: channel 2, instance 74, command 22, interval 3000,
// time-out 5002, position 194, Num Bytes 1, function "2 - name 2". The moduli keep channels within
// 0 to 63, instances and commands within a byte, and positions within 0 to 1440.
dali::RuleRow rule(int i, const char* deviceSensor, std::string_view type, int functions) {
    dali::RuleRow r;
    r.deviceSensor = deviceSensor;
    r.type = std::string(type);
    r.channelNumber = std::to_string(i % 64);
    r.instance = std::to_string((i * 37) % 256);
    r.command = std::to_string((i * 11) % 256);
    r.timeSend = std::to_string(1000 * (i + 1));
    // Every third rule has no time-out, so zero and non-zero values both occur.
    r.timeOut = std::to_string(i % 3 == 0 ? 0 : 5000 + i);
    r.position = std::to_string((i * 97) % 1441);
    r.numBytes = i % 2 == 0 ? "1" : "2";
    // The function number runs from 0 to `functions`, both included, where 0 stands for no
    // function. Without any functions the text is the plain "0 - None".
    r.function = functions == 0
                     ? "0 - None"
                     : std::to_string(i % (functions + 1)) + " - name " + std::to_string(i);
    r.mnemonic = "rule " + std::to_string(i);
    return r;
}

// Functions covering every function, condition, event and form of number.
void fillFunctions(dali::FunctionTable& table, int count) {
    // `count` must not exceed the rows of the table, as the index is not checked. Rows from
    // `count` on are left as they are.
    for (int i = 0; i < count; ++i) {
        dali::FunctionRow& f = table[static_cast<std::size_t>(i)];
        f.function =
            std::string(kFunctionTexts[static_cast<std::size_t>(i) % kFunctionTexts.size()]);
        // One cycle goes through the events first and the plain conditions after them, so a
        // `count` of at least the two list sizes together covers both lists.
        const std::size_t e =
            static_cast<std::size_t>(i) % (std::size(kEventList) + kConditionTexts.size());
        if (e < std::size(kEventList)) {
            // An event's text belongs to one condition, so both are taken from the same entry; a
            // number under a condition stands for itself.
            f.value = std::string(kEventList[e].text);
            f.condition = std::string(kEventList[e].condition);
        } else {
            f.condition = std::string(kConditionTexts[e - std::size(kEventList)]);
            f.value = kNumbers[static_cast<std::size_t>(i) % std::size(kNumbers)];
        }
        f.channel = channelOf(i);
        // The empty texts cover a row where the user left the field blank.
        f.val = i % 5 == 0 ? "" : std::to_string((i * 7) % 256);
        // Points at the function after this one: row `i` is function i + 1, so the next is i + 2.
        // The modulus turns a step past the end into 0. With three functions, row 1 names function
        // 3, and row 2 gives 4 % 4 = 0.
        f.nextFunction = i % 4 == 0 ? "" : std::to_string((i + 2) % (count + 1));
        f.mnemonic = "function " + std::to_string(i + 1);
    }
}

// The configurations for the round trip. An entry added here has to pass both build and check,
// since the test asserts both on the original before it recovers anything. The name appears in the
// trace of a failure.
std::vector<Configuration> configurations() {
    std::vector<Configuration> all;
    // The folder stays empty, and build still has to make all three images from it.
    all.push_back({"no documents at all", std::nullopt, {}, false});
    all.push_back({"the dialogs' defaults", comm::ParGenValues{}, {}, true});
    {
        Configuration c{"every device option", comm::ParGenValues{}, {}, true};
        const char* levels[] = {"None", "Recall Min-Max Level for Switch",
                                "Recall Old Value Level for Switch"};
        // The three options change at different rates, by 1, 2 and 4 devices, so any twelve
        // devices in a row cover all 2 * 2 * 3 combinations. Device 6, for example, is enabled,
        // has minMax "Y" because 6 / 2 = 3 is odd, and takes levels[1] because 6 / 4 = 1.
        for (std::size_t i = 0; i < c.dali.devices.size(); ++i) {
            c.dali.devices[i].enable = i % 2 == 0 ? "Y" : "N";
            c.dali.devices[i].minMax = (i / 2) % 2 == 0 ? "N" : "Y";
            c.dali.devices[i].recallLevel = levels[(i / 4) % 3];
        }
        all.push_back(c);
    }
    {
        Configuration c{"every communication option on", comm::ParGenValues{}, {}, true};
        // Refers into `c`, which is copied into the list at the end of the block, so all fields
        // have to be set before that.
        comm::ParGenValues& v = *c.parGen;
        v.MTCPs_IP1 = "10";
        v.MTCPs_IP2 = "1";
        v.MTCPs_IP3 = "2";
        v.MTCPs_IP4 = "254";
        v.MTCPs_SUB3 = "0";
        // The gateway address reaches the images only while this is on, so it has to be set for
        // the four parts below to be tested.
        v.MTCPs_EN_GAT = true;
        v.MTCPs_GAT1 = "10";
        v.MTCPs_GAT2 = "1";
        v.MTCPs_GAT3 = "0";
        v.MTCPs_GAT4 = "1";
        v.MODBUS_SLAVE_PARITY = 2;
        // 247 is the highest device address Modbus allows, as 65535 below is the highest port
        // number.
        v.MODBUS_SLAVE_IDDEVICE = "247";
        v.MODBUS_SLAVE_DALI_MAP = true;
        v.DALI_CONSOLE_PORT = "65535";
        // Needed for the time-out below to be held in the images.
        v.DALI_SWITCH_OFF = true;
        v.DALI_TIMEOUT = "3600000";
        v.DALI_DISABLE_SCAN = true;
        v.DALI_ENABLE_DALI_2 = true;
        all.push_back(c);
    }
    // One configuration for each baud rate item, because an image holds a single rate. Parity and
    // device number vary along with it, which covers the parities 0 to 2 without further entries.
    for (int baud = 0; baud < 8; ++baud) {
        Configuration c{"baud rate item " + std::to_string(baud), comm::ParGenValues{}, {}, true};
        c.parGen->MODBUS_SLAVE_BAUDRATE = baud;
        c.parGen->MODBUS_SLAVE_PARITY = baud % 3;
        c.parGen->MODBUS_SLAVE_IDDEVICE = std::to_string(1 + baud);
        all.push_back(c);
    }
    {
        Configuration c{
            "a gateway address and a time-out while both are off", comm::ParGenValues{}, {}, true};
        // Neither value reaches the images while its switch is off. Recovery puts the defaults in
        // their place, so the documents differ from the originals while the bytes must not.
        c.parGen->MTCPs_GAT1 = "172";
        c.parGen->DALI_TIMEOUT = "5000";
        all.push_back(c);
    }
    {
        Configuration c{
            "every rule type, with disabled rules between", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, 5);
        // `row` and `i` advance together; one is the index into the table, the other the number
        // rule() derives its fields from.
        std::size_t row = 0;
        int i = 0;
        for (std::string_view type : kDeviceTypes) {
            c.dali.rules[row++] = rule(i++, "Device", type, 5);
        }
        for (std::string_view type : kSensorTypes) {
            // Two rules per sensor type, because rule() takes Num Bytes from the parity of `i` and
            // two consecutive numbers give both sizes.
            c.dali.rules[row++] = rule(i++, "Sensor", type, 5);
            c.dali.rules[row++] = rule(i++, "Sensor", type, 5); // the other Num Bytes
            dali::RuleRow off = rule(i++, "Sensor", type, 5);
            off.enable = false;
            // A channel above 63 on a disabled row shows that such rows are passed over: both
            // build and check have to accept the configuration.
            off.channelNumber = "99"; // not checked, not built
            c.dali.rules[row++] = off;
        }
        all.push_back(c);
    }
    {
        Configuration c{"every function, condition and event", comm::ParGenValues{}, {}, true};
        // Sixty rows take fillFunctions() through its lists; the six rules then name the functions
        // 0 to 5.
        fillFunctions(c.dali.functions, 60);
        for (int i = 0; i < 6; ++i) {
            c.dali.rules[static_cast<std::size_t>(i)] = rule(i, "Sensor", "Push Button", 60);
        }
        all.push_back(c);
    }
    {
        Configuration c{
            "rules naming all-zero functions at the end", comm::ParGenValues{}, {}, true};
        // Function 1 keeps a brightness of 9, while functions 2 and 3 have nothing set that is not
        // zero. Rule 0 names function 3, so the reference has to come through recovery although
        // the record it points to looks like an unused one.
        for (int i = 0; i < 3; ++i) {
            auto& f = c.dali.functions[static_cast<std::size_t>(i)];
            f.function = "Function Null";
            f.condition = "No Condition";
            f.value = "0";
        }
        c.dali.functions[0].val = "9";
        c.dali.rules[0] = rule(0, "Device", "Dimmer", 0);
        c.dali.rules[0].function = "3 - last";
        all.push_back(c);
    }
    {
        Configuration c{"maximal", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, dali::kFunctionRows);
        // Fills all rows of both tables, so that no record is left over. Every third rule is a
        // device rule, the others are sensor rules.
        for (int i = 0; i < dali::kRuleRows; ++i) {
            c.dali.rules[static_cast<std::size_t>(i)] =
                rule(i, i % 3 == 0 ? "Device" : "Sensor", i % 3 == 0 ? "Led Lamp" : "Light Sensor",
                     dali::kFunctionRows);
        }
        // Replaces single values of the filled rows by large ones. Rule 9 would have no time-out
        // otherwise, since 9 is divisible by 3.
        c.dali.rules[7].position = "1440";
        c.dali.rules[8].timeSend = "100000000";
        c.dali.rules[9].timeOut = "100000000";
        for (auto& d : c.dali.devices) {
            d = {"Y", "Y", "Recall Old Value Level for Switch"};
        }
        all.push_back(c);
    }
    return all;
}

// A failed assertion in here returns from this helper alone and the calling test goes on, so later
// failures may follow from the first one. The two writers report differently: writeParGen() gives
// a value that is true on failure, writeDaliDocuments() a result asked with ok().
void writeConfiguration(const Configuration& c, const fs::path& dir) {
    fs::create_directories(dir);
    if (c.parGen) {
        ASSERT_FALSE(comm::writeParGen(dir / identity::kParGenFile, *c.parGen));
    }
    if (c.daliDocuments) {
        ASSERT_TRUE(dali::writeDaliDocuments(dir / identity::kDaliAccessFile,
                                             dir / identity::kDali2AccessFile, c.dali)
                        .ok());
    }
}

// Goes through the program itself, so that the exit status and the texts on standard error are
// tested along with the images.
testing_support::ProgramRun cli(const std::vector<std::string>& args) {
    return runProgram(TESSARON_CLI_PATH, args);
}

// Takes the configuration folder, not the bin folder: build puts the images into "bin" below it.
std::string binFile(const fs::path& config, const char* name) {
    return readFile(config / "bin" / name);
}

} // namespace

// Build, recover into a fresh folder, build again: the same bytes, and check passes.
TEST(ImageRecovery, RecoveredDocumentsBuildTheSameImages) {
    for (const Configuration& c : configurations()) {
        SCOPED_TRACE(c.name);
        // A new folder for each configuration, because recover refuses a target that already holds
        // something unless --force is given.
        TempDir dir;
        const fs::path original = dir.path() / "original";
        const fs::path recovered = dir.path() / "recovered";
        writeConfiguration(c, original);
        ASSERT_EQ(cli({"build", original.string()}).status, 0);
        // Checked before the recovery, so that a failing check at the end points to the recovered
        // documents and not to the original ones.
        ASSERT_EQ(cli({"check", original.string()}).status, 0) << "a configuration that passes";

        const auto run = cli({"recover", (original / "bin").string(), recovered.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Both ways: a ParGen.xml must come back where there was one, and none may appear where
        // there was none.
        EXPECT_EQ(fs::exists(recovered / identity::kParGenFile), c.parGen.has_value());
        ASSERT_EQ(cli({"build", recovered.string()}).status, 0);
        for (const char* file :
             {image::kBankFile, image::kEsp32FirstFile, image::kEsp32SecondFile}) {
            EXPECT_EQ(binFile(recovered, file), binFile(original, file)) << file;
        }
        const auto check = cli({"check", recovered.string()});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
    }
}

// What the images do not hold is named, one line each, and recovered as the dialogs' defaults.
TEST(ImageRecovery, WhatTheImagesDoNotHoldIsSaidAndTakesTheDefaults) {
    TempDir dir;
    Configuration c{"", comm::ParGenValues{}, {}, true};
    // This and the next value are lost on purpose; the same goes for the mnemonics, the disabled
    // rule and the Num Bytes of the device rule.
    c.parGen->MTCPs_GAT1 = "172";    // while the gateway is off
    c.parGen->DALI_TIMEOUT = "5000"; // while switch-off is off
    fillFunctions(c.dali.functions, 2);
    c.dali.rules[0] = rule(0, "Device", "Dimmer", 2);
    c.dali.rules[1] = rule(1, "Sensor", "Push Button", 2);
    c.dali.rules[1].enable = false;
    writeConfiguration(c, dir.path() / "original");
    ASSERT_EQ(cli({"build", (dir.path() / "original").string()}).status, 0);

    const auto run = cli({"recover", (dir.path() / "original" / "bin").string(),
                          (dir.path() / "recovered").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* said : {"Disabled DALI-2 rules are not held", "Mnemonics are not held",
                             "its address is not held and is recovered as 192.168.0.1",
                             "its time-out is not held and is recovered as 0",
                             "Num Bytes of a device rule is not held"}) {
        // Looked for as parts of the text, so the order of the lines does not matter.
        EXPECT_THAT(run.err, HasSubstr(said));
    }
    const comm::ParGenValues back =
        comm::dialogValues(comm::readParGenEntries(dir.path() / "recovered" / "ParGen.xml"));
    EXPECT_EQ(back.MTCPs_GAT1, "192");
    EXPECT_EQ(back.DALI_TIMEOUT, "0");
    dali::DaliAccessValues dali;
    ASSERT_TRUE(dali::readDaliDocuments(dir.path() / "recovered" / "DALI_Access.xml",
                                        dir.path() / "recovered" / "DALI2_Access.xml", dali)
                    .ok());
    EXPECT_EQ(dali.rules[0].deviceSensor, "Device");
    // Was "rule 0" in the original.
    EXPECT_EQ(dali.rules[0].mnemonic, "");
    EXPECT_EQ(dali.rules[1].deviceSensor, "") << "the disabled rule is not in the images";
    // fillFunctions() gave function 1 the first event of the list. The images hold it as a number,
    // and recovery has to choose the event's text for it again.
    EXPECT_EQ(dali.functions[0].value, "Button Released") << "0 under When Equal to Value";
}

namespace {

// The images of a small configuration, in a bin folder the test then spoils.
class RecoveryRefusal : public ::testing::Test {
public: // the cases of the table spoil the images through it
    // Called by the test framework before each test, and again by the table test below to undo the
    // damage of the case before: build writes all three images anew. The cases count on what is
    // set here: rule 0 with an interval of 1000 ms, three functions, and channel 7 enabled.
    void SetUp() override {
        Configuration c{"", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, 3);
        c.dali.rules[0] = rule(0, "Sensor", "Push Button", 3);
        c.dali.devices[7].enable = "Y";
        writeConfiguration(c, config);
        ASSERT_EQ(cli({"build", config.string()}).status, 0);
    }
    // Changes one byte of one file and leaves everything else, so a change within the parameter
    // block makes its checksum wrong. `offset` must lie inside the file, as the string is not
    // extended.
    void spoil(const char* file, std::size_t offset, std::uint8_t value) {
        std::string bytes = binFile(config, file);
        bytes[offset] = static_cast<char>(value);
        testing_support::writeFile(config / "bin" / file, bytes);
    }
    // Sets a byte of the DALI tables in both images that carry them, at its bank.bin offset.
    void setTableByte(std::size_t bankOffset, std::uint8_t value) {
        // Changing both files alike keeps them in agreement; otherwise recover would report that
        // they disagree instead of the value the case is about. Rule and function tables lie at
        // the same offsets in both files, while an offset in the device table is moved to where
        // that table starts in the ESP32 file.
        spoil(image::kBankFile, bankOffset, value);
        spoil(image::kEsp32SecondFile,
              bankOffset >= image::kBankDeviceTable
                  ? bankOffset - image::kBankDeviceTable + image::kEsp32DeviceTable
                  : bankOffset,
              value);
    }
    // Sets a byte of the parameter block in the ESP32 copy, and in bank.bin's too unless
    // not `both`; the checksums kept right.
    void setParameterByte(std::size_t offset, std::uint8_t value, bool both = true) {
        // The ESP32 copy comes first, at offset 0, and the loop stops there unless `both`. With
        // the two entries swapped, a call for one copy would change nothing.
        for (auto [file, at] : {std::pair{image::kEsp32FirstFile, std::size_t{0}},
                                std::pair{image::kBankFile, image::kBankParameterBlock}}) {
            if (!both && at != 0) {
                break;
            }
            std::string bytes = binFile(config, file);
            bytes[at + offset] = static_cast<char>(value);
            // Looks into the bytes of `bytes` itself, so it already sees the changed value. The
            // string must not be resized while the span is in use.
            const auto block = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                                         image::kParameterBlockSize);
            const std::uint32_t sum = image::parameterChecksum(block);
            for (std::size_t i = 0; i < 4; ++i) {
                // Stored with the lowest byte first: a sum of 0x12345678 becomes 78 56 34 12.
                bytes[at + image::par::kChecksum + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
            }
            testing_support::writeFile(config / "bin" / file, bytes);
        }
    }

    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir dir;
    fs::path config = dir.path() / "original";
    fs::path target = dir.path() / "recovered";
};

} // namespace

TEST_F(RecoveryRefusal, SpoiltImagesAreRefusedWithTheirReasonAndNothingIsWritten) {
    struct Case {
        const char* what;
        // Gets the fixture as an argument, because the lambdas of the table capture nothing.
        std::function<void(RecoveryRefusal&)> spoil;
        const char* reason;
    };
    // Offsets in the table follow the record sizes. Function records have 12 bytes and start with
    // record 0, which stands for no function, so + 24 + 2 is byte 2 of function 2. Rule records
    // have 20 bytes, so + 20 + 4 lies in rule 1, past the one rule built. Device words have 2
    // bytes and start after 4, so + 4 + 2 * 64 is the first group. For the baud rate the low byte
    // of 115200 (0x1C200) becomes 0x81, which gives 115329.
    const Case cases[] = {
        {"a wrong checksum in bank.bin",
         [](RecoveryRefusal& t) { t.spoil(image::kBankFile, image::kBankParameterBlock + 40, 7); },
         "bank.bin: the parameter block's checksum is wrong"},
        {"a wrong checksum in bank_ESP32_1.bin",
         [](RecoveryRefusal& t) { t.spoil(image::kEsp32FirstFile, image::par::kChecksum, 0); },
         "bank_ESP32_1.bin: the parameter block's checksum is wrong"},
        {"a truncated file",
         [](RecoveryRefusal& t) {
             const std::string bytes = binFile(t.config, image::kEsp32SecondFile);
             // One byte short of 8448 gives the 8447 of the message. The next SetUp() writes the
             // file in full length again.
             testing_support::writeFile(t.config / "bin" / image::kEsp32SecondFile,
                                        bytes.substr(0, bytes.size() - 1));
         },
         "bank_ESP32_2.bin: 8447 bytes, where bank_ESP32_2.bin has 8448"},
        {"rule tables that disagree",
         [](RecoveryRefusal& t) {
             // Byte 5 of a rule is the second byte of its interval. 1000 is 0x03E8, and a 4 in
             // place of the 3 makes it 0x04E8, which is 1256. The other file keeps 1000, so the
             // two disagree.
             t.spoil(image::kEsp32SecondFile, image::kEsp32RuleTable + 5, 4);
         },
         "bank.bin and bank_ESP32_2.bin disagree where they hold the same thing: Rule 0: "
         "interval 1000 ms -> 1256 ms"},
        {"device tables that disagree",
         [](RecoveryRefusal& t) {
             // The word of channel 7 starts at 4 + 2 * 7, and its high byte, one further, carries
             // the enabled bit. A zero there switches the channel off in this file alone.
             t.spoil(image::kEsp32SecondFile, image::kEsp32DeviceTable + 4 + 2 * 7 + 1, 0);
         },
         "disagree where they hold the same thing: Device table: DALI Channel 7: enabled -> "
         "not enabled"},
        {"parameter blocks that disagree",
         [](RecoveryRefusal& t) { t.setParameterByte(image::par::kIpAddress + 3, 11, false); },
         "bank.bin and bank_ESP32_1.bin disagree where they hold the same thing: Parameter "
         "block: IP address: 192.168.0.10 -> 192.168.0.11"},
        {"a reserved field the dialogs never change",
         [](RecoveryRefusal& t) { t.setParameterByte(0x1CC, 1); },
         "The images hold what no document can set: Parameter block: reserved bytes at "
         "offset 0x1CC: 01 -> 57"},
        {"a function code no text gives",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankFunctionTable + 12 + 1, 5); },
         "The images hold what no document can set: Function 1: unknown (5) -> Function Null (0)"},
        {"a condition code no text gives",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankFunctionTable + 24 + 2, 9); },
         "The images hold what no document can set: Function 2: condition unknown (9)"},
        {"a reserved byte of a function",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankFunctionTable + 12 + 10, 1); },
         "The images hold what no document can set: Function 1: bytes"},
        {"function record 0",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankFunctionTable + 9, 1); },
         "The images hold what no document can set: Function 0 (no function)"},
        {"the reserved byte of a rule",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankRuleTable + 15, 1); },
         "The images hold what no document can set: Rule 0: bytes"},
        {"a rule record after the counted ones",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankRuleTable + 20 + 4, 1); },
         "The images hold what no document can set: Rule 1:"},
        {"a type code no type and channel give",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankRuleTable + 2, 0x04 | 0x03); },
         "The images hold what no document can set: Rule 0: type"},
        {"a group's device word",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankDeviceTable + 4 + 2 * 64, 1); },
         "The images hold what no document can set: Device table: DALI Group 1"},
        {"the device table's reserved word",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankDeviceTable + 1, 1); },
         "The images hold what no document can set: Device table: reserved word"},
        {"a device bit no option stands for",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankDeviceTable + 4 + 2 * 7, 0x02); },
         "The images hold what no document can set: Device table: DALI Channel 7"},
        {"both recall levels at once",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankDeviceTable + 4 + 2 * 7, 0x18); },
         "The images hold what no document can set: Device table: DALI Channel 7"},
        {"a rule position count no position gives",
         [](RecoveryRefusal& t) { t.setParameterByte(image::par::kRulePositionCount, 2); },
         "The images hold what no document can set: Parameter block: Rule position count"},
        {"a baud rate no list item stands for",
         [](RecoveryRefusal& t) { t.setParameterByte(image::par::kBaudRate, 0x81); },
         "Parameter block: Modbus baud rate: 115329 bit/s -> 115200 bit/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from sound images, so that its reason cannot come from the damage of an
        // earlier case.
        SetUp();
        c.spoil(*this);
        const auto run = cli({"recover", (config / "bin").string(), target.string()});
        // 1 means that the images were read and refused; input that cannot be read, or a target
        // that cannot be used, gives 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.reason));
        // The cases share one target, so a folder left by one would also disturb the next.
        EXPECT_FALSE(fs::exists(target)) << "nothing written";
    }
}

TEST_F(RecoveryRefusal, UnreadableInputAndUnusableTargetsAreExit2) {
    // A missing image.
    fs::remove(config / "bin" / image::kEsp32FirstFile);
    auto run = cli({"recover", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("bank_ESP32_1.bin"));
    // Brings the removed image back; the refusals below must come from the target alone.
    ASSERT_EQ(cli({"build", config.string()}).status, 0);

    // A target that holds something, without and with --force.
    fs::create_directories(target);
    testing_support::writeFile(target / "DALI_Access.xml", "<DALI_Access/>");
    testing_support::writeFile(target / "ParGen.xml", "old");
    run = cli({"recover", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("--force"));
    // The refusal has to come before the first write, not after part of the documents has been
    // replaced.
    EXPECT_EQ(readFile(target / "ParGen.xml"), "old");
    run = cli({"recover", "--force", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(target / "ParGen.xml"), "old");

    // A file in the target's place.
    testing_support::writeFile(dir.path() / "file", "x");
    EXPECT_EQ(cli({"recover", (config / "bin").string(), (dir.path() / "file").string()}).status,
              2);
    // The target is missing from the arguments.
    EXPECT_EQ(cli({"recover", (config / "bin").string()}).status, 2) << "usage";
}

// Images built without ParGen.xml recover without one; --force removes one left there, since
// it would build other images.
TEST(ImageRecovery, WithoutParGenNoneIsRecoveredAndAnOldOneGoes) {
    TempDir dir;
    const fs::path original = dir.path() / "original";
    const fs::path target = dir.path() / "target";
    fs::create_directories(original);
    // An empty folder builds, with the defaults in place of the documents.
    ASSERT_EQ(cli({"build", original.string()}).status, 0);
    fs::create_directories(target);
    testing_support::writeFile(target / "ParGen.xml", "<Par_Gen/>");
    // The option stands after the folders here and before them in the test above; both orders have
    // to work.
    const auto run = cli({"recover", (original / "bin").string(), target.string(), "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("built without ParGen.xml"));
    // A ParGen.xml left in place would be read by the next build, although the images were made
    // without one.
    EXPECT_FALSE(fs::exists(target / "ParGen.xml"));
    ASSERT_EQ(cli({"build", target.string()}).status, 0);
    EXPECT_EQ(binFile(target, image::kBankFile), binFile(original, image::kBankFile));
}

namespace {

// Where the second rename of a set finds a folder in its target's place.
fs::path g_blockAfterFirstRename;

// Called by the writer at each of its steps, with the step's name. After the first rename it puts
// a folder where a later document has to go, and a file cannot be renamed onto a folder. The path
// is a global because the hook is a plain function that gets nothing but the step.
void blockSecondTarget(const char* step) {
    if (std::string_view(step) == "file renamed into place" && !g_blockAfterFirstRename.empty()) {
        fs::create_directories(g_blockAfterFirstRename / "inside");
        // Makes the hook strike once; the renames after it and the cases that set no path pass
        // untouched.
        g_blockAfterFirstRename.clear();
    }
}

} // namespace

// --force replaces the three documents as one set: a failure before the set is recorded leaves
// all three as they were; one after it is completed when the folder is next opened, so that
// the folder never stays a mix of the recovered and the old configuration.
TEST_F(RecoveryRefusal, ForcedRecoveryReplacesTheDocumentsAsOneSet) {
    lang::StringTable table;
    table.Fill_English_Table();
    // Read and recovered by direct calls, not through cli(): the hook set below exists in this
    // process and would not reach a program started from it.
    const image::BinFolderRead read = image::readBinFolder(config / "bin", table);
    ASSERT_FALSE(read.unreadable || read.wrongSize);
    const image::Recovery recovery = image::recoverConfiguration(read.images, '.');
    ASSERT_TRUE(recovery) << recovery.failure().reason;

    struct Case {
        const char* what;
        // Prepares the target after the old documents are in place and before the write begins.
        void (*strike)(const fs::path& target);
        const char* said;
        bool recordedFirst; // the failure came after the set was recorded
    };
    const Case cases[] = {
        {"a document cannot be written beside its target",
         [](const fs::path& t) {
             // The document is replaced by a folder that is not empty from the start, so the
             // writer fails while it is still preparing the set and must leave the other two
             // documents alone.
             fs::remove(t / identity::kDali2AccessFile);
             fs::create_directories(t / identity::kDali2AccessFile / "inside");
         },
         "DALI2_Access.xml: Is a directory", false},
        {"a move into place fails after the first",
         [](const fs::path& t) {
             // The old document is removed as well, because the hook creates a folder under that
             // very name and could not do so over a file.
             g_blockAfterFirstRename = t / identity::kDaliAccessFile;
             fs::remove(t / identity::kDaliAccessFile);
         },
         "completed when the folder is next opened", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder where a document belongs.
        fs::remove_all(target);
        fs::create_directories(target);
        for (const char* name :
             {identity::kParGenFile, identity::kDaliAccessFile, identity::kDali2AccessFile}) {
            testing_support::writeFile(target / name, "old");
        }
        c.strike(target);
        platform::setWriteStepHook(&blockSecondTarget);
        const auto error = image::writeRecoveredConfiguration(*recovery, target);
        // Taken out before the first assertion: a failed one leaves the test, and the hook would
        // then stay in place for the writes of later tests.
        platform::setWriteStepHook(nullptr);
        ASSERT_TRUE(error);
        EXPECT_THAT(error->reason, HasSubstr(c.said));
        if (c.recordedFirst) {
            // The one in the way gone, the next reader completes the recorded set.
            fs::remove_all(target / identity::kDaliAccessFile);
            ASSERT_TRUE(image::readConfiguration(target).snapshot);
        }
        for (const auto& [name, text] : image::recoveredDocuments(*recovery)) {
            // Occurs in the first case, where the DALI2 document is still a folder. A document
            // that is missing altogether would be passed over here too, but the count below
            // catches it.
            if (!fs::is_regular_file(target / name)) {
                continue; // the folder that took its place
            }
            EXPECT_EQ(readFile(target / name), c.recordedFirst ? text : "old") << name;
        }
        // Counts the entries of the top level, so the folder standing in for a document counts as
        // one and its content not at all. A temporary file or a record of the set would make it
        // four or more.
        EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3)
            << "nothing of the writer is left behind";
    }
}

namespace {

// Configurations as a script or a person may write them: every field random, in the dialogs'
// texts and in every other form the build reads (numbers for events, other letter case, blanks,
// texts outside the lists, missing attributes), with zero and maximal counts.
class ConfigurationGenerator {
public:
    // All draws come from this one generator in sequence, so configuration `i` depends on
    // everything drawn before it, and a draw added anywhere changes what follows. The same seed
    // may also give other configurations with another standard library, since the distributions
    // are not fixed by the standard.
    explicit ConfigurationGenerator(std::uint32_t seed) : m_random(seed) {}

    // The documents of configuration `i` into `dir`.
    void write(int i, const fs::path& dir) {
        fs::create_directories(dir);
        // One configuration in eight gets a ParGen.xml; the others are built without one.
        if (chance(8)) {
            comm::ParGenValues v;
            // Goes beyond 0 to 255 on both sides, as does the baud rate item below beyond 0 to 7,
            // to show what the build makes of such numbers.
            for (std::string* s : {&v.MTCPs_IP1, &v.MTCPs_IP2, &v.MTCPs_IP3, &v.MTCPs_IP4,
                                   &v.MTCPs_SUB1, &v.MTCPs_SUB2, &v.MTCPs_SUB3, &v.MTCPs_SUB4,
                                   &v.MTCPs_GAT1, &v.MTCPs_GAT2, &v.MTCPs_GAT3, &v.MTCPs_GAT4}) {
                *s = integer(-300, 300);
            }
            v.MTCPs_EN_GAT = chance(2);
            v.MODBUS_SLAVE_BAUDRATE = number(-1, 9);
            v.MODBUS_SLAVE_PARITY = number(0, 300);
            v.MODBUS_SLAVE_IDDEVICE = integer(-5, 100000);
            v.MODBUS_SLAVE_DALI_MAP = chance(2);
            v.DALI_CONSOLE_PORT = integer(0, 70000);
            v.DALI_SWITCH_OFF = chance(2);
            v.DALI_TIMEOUT = chance(2) ? integer(0, 5000) : "x";
            v.DALI_DISABLE_SCAN = chance(2);
            v.DALI_ENABLE_DALI_2 = chance(2);
            ASSERT_FALSE(comm::writeParGen(dir / identity::kParGenFile, v));
        }
        // Put together as text, because the document writers cannot leave out attributes the way a
        // hand-written file may.
        testing_support::writeFile(dir / identity::kDaliAccessFile, devices());
        // The shift by one keeps the two counts from being extreme in the same way: i = 0 gives no
        // functions with 256 rules, i = 1 gives 255 functions with 256 rules, and i = 5 gives a
        // few functions without rules.
        const int functions = count(i, 255, 250);
        const int rules = count(i + 1, 256, 256);
        testing_support::writeFile(dir / identity::kDali2AccessFile,
                                   dali2(functions, rules, functions));
    }

private:
    int number(int low, int high) {
        // Both ends are included.
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    // True once in `in` times on average.
    bool chance(int in) { return number(1, in) == 1; }
    std::string integer(int low, int high) { return std::to_string(number(low, high)); }
    template <class List> std::string pick(const List& list) {
        // The list must not be empty: the upper end is its size less one, as number() includes it.
        return std::string(
            list[static_cast<std::size_t>(number(0, static_cast<int>(std::size(list)) - 1))]);
    }
    // Zero, the maximum, the dialog's maximum, or a few.
    int count(int i, int most, int dialogMost) {
        switch (i % 6) {
        case 0:
            return 0;
        case 1:
            return most;
        case 2:
            return dialogMost;
        default:
            return number(1, 12);
        }
    }
    // A list text as it stands, in another letter case, with blanks around, or another text.
    std::string listed(std::string text) {
        // Six times in ten the text stays as it is, so most values are still valid and enough
        // configurations build.
        switch (number(0, 9)) {
        case 0:
            for (char& c : text) {
                // The cast to unsigned char is needed because tolower() is undefined for negative
                // values, which a plain char may have.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            return text;
        case 1:
            return " " + text + " ";
        case 2:
            return "Kitchen ceiling";
        case 3:
            return "";
        default:
            return text;
        }
    }
    std::string decimal() {
        switch (number(0, 6)) {
        case 0:
            return integer(-100, 100) + "," + integer(0, 99);
        case 1:
            return integer(-100000, 100000) + "." + integer(0, 999999);
        case 2:
            return integer(0, 65535);
        case 3:
            // A float keeps the sign of a negative zero, so it differs from "0" in its bytes
            // although the two compare equal.
            return "-0";
        case 4:
            // Larger than a 32-bit float can hold, whose limit is about 3.4e38.
            return "1e39";
        case 5:
            return "  12.5 ";
        default:
            return "x";
        }
    }
    std::string attribute(const char* name, const std::string& value) {
        // Left out once in forty times. The value is not escaped, so it must not contain quotes or
        // other characters with a meaning in XML.
        return chance(40) ? "" : std::string(" ") + name + "=\"" + value + "\"";
    }

    std::string devices() {
        static const char* const kFlags[] = {"1", "0", "Y", "1 ", ""};
        static const char* const kRecall[] = {"None", "Recall Min-Max Level for Switch",
                                              "Recall Old Value Level for Switch",
                                              "recall old value level for switch", "x"};
        static const char* const kDimming[] = {"Start Break", "Normal", "start break"};
        std::string xml = "<DALI_Access>";
        const auto element = [&](const std::string& name, const std::string& value) {
            // One element in six is missing. The value was drawn by then, so leaving it out does
            // not change how many numbers are used.
            if (!chance(6)) {
                xml += "<" + name + ">" + value + "</" + name + ">";
            }
        };
        for (int n = 0; n < 64; ++n) {
            const std::string base = "DALI_ID_DEVICE_" + std::to_string(n);
            element(base, pick(kFlags));
            element(base + "_MIN_MAN_VALUE", pick(kFlags));
            element(base + "_RECALL_LEVEL", pick(kRecall));
            if (chance(4)) {
                element(base + "_DIMMING_MODE", pick(kDimming));
            }
        }
        return xml + "</DALI_Access><!--SW_VERSION = 1.400-->";
    }

    std::string channel() {
        switch (number(0, 5)) {
        case 0:
            // Numbers up to 300 run past the 64 channels, and the groups below start under zero,
            // to cover indexes that no text of the list gives.
            return "DALI Channel " + integer(0, 300);
        case 1:
            return "DALI Group " + integer(-2, 200);
        case 2:
            return "DALI Broadcast";
        case 3:
            return chance(2) ? "Kitchen ceiling" : "";
        default:
            return pick(dali::channelTexts());
        }
    }

    std::string dali2(int functions, int rules, int functionCount) {
        std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
        for (int n = 1; n <= functions; ++n) {
            std::string value;
            std::string condition = listed(pick(kConditionTexts));
            if (chance(2)) {
                // Draws from the indexes 0 to 16, so the event list must keep at least seventeen
                // entries.
                const dali::EventItem& e = kEventList[static_cast<std::size_t>(number(0, 16))];
                value = chance(5) ? listed(std::string(e.text)) : std::string(e.text);
                // Once in five times the condition drawn above stays, which pairs an event's text
                // with a condition it may not belong to.
                condition = chance(5) ? condition : std::string(e.condition);
            } else {
                value = decimal();
            }
            xml += "<row" + attribute("Function", listed(pick(kFunctionTexts))) +
                   attribute("Condition", condition) + attribute("Value", value) +
                   attribute("Channel", channel()) +
                   attribute("Val", chance(5) ? std::string() : integer(-5, 300)) +
                   attribute("Next_Function", chance(5) ? std::string() : integer(0, 300)) +
                   attribute("Mnemonic", "f" + std::to_string(n)) + "/>";
        }
        xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
        static const char* const kEnable[] = {"Y", "Y", "Y", "N", "y"};
        static const char* const kDevSen[] = {"Device", "Sensor", "Sensor", "sensor", ""};
        for (int k = 0; k < rules; ++k) {
            const std::string devSen = pick(kDevSen);
            const std::string type = listed(chance(2) ? pick(kSensorTypes) : pick(kDeviceTypes));
            // Reaches three past the last function, so some rules name a function the document
            // does not hold. Without any functions the range is 0 to 3.
            const int f = number(0, std::max(1, functionCount + 3));
            std::string event;
            if (chance(3)) {
                // Two rules in three carry no event attribute. The others have a name or a number,
                // which may be negative or above 65535.
                event = chance(2) ? pick(dali::kEventTexts) : integer(-3, 70000);
            }
            // Enable, Function and NumBytes are written without attribute() and so are present in
            // each row, unlike the rest.
            xml += "<row Enable=\"" + pick(kEnable) + "\"" + attribute("DeviceSensor", devSen) +
                   attribute("Type", type) + attribute("ChannelNumber", integer(-5, 300)) +
                   attribute("Instance", integer(-5, 300)) +
                   attribute("Command", integer(-5, 300)) +
                   attribute("TimeSend", integer(-1000, 200000000)) +
                   attribute("TimeOut", integer(-1000, 200000000)) + " Function=\"" +
                   (chance(8) ? std::to_string(f) : std::to_string(f) + " - r") + "\"" +
                   attribute("Position", integer(-5, 70000)) + " NumBytes=\"" +
                   (chance(3) ? "2" : "1") + "\"" +
                   (event.empty() ? "" : " Event=\"" + event + "\"") + "/>";
        }
        return xml + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.400-->";
    }

    std::mt19937 m_random;
};

} // namespace

// Whatever documents build, their images recover, through the command line, into documents
// that build the very same bytes.
TEST(ImageRecovery, EveryConfigurationThatBuildsRecoversToTheSameBytes) {
    constexpr std::uint32_t kSeed = 2024;
    ConfigurationGenerator generate(kSeed);
    TempDir dir;
    int built = 0;
    for (int i = 0; i < 160; ++i) {
        // The seed and the number name a failing configuration, but the ones before it have to be
        // generated again to arrive at it.
        SCOPED_TRACE("configuration " + std::to_string(i) + " of seed " + std::to_string(kSeed));
        const fs::path original = dir.path() / ("c" + std::to_string(i));
        const fs::path recovered = dir.path() / ("r" + std::to_string(i));
        generate.write(i, original);
        if (cli({"build", original.string()}).status != 0) {
            // A refusal is no failure here; the count below makes sure that it stays the
            // exception.
            continue; // the build refuses it (too many rules enabled, say)
        }
        ++built;
        const auto run = cli({"recover", (original / "bin").string(), recovered.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Without a check, unlike the test with the fixed list: these documents may hold values
        // that build accepts and check refuses.
        ASSERT_EQ(cli({"build", recovered.string()}).status, 0);
        for (const char* file :
             {image::kBankFile, image::kEsp32FirstFile, image::kEsp32SecondFile}) {
            ASSERT_EQ(binFile(recovered, file), binFile(original, file)) << file;
        }
        fs::remove_all(original);
        fs::remove_all(recovered);
    }
    // Guards against a test that passes because nearly everything was skipped: more than half of
    // the 160 have to build.
    EXPECT_GT(built, 80) << "most configurations build";
}

// A value no list of the dialogs has a text for is written in the form the build reads, with
// one line on standard error saying what the dialog does with it.
TEST(ImageRecovery, ValuesOutsideTheListsAreWrittenInTheirOtherFormAndSaid) {
    struct Case {
        const char* what;
        const char* daliAccess; // DALI_ID_DEVICE_ elements of device 3
        // Empty for the usual channel; a text here takes the place of the Channel attribute, so it
        // has to be one.
        const char* function;   // the attributes of function 1
        const char* rule;       // the attributes of rule 0
        const char* said;
        const char* written; // in DALI_Access.xml or DALI2_Access.xml
    };
    // The numbers follow from the width of the fields. Channel number 200 is 128 + 72, and the 128
    // carries into the type code. Position 70000 leaves 70000 - 65536 = 4464 in 16 bits, while the
    // position count, the highest position plus one, still says 70001. A position that is no
    // number gives the count 0, and -1 is the position that has this count. Time Send -1 reads as
    // 4294967295 in 32 bits.
    const Case cases[] = {
        {"a dimming mode",
         "<DALI_ID_DEVICE_3_DIMMING_MODE>Start Break</DALI_ID_DEVICE_3_DIMMING_MODE>", "", "",
         "DALI Channel 3: dimming mode Start Break is written as the element",
         "<DALI_ID_DEVICE_3_DIMMING_MODE>Start Break</DALI_ID_DEVICE_3_DIMMING_MODE>"},
        {"a rule event by number", "", "", "Event=\"107\"",
         "Rule 0: event 107 is written as the attribute Event=\"107\"", "Event=\"107\""},
        {"a rule event by name", "", "", "Event=\"Long Press Stop\"",
         "Rule 0: event 12 is written as the attribute Event=\"Long Press Stop\"",
         "Event=\"Long Press Stop\""},
        {"a channel index past the broadcast", "", "Channel=\"DALI Channel 200\"", "",
         "Function 1: channel index 200 is written \"DALI Channel 200\"",
         "Channel=\"DALI Channel 200\""},
        {"a channel number that carries into the type", "", "", "ChannelNumber=\"200\"",
         "Rule 0: type code 7 is written as Type \"Relative Input\" with Ch. Number 72",
         "ChannelNumber=\"72\""},
        {"a time the check refuses", "", "", "TimeSend=\"-1\"",
         "Rule 0: Time Send 4294967295 is written -1", "TimeSend=\"-1\""},
        {"a position above 65535", "", "", "Position=\"70000\"",
         "Rule 0: position 4464 is written 70000 (for the rule position count 70001)",
         "Position=\"70000\""},
        {"a position that is no number", "", "", "Position=\"x\"",
         "Rule 0: position 0 is written -1 (for the rule position count 0)", "Position=\"-1\""},
        {"a function the documents do not hold", "", "", "Function=\"300 - x\"",
         "Rule 0: function 300 is written \"300 - \"", "Function=\"300 - \""},
        {"a type in other letter case", "", "", "Type=\"light SENSOR\"", "",
         "Type=\"Light Sensor\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path original = dir.path() / "original";
        fs::create_directories(original);
        testing_support::writeFile(
            original / identity::kDaliAccessFile,
            std::string("<DALI_Access><DALI_ID_DEVICE_3>1</DALI_ID_DEVICE_3>") + c.daliAccess +
                "</DALI_Access>");
        std::string function = "Function=\"Toggle\" Condition=\"No Condition\" Value=\"2\" ";
        // Either the case's channel or the usual one: an element with the same attribute twice is
        // not valid XML.
        function += *c.function != '\0' ? c.function : "Channel=\"DALI Group 2\"";
        std::string rule = "Enable=\"Y\" DeviceSensor=\"Sensor\" NumBytes=\"1\" ";
        for (const char* a : {"Type=\"Light Sensor\"", "ChannelNumber=\"8\"", "TimeSend=\"10\"",
                              "Position=\"2\"", "Function=\"1 - f\""}) {
            // The name with its equals sign, such as "Type=", so that the search finds an
            // attribute and not the same word inside a value.
            const std::string name = std::string(a).substr(0, std::string(a).find('=') + 1);
            // The usual value is left out where the case brings its own, again to avoid a doubled
            // attribute.
            if (std::string(c.rule).find(name) == std::string::npos) {
                rule += std::string(a) + " ";
            }
        }
        rule += c.rule;
        testing_support::writeFile(original / identity::kDali2AccessFile,
                                   "<DALI2_Access><DALI2_Functions_Rules><row " + function +
                                       "/></DALI2_Functions_Rules><DALI2_SetAccess_Rules><row " +
                                       rule + "/></DALI2_SetAccess_Rules></DALI2_Access>");
        ASSERT_EQ(cli({"build", original.string()}).status, 0);
        const auto run =
            cli({"recover", (original / "bin").string(), (dir.path() / "recovered").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.said));
        // Both documents in one text, because the expected part may stand in either of them.
        const std::string documents = readFile(dir.path() / "recovered" / "DALI_Access.xml") +
                                      readFile(dir.path() / "recovered" / "DALI2_Access.xml");
        EXPECT_THAT(documents, HasSubstr(c.written));
        ASSERT_EQ(cli({"build", (dir.path() / "recovered").string()}).status, 0);
        // The new form in the documents has to give the same bytes as the old one, or the line on
        // standard error would describe a different configuration.
        EXPECT_EQ(binFile(dir.path() / "recovered", image::kBankFile),
                  binFile(original, image::kBankFile));
    }
}
