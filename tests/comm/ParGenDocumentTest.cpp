/*
 * Follows the general parameters between ParGenValues and the XML document on disk. On the way out
 * writeParGen stores the text that parGenDocument builds; on the way in readParGenEntries returns
 * raw optional texts with a found flag and an error, and dialogValues turns them into values, with
 * defaults for absent entries. The fixture gives each test a fresh directory, and a second fixture
 * built on it runs a table of documents through the reading half. The last tests cover documents
 * that cannot be read and writes that fail.
 */
#include "comm/ParGenDocument.h"

#include "support/TempDir.h"
#include "support/Written.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using comm::ParGenEntry;
using comm::ParGenValues;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Compared as one string, so the order of the elements, the lack of line breaks and the comment
// after the root all count. A changed default has to be changed here as well.
constexpr const char* kDefaultDocument =
    "<Par_Gen><MTCPs_IP1>192</MTCPs_IP1><MTCPs_IP2>168</MTCPs_IP2><MTCPs_IP3>0</MTCPs_IP3>"
    "<MTCPs_IP4>10</MTCPs_IP4><MTCPs_SUB1>255</MTCPs_SUB1><MTCPs_SUB2>255</MTCPs_SUB2>"
    "<MTCPs_SUB3>255</MTCPs_SUB3><MTCPs_SUB4>0</MTCPs_SUB4><MTCPs_EN_GAT>0</MTCPs_EN_GAT>"
    "<MTCPs_GAT1>192</MTCPs_GAT1><MTCPs_GAT2>168</MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3>"
    "<MTCPs_GAT4>1</MTCPs_GAT4><MODBUS_SLAVE_BAUDRATE>7</MODBUS_SLAVE_BAUDRATE>"
    "<MODBUS_SLAVE_PARITY>0</MODBUS_SLAVE_PARITY><MODBUS_SLAVE_IDDEVICE>10</MODBUS_SLAVE_IDDEVICE>"
    "<MODBUS_SLAVE_DALI_MAP>0</MODBUS_SLAVE_DALI_MAP><DALI_CONSOLE_PORT>10001</DALI_CONSOLE_PORT>"
    "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>0</DALI_TIMEOUT>"
    "<DALI_DISABLE_SCAN>0</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>0</DALI_ENABLE_DALI_2>"
    "</Par_Gen><!--SW_VERSION = 1.400-->";

class ParGenDocumentTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "ParGen.xml"; }

    comm::ParGenEntries read() { return comm::readParGenEntries(file()); }
    ParGenValues readValues(const std::string& document) {
        writeFile(file(), document);
        const comm::ParGenEntries entries = read();
        EXPECT_TRUE(entries.found);
        // The reason is streamed only when the expectation fails, which is when error is set, so
        // an empty error is not dereferenced. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_FALSE(entries.error) << entries.error->reason;
        return comm::dialogValues(entries);
    }

    TempDir dir;
};

TEST_F(ParGenDocumentTest, DefaultsAreWrittenExactlyInTableOrder) {
    EXPECT_EQ(comm::parGenDocument(ParGenValues{}), kDefaultDocument);
    ASSERT_TRUE(testing_support::written(comm::writeParGen(file(), ParGenValues{})));
    EXPECT_EQ(readFile(file()), kDefaultDocument);
}

TEST_F(ParGenDocumentTest, NoFileGivesEveryDefaultSilently) {
    const comm::ParGenEntries entries = read();
    // An absent file is not an error: found is false, error stays unset and the conversion falls
    // back to the defaults.
    EXPECT_FALSE(entries.found);
    EXPECT_FALSE(entries.error);
    for (const auto& t : entries.text) {
        EXPECT_FALSE(t.has_value());
    }
    EXPECT_EQ(comm::dialogValues(entries), ParGenValues{});
}

