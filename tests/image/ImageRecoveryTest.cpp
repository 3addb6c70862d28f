#include "image/ImageRecovery.h"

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
const char* const kNumbers[] = {"12.5", "3,5", "-7", "0", "100000", "0.1", " 42 "};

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
    std::optional<comm::ParGenValues> parGen;
    dali::DaliAccessValues dali;
    bool daliDocuments = true;
};

dali::RuleRow rule(int i, const char* deviceSensor, std::string_view type, int functions) {
    dali::RuleRow r;
    r.deviceSensor = deviceSensor;
    r.type = std::string(type);
    r.channelNumber = std::to_string(i % 64);
    r.instance = std::to_string((i * 37) % 256);
    r.command = std::to_string((i * 11) % 256);
    r.timeSend = std::to_string(1000 * (i + 1));
    r.timeOut = std::to_string(i % 3 == 0 ? 0 : 5000 + i);
    r.position = std::to_string((i * 97) % 1441);
    r.numBytes = i % 2 == 0 ? "1" : "2";
    r.function = functions == 0
                     ? "0 - None"
                     : std::to_string(i % (functions + 1)) + " - name " + std::to_string(i);
    r.mnemonic = "rule " + std::to_string(i);
    return r;
}

// Functions covering every function, condition, event and form of number.
void fillFunctions(dali::FunctionTable& table, int count) {
    for (int i = 0; i < count; ++i) {
        dali::FunctionRow& f = table[static_cast<std::size_t>(i)];
        f.function =
            std::string(kFunctionTexts[static_cast<std::size_t>(i) % kFunctionTexts.size()]);
        const std::size_t e =
            static_cast<std::size_t>(i) % (std::size(kEventList) + kConditionTexts.size());
        if (e < std::size(kEventList)) {
            f.value = std::string(kEventList[e].text);
            f.condition = std::string(kEventList[e].condition);
        } else {
            f.condition = std::string(kConditionTexts[e - std::size(kEventList)]);
            f.value = kNumbers[static_cast<std::size_t>(i) % std::size(kNumbers)];
        }
        f.channel = channelOf(i);
        f.val = i % 5 == 0 ? "" : std::to_string((i * 7) % 256);
        f.nextFunction = i % 4 == 0 ? "" : std::to_string((i + 2) % (count + 1));
        f.mnemonic = "function " + std::to_string(i + 1);
    }
}

