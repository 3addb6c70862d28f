#include "image/ImageDiff.h"

#include "comm/ParGenDocument.h"
#include "dali/DaliDocuments.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"
#include "platform/DocumentSet.h"
#include "support/HeldProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "util/Identity.h"

#include <gmock/gmock.h>

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

struct Values {
    comm::ParGenValues parGen;
    dali::DaliAccessValues dali;
};

// A plant: an address, two functions, a rule and two devices.
Values plant() {
    Values v;
    v.parGen.MTCPs_IP3 = "1";
    v.parGen.MTCPs_IP4 = "50";
    // Index 0 here is Function 1 in the output, while rules[0] below is Rule 0 and a device's
    // index is its channel number.
    v.dali.functions[0] = {"Toggle", "When Equal to Value", "Short Press", "DALI Group 1", "200",
                           "2",      "toggle hall"};
    v.dali.functions[1] = {"Set Out", "When Greater to Value", "12.5", "DALI Channel 3", "254", "",
                           "light"};
    dali::RuleRow& r = v.dali.rules[0];
    // The position 3 matters for the parameter block, whose position count is the highest position
    // plus one, here 4.
    r = {true,   "Sensor", "Push Button",     "5", "0", "0",
         "1000", "5000",   "1 - toggle hall", "3", "1", "button"};
    v.dali.devices[7].enable = "Y";
    v.dali.devices[8] = {"Y", "Y", "Recall Min-Max Level for Switch"};
    return v;
}

// Returns void because the ASSERT macros need that. A failed assertion leaves this function but
// not the test that called it.
void write(const Values& v, const fs::path& dir) {
    fs::create_directories(dir);
    ASSERT_FALSE(comm::writeParGen(dir / identity::kParGenFile, v.parGen));
    ASSERT_TRUE(dali::writeDaliDocuments(dir / identity::kDaliAccessFile,
                                         dir / identity::kDali2AccessFile, v.dali)
                    .ok());
}

// A newline at the end adds no empty line: "a\nb\n" gives a and b. Without a final newline, find
// returns npos and substr takes the rest of the text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

testing_support::ProgramRun diff(const fs::path& a, const fs::path& b) {
    return runProgram(TESSARON_CLI_PATH, {"diff", a.string(), b.string()});
}

} // namespace