TEST_F(ParGenDocumentTest, WrittenValuesReadBackCharacterForCharacter) {
    ParGenValues v;
    // The fields are kept as text from end to end. A detour through a number would turn 010 into
    // 10 and lose the spaces and the empty text below.
    v.MTCPs_IP1 = "010";
    v.MTCPs_IP2 = "007";
    v.MTCPs_IP3 = "";
    v.MTCPs_IP4 = " 4 ";
    v.MTCPs_SUB1 = "  ";
    v.MTCPs_SUB4 = "00";
    v.MTCPs_EN_GAT = true;
    // Holds the five characters XML has predefined entities for, so what the writer escapes the
    // reader must turn back.
    v.MTCPs_GAT1 = "a<b>&\"c'";
    v.MTCPs_GAT2 = "-0";
    v.MTCPs_GAT3 = "\xC3\xA8\xE2\x82\xAC"; // è€
    v.MODBUS_SLAVE_BAUDRATE = -1;
    v.MODBUS_SLAVE_PARITY = 2;
    v.MODBUS_SLAVE_IDDEVICE = "0247";
    v.MODBUS_SLAVE_DALI_MAP = true;
    v.DALI_CONSOLE_PORT = "+5";
    v.DALI_SWITCH_OFF = true;
    v.DALI_TIMEOUT = "3600000";
    v.DALI_DISABLE_SCAN = true;
    v.DALI_ENABLE_DALI_2 = true;
    ASSERT_TRUE(testing_support::written(comm::writeParGen(file(), v)));
    const comm::ParGenEntries entries = read();
    ASSERT_TRUE(entries.found);
    ASSERT_FALSE(entries.error) << entries.error->reason;
    EXPECT_EQ(comm::dialogValues(entries), v);
    // Every entry is present, flags as "1", lists as decimal text.
    EXPECT_EQ(entries[ParGenEntry::MTCPs_EN_GAT], "1");
    EXPECT_EQ(entries[ParGenEntry::MODBUS_SLAVE_BAUDRATE], "-1");
    // Present but empty differs from absent: an absent MTCPs_IP3 would come back as its default,
    // 0.
    EXPECT_EQ(entries[ParGenEntry::MTCPs_IP3], "");
}

TEST_F(ParGenDocumentTest, WriterDiscardsWhateverTheOldFileHeld) {
    // Neither the unknown element nor the old address may survive, since the document is built
    // anew and not merged.
    writeFile(file(), "<Par_Gen><Unknown>1</Unknown><MTCPs_IP1>1</MTCPs_IP1></Par_Gen>");
    ASSERT_TRUE(testing_support::written(comm::writeParGen(file(), ParGenValues{})));
    EXPECT_EQ(readFile(file()), kDefaultDocument);
}

// The expectation is given as a difference from the defaults, so a field the function leaves alone
// must show its default. Lambdas without captures convert to the plain function pointer.
struct ReadCase {
    const char* name;
    std::string document;
    void (*expect)(ParGenValues&); // turns the defaults into what the dialog must show
};

class ParGenReadTest : public ParGenDocumentTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ParGenReadTest, DialogShowsWhatTheDocumentHolds) {
    ParGenValues expected;
    GetParam().expect(expected);
    EXPECT_EQ(readValues(GetParam().document), expected);
}