std::vector<Configuration> configurations() {
    std::vector<Configuration> all;
    all.push_back({"no documents at all", std::nullopt, {}, false});
    all.push_back({"the dialogs' defaults", comm::ParGenValues{}, {}, true});
    {
        Configuration c{"every device option", comm::ParGenValues{}, {}, true};
        const char* levels[] = {"None", "Recall Min-Max Level for Switch",
                                "Recall Old Value Level for Switch"};
        for (std::size_t i = 0; i < c.dali.devices.size(); ++i) {
            c.dali.devices[i].enable = i % 2 == 0 ? "Y" : "N";
            c.dali.devices[i].minMax = (i / 2) % 2 == 0 ? "N" : "Y";
            c.dali.devices[i].recallLevel = levels[(i / 4) % 3];
        }
        all.push_back(c);
    }
    {
        Configuration c{"every communication option on", comm::ParGenValues{}, {}, true};
        comm::ParGenValues& v = *c.parGen;
        v.MTCPs_IP1 = "10";
        v.MTCPs_IP2 = "1";
        v.MTCPs_IP3 = "2";
        v.MTCPs_IP4 = "254";
        v.MTCPs_SUB3 = "0";
        v.MTCPs_EN_GAT = true;
        v.MTCPs_GAT1 = "10";
        v.MTCPs_GAT2 = "1";
        v.MTCPs_GAT3 = "0";
        v.MTCPs_GAT4 = "1";
        v.MODBUS_SLAVE_PARITY = 2;
        v.MODBUS_SLAVE_IDDEVICE = "247";
        v.MODBUS_SLAVE_DALI_MAP = true;
        v.DALI_CONSOLE_PORT = "65535";
        v.DALI_SWITCH_OFF = true;
        v.DALI_TIMEOUT = "3600000";
        v.DALI_DISABLE_SCAN = true;
        v.DALI_ENABLE_DALI_2 = true;
        all.push_back(c);
    }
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
        c.parGen->MTCPs_GAT1 = "172";
        c.parGen->DALI_TIMEOUT = "5000";
        all.push_back(c);
    }
    {
        Configuration c{
            "every rule type, with disabled rules between", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, 5);
        std::size_t row = 0;
        int i = 0;
        for (std::string_view type : kDeviceTypes) {
            c.dali.rules[row++] = rule(i++, "Device", type, 5);
        }
        for (std::string_view type : kSensorTypes) {
            c.dali.rules[row++] = rule(i++, "Sensor", type, 5);
            c.dali.rules[row++] = rule(i++, "Sensor", type, 5); // the other Num Bytes
            dali::RuleRow off = rule(i++, "Sensor", type, 5);
            off.enable = false;
            off.channelNumber = "99"; // not checked, not built
            c.dali.rules[row++] = off;
        }
        all.push_back(c);
    }
    {
        Configuration c{"every function, condition and event", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, 60);
        for (int i = 0; i < 6; ++i) {
            c.dali.rules[static_cast<std::size_t>(i)] = rule(i, "Sensor", "Push Button", 60);
        }
        all.push_back(c);
    }
    {
        Configuration c{
            "rules naming all-zero functions at the end", comm::ParGenValues{}, {}, true};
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
        for (int i = 0; i < dali::kRuleRows; ++i) {
            c.dali.rules[static_cast<std::size_t>(i)] =
                rule(i, i % 3 == 0 ? "Device" : "Sensor", i % 3 == 0 ? "Led Lamp" : "Light Sensor",
                     dali::kFunctionRows);
        }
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

testing_support::ProgramRun cli(const std::vector<std::string>& args) {
    return runProgram(TESSARON_CLI_PATH, args);
}

std::string binFile(const fs::path& config, const char* name) {
    return readFile(config / "bin" / name);
}

} // namespace