// One change in one field of a section gives exactly its line; all at once, in image order.
TEST(ImageDiff, ListsExactlyTheFieldsThatDifferInImageOrder) {
    struct Case {
        const char* what;
        std::function<void(Values&)> change;
        std::vector<std::string> expected;
    };
    // Each case changes a copy of the same plant and lists the complete output. The first changes
    // texts that leave no trace in the images, and writes 12.5 with a comma, which gives the same
    // number. A changed address also changes the checksum and the ESP32 images, yet just one line
    // is expected.
    const Case cases[] = {
        {"nothing but texts the images do not hold",
         [](Values& v) {
             v.dali.functions[0].mnemonic = "other";
             v.dali.rules[0].mnemonic = "other";
             v.dali.functions[1].value = "12,5";
         },
         {}},
        {"the IP address",
         [](Values& v) { v.parGen.MTCPs_IP4 = "51"; },
         {"Parameter block: IP address: 192.168.1.50 -> 192.168.1.51"}},
        {"a rule's interval",
         [](Values& v) { v.dali.rules[0].timeSend = "2000"; },
         {"Rule 0: interval 1000 ms -> 2000 ms"}},
        {"a function's brightness",
         [](Values& v) { v.dali.functions[1].val = "100"; },
         {"Function 2: brightness 254 -> 100"}},
        {"a device",
         [](Values& v) { v.dali.devices[7].enable = "N"; },
         {"Device table: DALI Channel 7: enabled -> not enabled"}},
        {"a device's recall level",
         [](Values& v) { v.dali.devices[8].recallLevel = "None"; },
         {"Device table: DALI Channel 8: recall level Recall Min-Max Level for Switch -> None"}},
        {"one field of each section",
         [](Values& v) {
             // The changes are made in another order than they are reported. The output follows
             // the bank's layout: rules at 0, functions at 5120, parameter block at 8192, devices
             // at 10240.
             v.parGen.MTCPs_IP4 = "51";
             v.dali.rules[0].timeSend = "2000";
             v.dali.functions[1].val = "100";
             v.dali.devices[7].enable = "N";
         },
         {"Rule 0: interval 1000 ms -> 2000 ms", "Function 2: brightness 254 -> 100",
          "Parameter block: IP address: 192.168.1.50 -> 192.168.1.51",
          "Device table: DALI Channel 7: enabled -> not enabled"}},
        {"a rule more",
         [](Values& v) {
             // The new rule has no counterpart, so it is shown whole after "none". Its position 9
             // raises the position count from 4 to 10, and the number of enabled rules goes from 1
             // to 2.
             v.dali.rules[1] = v.dali.rules[0];
             v.dali.rules[1].position = "9";
         },
         {"Rule 1: none -> channel 5, instance 0, type Push Button (1), sensor, event 0 "
          "(Button Released), two-byte value no, interval 1000 ms, timeout 5000 ms, position 9, "
          "command 0, function 1",
          "Parameter block: Rule position count: 4 -> 10",
          "Parameter block: Enabled rule count: 1 -> 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Values a = plant();
        Values b = plant();
        c.change(b);
        write(a, dir.path() / "A");
        write(b, dir.path() / "B");
        const auto run = diff(dir.path() / "A", dir.path() / "B");
        // No expected line means that the program must exit with 0, otherwise with 1.
        EXPECT_EQ(run.status, c.expected.empty() ? 0 : 1) << run.err;
        EXPECT_THAT(lines(run.out), ElementsAreArray(c.expected));
    }
}

// A configuration against what was built from it, as a bin folder or one bank file; what is
// not comparable or not readable is exit 2.
TEST(ImageDiff, ComparesConfigurationsBinFoldersAndBankFiles) {
    TempDir dir;
    const fs::path plantDir = dir.path() / "Plant";
    write(plant(), plantDir);
    // The build puts the images into the bin folder inside the plant, so the configuration and its
    // own result can be compared below.
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", plantDir.string()}).status, 0);
    const fs::path bin = plantDir / "bin";
    // A folder that holds nothing of a configuration, one that holds something else, and one
    // with a single document (the rest are the dialogs' defaults).
    const fs::path empty = dir.path() / "empty";
    const fs::path other = dir.path() / "other";
    const fs::path parGenOnly = dir.path() / "parGenOnly";
    fs::create_directories(empty);
    // The empty bin folder inside does not make this a configuration, and neither does the text
    // file.
    fs::create_directories(other / "bin");
    testing_support::writeFile(other / "notes.txt", "x");
    fs::create_directories(parGenOnly);
    fs::copy_file(plantDir / identity::kParGenFile, parGenOnly / identity::kParGenFile);

    struct Case {
        fs::path a;
        fs::path b;
        int status;
        const char* said; // on standard error
    };
    // A single image is compared with the image of the same kind from the other side, so a
    // configuration fits a bank as well as an ESP32 file. Two files of different kinds are not
    // comparable. A folder with one document counts as a configuration, and differs here because
    // the plant has rules, functions and devices of its own.
    const Case cases[] = {
        {plantDir, bin, 0, ""},
        {bin, plantDir, 0, ""},
        {plantDir, bin / image::kBankFile, 0, ""},
        {bin / image::kEsp32FirstFile, plantDir, 0, ""},
        {bin / image::kBankFile, bin / image::kEsp32FirstFile, 2, "Not comparable"},
        {bin / image::kEsp32SecondFile, bin / image::kBankFile, 2, "Not comparable"},
        {plantDir, dir.path() / "missing.bin", 2, "missing.bin"},
        {plantDir / identity::kParGenFile, plantDir, 2, "not a configuration image"},
        {plantDir, empty, 2, "empty is neither a configuration nor a bin folder"},
        {other, plantDir, 2, "other is neither a configuration nor a bin folder"},
        {parGenOnly, plantDir, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.string() + " " + c.b.string());
        const auto run = diff(c.a, c.b);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Differences are printed with status 1 alone. Equal inputs and errors must leave standard
        // output empty.
        if (c.status != 1) {
            EXPECT_EQ(run.out, "");
        }
        // An empty expected text matches anything, so the cases without one do not check standard
        // error.
        EXPECT_THAT(run.err, HasSubstr(c.said));
    }
}

// In a set, a difference the ESP32 images share with bank.bin is said once; one of their own
// carries the file's name.
TEST(ImageDiff, EspLinesThatBankAlreadySaysAreLeftOut) {
    TempDir dir;
    write(plant(), dir.path() / "A");
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", (dir.path() / "A").string()}).status, 0);
    // B gets the images without any document, so it is compared as a bin folder, while A is
    // compared as a configuration.
    fs::copy(dir.path() / "A" / "bin", dir.path() / "B");
    std::string second = readFile(dir.path() / "B" / image::kEsp32SecondFile);
    // The word of channel 9 starts at 4 + 2 * 9 = 22, and the added 1 selects its high byte. 0x80
    // there sets 0x8000, the bit for enabled. bank.bin stays as it was, so the difference belongs
    // to this file alone.
    second[image::kEsp32DeviceTable + 4 + 2 * 9 + 1] = static_cast<char>(0x80); // channel 9 on
    writeFile(dir.path() / "B" / image::kEsp32SecondFile, second);

    const auto run = diff(dir.path() / "A", dir.path() / "B");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(lines(run.out),
                ElementsAreArray({"bank_ESP32_2.bin: Device table: DALI Channel 9: not enabled -> "
                                  "enabled"}));
}

// Bytes no field stands for still count: the record's or the block's bytes are shown.
TEST(ImageDiff, ReservedBytesAreDifferencesToo) {
    TempDir dir;
    write(plant(), dir.path());
    image::ConfigurationImages built;
    ASSERT_FALSE(image::Build_Configuration_Images(image::sourcesIn(dir.path()), built));
    // Both buffers start as the same bank, and just b is changed. Its checksum is not updated, and
    // no line about that is expected.
    image::ImageBuffer a = built.bank;
    image::ImageBuffer b = built.bank;
    b[image::kBankRuleTable + 15] = 1;         // a rule's reserved byte
    // Function records are 12 bytes and numbered from 1, so adding 12 reaches Function 1 and
    // adding 3 its fourth byte.
    b[image::kBankFunctionTable + 12 + 3] = 2; // a function's reserved byte
    b[image::kBankDeviceTable + 200] = 3;      // after the device words
    // "1.400" and "1.40", "0": the version text reads the same, the bytes do not.
    b[image::kBankParameterBlock + image::par::kVersionText + 4] = 0;
    b[image::kBankParameterBlock + image::par::kVersionText + 5] = '0';
    const auto out = image::diffImages(image::ImageKind::Bank, a, b);
    // When the named fields agree, the whole record is printed in hex. In the rule, E8 03 00 00 is
    // the interval 1000 and 88 13 00 00 the timeout 5000, low byte first. In the function, 00 00
    // 00 40 is the value 2 as a float and C8 the brightness 200. The device table shows just the
    // changed byte, with its offset 200 = 0x0C8.
    EXPECT_THAT(out, ElementsAreArray({
                         "Rule 0: bytes 00 45 04 00 E8 03 00 00 88 13 00 00 03 00 00 00 01 00 00 "
                         "00 -> 00 45 04 00 E8 03 00 00 88 13 00 00 03 00 00 01 01 00 00 00",
                         "Function 1: bytes 02 14 01 00 00 00 00 40 40 C8 00 00 -> 02 14 01 02 00 "
                         "00 00 40 40 C8 00 00",
                         "Parameter block: Version text: bytes 31 2E 34 30 30 00 00 00 -> 31 2E "
                         "34 30 00 30 00 00",
                         "Device table: reserved bytes at offset 0x0C8: 00 -> 03",
                     }));
}

// A bin folder without one of the three images is no equal set: each missing image is a line,
// naming the folder it is missing from.
TEST(ImageDiff, AMissingImageIsADifference) {
    TempDir dir;
    const fs::path plantDir = dir.path() / "Plant";
    write(plant(), plantDir);
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", plantDir.string()}).status, 0);
    const fs::path full = dir.path() / "full";
    const fs::path partial = dir.path() / "partial";
    fs::copy(plantDir / "bin", full);
    fs::copy(plantDir / "bin", partial);
    fs::remove(partial / image::kEsp32SecondFile);
    const fs::path onlyBank = dir.path() / "onlyBank";
    fs::create_directories(onlyBank);
    fs::copy_file(plantDir / "bin" / image::kBankFile, onlyBank / image::kBankFile);

    struct Case {
        fs::path a;
        fs::path b;
        std::vector<std::string> out;
    };
    const std::string missing = std::string(image::kEsp32SecondFile) + ": missing from ";
    const Case cases[] = {
        {full, partial, {missing + partial.string()}},
        {partial, full, {missing + partial.string()}},
        {plantDir, partial, {missing + partial.string()}},
        {partial, partial, {missing + partial.string(), missing + partial.string()}},
        {onlyBank / image::kBankFile, partial, {}}, // one file: only its kind is compared
        {onlyBank,
         full,
         {std::string(image::kEsp32FirstFile) + ": missing from " + onlyBank.string(),
          missing + onlyBank.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.string() + " " + c.b.string());
        const auto run = diff(c.a, c.b);
        EXPECT_EQ(run.status, c.out.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(lines(run.out), c.out);
    }
}

// A Functions value that is none of its list's texts reaches the device as another item: diff
// says which, as a warning that leaves the exit status alone.
TEST(ImageDiff, ValuesOutsideTheListsAreSaidWithWhatTheDeviceGets) {
    TempDir dir;
    Values v = plant();
    v.dali.functions[1].channel = "Kitchen ceiling";
    v.dali.functions[0].function = "toggle";
    const fs::path plantDir = dir.path() / "Plant";
    write(v, plantDir);
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", plantDir.string()}).status, 0);
    const auto run = diff(plantDir, plantDir / "bin");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("Function 1: Function \"toggle\" is none of the list's texts: "
                                   "the device gets Function Null."));
    EXPECT_THAT(run.err, HasSubstr("Function 2: Channel \"Kitchen ceiling\" is none of the list's "
                                   "texts: the device gets DALI Channel 0."));
}

namespace {

// The three documents of a folder, by name, as bytes.
std::vector<std::pair<std::string, std::string>> documentsOf(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name :
         {identity::kParGenFile, identity::kDaliAccessFile, identity::kDali2AccessFile}) {
        out.emplace_back(name, readFile(dir / name));
    }
    return out;
}

} // namespace

// A writer at work on either side, in another process: diff compares nothing and says who holds
// the folder, as an input it cannot read.
TEST(ImageDiff, AConfigurationAWriterHoldsIsRefusedNamingIt) {
    TempDir dir;
    const fs::path plantDir = dir.path() / "Plant";
    write(plant(), plantDir);
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", plantDir.string()}).status, 0);
    const fs::path bin = plantDir / "bin";
    const auto writer = testing_support::holdConfiguration(plantDir);
    ASSERT_TRUE(writer->held());
    for (const auto& [a, b] : {std::pair{plantDir, bin}, std::pair{bin, plantDir}}) {
        SCOPED_TRACE(a.string() + " " + b.string());
        const auto run = diff(a, b);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(plantDir.string()));
        EXPECT_THAT(run.err, HasSubstr("process " + std::to_string(writer->pid())));
    }
    // A bin folder is not the configuration's documents: nobody's lock keeps it from diff.
    EXPECT_EQ(diff(bin, bin).status, 0);
}

// A writer of a new set stopped at each of its steps: diff settles what it left and compares
// one whole set, the old or the new, never a mixture of the two (each of the three documents
// differs between them). Its warnings come from the same set.
TEST(ImageDiff, AStoppedWritersLeftoverIsSettledBeforeTheComparison) {
    TempDir dir;
    const Values oldValues = plant();
    Values newValues = plant();
    newValues.parGen.MTCPs_IP4 = "51";
    newValues.dali.functions[1].channel = "Kitchen ceiling";
    newValues.dali.devices[9].enable = "Y";
    const fs::path oldDir = dir.path() / "old";
    const fs::path newDir = dir.path() / "new";
    write(oldValues, oldDir);
    write(newValues, newDir);
    for (const fs::path& d : {oldDir, newDir}) {
        ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", d.string()}).status, 0);
    }
    const auto written = documentsOf(newDir);
    std::vector<platform::SetDocument> set;
    for (const auto& [name, data] : written) {
        set.push_back({name, data});
    }
    const fs::path plantDir = dir.path() / "Plant";
    const std::string warning = "Channel \"Kitchen ceiling\" is none of the list's texts";
    bool sawOld = false;
    bool sawNew = false;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        fs::remove_all(plantDir);
        write(oldValues, plantDir);
        testing_support::HeldProcess writer(
            step, [&] { return !platform::writeDocumentSet(plantDir, set); });
        if (!writer.held()) {
            break; // the write has no step left to stop at
        }
        ASSERT_TRUE(WIFSIGNALED(writer.kill()));
        const auto againstOld = diff(plantDir, oldDir / "bin");
        EXPECT_FALSE(platform::documentSetLeftover(plantDir));
        const auto againstNew = diff(plantDir, newDir / "bin");
        const bool isOld = againstOld.status == 0;
        const bool isNew = againstNew.status == 0;
        EXPECT_NE(isOld, isNew) << againstOld.out << againstNew.out;
        EXPECT_EQ(againstOld.err.find(warning) != std::string::npos, isNew) << againstOld.err;
        EXPECT_TRUE(documentsOf(plantDir) == documentsOf(isNew ? newDir : oldDir))
            << "the folder holds neither whole set";
        sawOld = sawOld || isOld;
        sawNew = sawNew || isNew;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