// Direct children of the root count, whatever the root is called. A flag is set by the text 1
// alone, so 01 leaves it off, and a list index must be a bare integer, so a 1 after a space gives
// the default.
const ReadCase kReadCases[] = {
    {"OtherRootOtherOrderNoComment",
     "<Whatever><DALI_TIMEOUT>77</DALI_TIMEOUT><MTCPs_IP4>44</MTCPs_IP4>"
     "<MTCPs_IP1>11</MTCPs_IP1></Whatever>",
     [](ParGenValues& v) {
         v.DALI_TIMEOUT = "77";
         v.MTCPs_IP4 = "44";
         v.MTCPs_IP1 = "11";
     }},
    {"DeclarationAndIndentationAreIgnored",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<Par_Gen>\n  "
     "<MTCPs_IP2>22</MTCPs_IP2>\n  <MTCPs_EN_GAT>1</MTCPs_EN_GAT>\n</Par_Gen>\n",
     [](ParGenValues& v) {
         v.MTCPs_IP2 = "22";
         v.MTCPs_EN_GAT = true;
     }},
    {"FirstOfTwoSameNamedChildrenCounts",
     "<Par_Gen><MTCPs_IP3>3</MTCPs_IP3><MTCPs_IP3>4</MTCPs_IP3></Par_Gen>",
     [](ParGenValues& v) { v.MTCPs_IP3 = "3"; }},
    {"FlagsAreTickedOnlyForExactlyOne",
     "<Par_Gen><MTCPs_EN_GAT>true</MTCPs_EN_GAT><DALI_SWITCH_OFF> 1</DALI_SWITCH_OFF>"
     "<DALI_DISABLE_SCAN>01</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2>"
     "<MODBUS_SLAVE_DALI_MAP></MODBUS_SLAVE_DALI_MAP></Par_Gen>",
     [](ParGenValues& v) { v.DALI_ENABLE_DALI_2 = true; }},
    {"ListTextThatIsNotAnIntegerTakesTheDefault",
     "<Par_Gen><MODBUS_SLAVE_BAUDRATE>fast</MODBUS_SLAVE_BAUDRATE>"
     "<MODBUS_SLAVE_PARITY> 1</MODBUS_SLAVE_PARITY></Par_Gen>",
     [](ParGenValues&) {}},
    {"ListIndexOutsideTheListIsKept",
     "<Par_Gen><MODBUS_SLAVE_BAUDRATE>9</MODBUS_SLAVE_BAUDRATE>"
     "<MODBUS_SLAVE_PARITY>1</MODBUS_SLAVE_PARITY></Par_Gen>",
     [](ParGenValues& v) {
         v.MODBUS_SLAVE_BAUDRATE = 9;
         v.MODBUS_SLAVE_PARITY = 1;
     }},
    {"NumberTextsAreNotConverted",
     "<Par_Gen><MODBUS_SLAVE_IDDEVICE/><DALI_CONSOLE_PORT>0x10</DALI_CONSOLE_PORT>"
     "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>5000</DALI_TIMEOUT>"
     "<MTCPs_SUB1>  </MTCPs_SUB1></Par_Gen>",
     [](ParGenValues& v) {
         // An empty element is present, so the field becomes empty instead of taking its default,
         // 10.
         v.MODBUS_SLAVE_IDDEVICE = "";
         v.DALI_CONSOLE_PORT = "0x10";
         v.DALI_TIMEOUT = "5000";
         // Spaces that are the whole text of an element are kept, unlike the indentation between
         // elements.
         v.MTCPs_SUB1 = "  ";
     }},
    {"EntriesOutsideTheRootAreNotFound",
     "<Par_Gen><Group><MTCPs_IP1>1</MTCPs_IP1></Group></Par_Gen>", [](ParGenValues&) {}},
};

// The row names become parts of test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Documents, ParGenReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParGenDocumentTest, DocumentsThatCannotBeReadReportTheReason) {
    // A wrong end tag, an empty file, plain text and a document that breaks off.
    const std::string bad[] = {"<Par_Gen><MTCPs_IP1>1</MTCPs_IP2></Par_Gen>", "", "not xml",
                               "<Par_Gen><MTCPs_IP1>1"};
    for (const std::string& doc : bad) {
        writeFile(file(), doc);
        const comm::ParGenEntries entries = read();
        ASSERT_TRUE(entries.error) << doc;
        EXPECT_FALSE(entries.error->reason.empty()) << doc;
        EXPECT_GT(entries.error->line, 0) << doc;
        // Nothing read before the fault is handed out, not even the 1 that stands ahead of the
        // wrong end tag.
        for (const auto& t : entries.text) {
            EXPECT_FALSE(t.has_value());
        }
    }
    // A directory now takes the path of the file, so the failure comes from the system and not
    // from the parser, and notWellFormed must tell the two apart.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    const comm::ParGenEntries folder = read();
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->reason, "Is a directory");
    EXPECT_FALSE(folder.error->notWellFormed());
}

TEST_F(ParGenDocumentTest, WriteIntoAMissingFolderFails) {
    // The writer does not create the folder, and the error names the full path it was given.
    const auto error = comm::writeParGen(dir / "gone" / "ParGen.xml", ParGenValues{});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, dir / "gone" / "ParGen.xml");
    EXPECT_FALSE(error->reason.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST_F(ParGenDocumentTest, WriteProtectedFileIsLeftAsItWas) {
    // Whoever runs the program, the superuser included.
    writeFile(file(), "old");
    ::chmod(file().c_str(), 0444);
    // The system lets the superuser write to a file with mode 0444, and replacing a file by
    // renaming needs rights on the folder alone, so the refusal cannot be left to the file mode.
    const auto error = comm::writeParGen(file(), ParGenValues{});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, "Permission denied");
    EXPECT_EQ(readFile(file()), "old");
}

} // namespace