// Build, recover into a fresh folder, build again: the same bytes, and check passes.
TEST(ImageRecovery, RecoveredDocumentsBuildTheSameImages) {
    for (const Configuration& c : configurations()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path original = dir.path() / "original";
        const fs::path recovered = dir.path() / "recovered";
        writeConfiguration(c, original);
        ASSERT_EQ(cli({"build", original.string()}).status, 0);
        ASSERT_EQ(cli({"check", original.string()}).status, 0) << "a configuration that passes";

        const auto run = cli({"recover", (original / "bin").string(), recovered.string()});
        ASSERT_EQ(run.status, 0) << run.err;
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
    EXPECT_EQ(dali.rules[0].mnemonic, "");
    EXPECT_EQ(dali.rules[1].deviceSensor, "") << "the disabled rule is not in the images";
    EXPECT_EQ(dali.functions[0].value, "Button Released") << "0 under When Equal to Value";
}

namespace {

// The images of a small configuration, in a bin folder the test then spoils.
class RecoveryRefusal : public ::testing::Test {
public: // the cases of the table spoil the images through it
    void SetUp() override {
        Configuration c{"", comm::ParGenValues{}, {}, true};
        fillFunctions(c.dali.functions, 3);
        c.dali.rules[0] = rule(0, "Sensor", "Push Button", 3);
        c.dali.devices[7].enable = "Y";
        writeConfiguration(c, config);
        ASSERT_EQ(cli({"build", config.string()}).status, 0);
    }
    void spoil(const char* file, std::size_t offset, std::uint8_t value) {
        std::string bytes = binFile(config, file);
        bytes[offset] = static_cast<char>(value);
        testing_support::writeFile(config / "bin" / file, bytes);
    }
    // Sets a byte of the DALI tables in both images that carry them, at its bank.bin offset.
    void setTableByte(std::size_t bankOffset, std::uint8_t value) {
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
        for (auto [file, at] : {std::pair{image::kEsp32FirstFile, std::size_t{0}},
                                std::pair{image::kBankFile, image::kBankParameterBlock}}) {
            if (!both && at != 0) {
                break;
            }
            std::string bytes = binFile(config, file);
            bytes[at + offset] = static_cast<char>(value);
            const auto block = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                                         image::kParameterBlockSize);
            const std::uint32_t sum = image::parameterChecksum(block);
            for (std::size_t i = 0; i < 4; ++i) {
                bytes[at + image::par::kChecksum + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
            }
            testing_support::writeFile(config / "bin" / file, bytes);
        }
    }

    TempDir dir;
    fs::path config = dir.path() / "original";
    fs::path target = dir.path() / "recovered";
};

} // namespace

TEST_F(RecoveryRefusal, SpoiltImagesAreRefusedWithTheirReasonAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(RecoveryRefusal&)> spoil;
        const char* reason;
    };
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
             testing_support::writeFile(t.config / "bin" / image::kEsp32SecondFile,
                                        bytes.substr(0, bytes.size() - 1));
         },
         "bank_ESP32_2.bin: 8447 bytes, where bank_ESP32_2.bin has 8448"},
        {"rule tables that disagree",
         [](RecoveryRefusal& t) {
             t.spoil(image::kEsp32SecondFile, image::kEsp32RuleTable + 5, 4);
         },
         "bank.bin and bank_ESP32_2.bin disagree where they hold the same thing: Rule 0: "
         "interval 1000 ms -> 1256 ms"},
        {"device tables that disagree",
         [](RecoveryRefusal& t) {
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
         "The images hold what the dialogs cannot write: Parameter block: reserved bytes at "
         "offset 0x1CC: 01 -> 57"},
        {"a dimming mode the dialog does not write",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankDeviceTable + 4 + 2 * 7, 0x01); },
         "The images hold what the dialogs cannot write: Device table: DALI Channel 7: dimming "
         "mode Start Break -> Normal"},
        {"a rule event the dialog does not write",
         [](RecoveryRefusal& t) { t.setTableByte(image::kBankRuleTable + 2, 0x14 | 0x10); },
         "The images hold what the dialogs cannot write: Rule 0: event 2 (Short Press) -> 0 "
         "(Button Released)"},
        {"a baud rate no list item stands for",
         [](RecoveryRefusal& t) { t.setParameterByte(image::par::kBaudRate, 0x81); },
         "Parameter block: Modbus baud rate: 115329 bit/s -> 115200 bit/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.spoil(*this);
        const auto run = cli({"recover", (config / "bin").string(), target.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.reason));
        EXPECT_FALSE(fs::exists(target)) << "nothing written";
    }
}

TEST_F(RecoveryRefusal, UnreadableInputAndUnusableTargetsAreExit2) {
    // A missing image.
    fs::remove(config / "bin" / image::kEsp32FirstFile);
    auto run = cli({"recover", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("bank_ESP32_1.bin"));
    ASSERT_EQ(cli({"build", config.string()}).status, 0);

    // A target that holds something, without and with --force.
    fs::create_directories(target);
    testing_support::writeFile(target / "DALI_Access.xml", "<DALI_Access/>");
    testing_support::writeFile(target / "ParGen.xml", "old");
    run = cli({"recover", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("--force"));
    EXPECT_EQ(readFile(target / "ParGen.xml"), "old");
    run = cli({"recover", "--force", (config / "bin").string(), target.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(target / "ParGen.xml"), "old");

    // A file in the target's place.
    testing_support::writeFile(dir.path() / "file", "x");
    EXPECT_EQ(cli({"recover", (config / "bin").string(), (dir.path() / "file").string()}).status,
              2);
    EXPECT_EQ(cli({"recover", (config / "bin").string()}).status, 2) << "usage";
}

// Images built without ParGen.xml recover without one; --force removes one left there, since
// it would build other images.
TEST(ImageRecovery, WithoutParGenNoneIsRecoveredAndAnOldOneGoes) {
    TempDir dir;
    const fs::path original = dir.path() / "original";
    const fs::path target = dir.path() / "target";
    fs::create_directories(original);
    ASSERT_EQ(cli({"build", original.string()}).status, 0);
    fs::create_directories(target);
    testing_support::writeFile(target / "ParGen.xml", "<Par_Gen/>");
    const auto run = cli({"recover", (original / "bin").string(), target.string(), "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("built without ParGen.xml"));
    EXPECT_FALSE(fs::exists(target / "ParGen.xml"));
    ASSERT_EQ(cli({"build", target.string()}).status, 0);
    EXPECT_EQ(binFile(target, image::kBankFile), binFile(original, image::kBankFile));
}

namespace {

// Where the second rename of a set finds a folder in its target's place.
fs::path g_blockAfterFirstRename;

void blockSecondTarget(const char* step) {
    if (std::string_view(step) == "file renamed into place" && !g_blockAfterFirstRename.empty()) {
        fs::create_directories(g_blockAfterFirstRename / "inside");
        g_blockAfterFirstRename.clear();
    }
}

} // namespace

// --force replaces the three documents as one set: a failure before the first is replaced
// leaves all three as they were; one after it says the folder now holds a mix.
TEST_F(RecoveryRefusal, ForcedRecoveryReplacesTheDocumentsAsOneSet) {
    lang::StringTable table;
    table.Fill_English_Table();
    const image::BinFolderRead read = image::readBinFolder(config / "bin", table);
    ASSERT_FALSE(read.unreadable || read.wrongSize);
    const image::Recovery recovery = image::recoverConfiguration(read.images, '.');
    ASSERT_TRUE(recovery.configuration) << recovery.refusal;

    struct Case {
        const char* what;
        void (*strike)(const fs::path& target);
        const char* said;
        std::vector<const char*> replaced; // the documents that hold the recovered text after
    };
    const Case cases[] = {
        {"a document cannot be written beside its target",
         [](const fs::path& t) {
             fs::remove(t / identity::kDali2AccessFile);
             fs::create_directories(t / identity::kDali2AccessFile / "inside");
         },
         "DALI2_Access.xml: Is a directory",
         {}},
        {"the second rename fails after the first",
         [](const fs::path& t) {
             g_blockAfterFirstRename = t / identity::kDaliAccessFile;
             fs::remove(t / identity::kDaliAccessFile);
         },
         "a mix of the recovered and the old configuration",
         {identity::kParGenFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target);
        fs::create_directories(target);
        for (const char* name :
             {identity::kParGenFile, identity::kDaliAccessFile, identity::kDali2AccessFile}) {
            testing_support::writeFile(target / name, "old");
        }
        c.strike(target);
        platform::setWriteStepHook(&blockSecondTarget);
        const auto error = image::writeRecoveredConfiguration(*recovery.configuration, target);
        platform::setWriteStepHook(nullptr);
        ASSERT_TRUE(error);
        EXPECT_THAT(*error, HasSubstr(c.said));
        for (const auto& [name, text] : image::recoveredDocuments(*recovery.configuration)) {
            if (!fs::is_regular_file(target / name)) {
                continue; // the folder that took its place
            }
            const bool replaced =
                std::find_if(c.replaced.begin(), c.replaced.end(),
                             [&](const char* n) { return name == n; }) != c.replaced.end();
            EXPECT_EQ(readFile(target / name), replaced ? text : "old") << name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3)
            << "no temporary is left behind";
    }
}
