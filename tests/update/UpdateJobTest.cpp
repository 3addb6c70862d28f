/*
 * Checks the update job built from a few choices, and the XML it is written as. The expected
 * operations stand in two tables, one for the main list and one for the ESP32; a case picks rows
 * by index and expectedJob expands them into "path=text" lines. flattenDocument brings the real
 * document into the same form, so whole jobs are compared, order included. Further tests look at
 * the raw text, at writing to disk and at the parsers for hexadecimal and port texts.
 */
#include "update/UpdateJob.h"

#include "support/TempDir.h"

#include <BuildSettings.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using update::JobFault;
using update::UpdateOption;

namespace {

// Every element of a document in order as "path=text", where path lists the element names from
// the root; attributes and anything that is not an element or its text make the test fail.
void flatten(const pugi::xml_node& node, const std::string& at, std::vector<std::string>& out) {
    EXPECT_FALSE(node.first_attribute()) << at << " has attributes";
    std::string text;
    bool hasElements = false;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            hasElements = true;
        } else if (child.type() == pugi::node_pcdata) {
            // Text is gathered over all children, so a value split into several text nodes still
            // counts as one.
            text += child.value();
        } else {
            ADD_FAILURE() << at << " holds a node that is neither an element nor text";
        }
    }
    EXPECT_FALSE(hasElements && !text.empty()) << at << " mixes text and elements";
    // Only an element without child elements gives a line. An empty one such as Ope_WID_Data gives
    // its path and "=" with nothing after it, while a container shows only in the paths of its
    // children.
    if (!hasElements) {
        out.push_back(at + "=" + text);
    }
    // Descending in a second pass lets the node be judged as a whole first, and the lines still
    // come in document order.
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            flatten(child, at + "/" + child.name(), out);
        }
    }
}

// The default parsing of pugixml drops a declaration and whitespace between elements, so another
// test looks for a declaration and line breaks in the raw text.
std::vector<std::string> flattenDocument(const std::string& document) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(document.c_str()));
    std::vector<std::string> out;
    int roots = 0;
    for (const pugi::xml_node top : doc.children()) {
        ++roots;
        flatten(top, top.name(), out);
    }
    // Well-formed XML has one root, but this parser also accepts several top elements, so they are
    // counted.
    EXPECT_EQ(roots, 1);
    return out;
}

// The operation tables of the update job, one row per operation.
struct OperationRow {
    const char* file;
    // Compared as text, so the leading zero in "0x09000" counts.
    const char* start;
    // In both tables, files from MASTER have "1" and files from the project's folder "2".
    const char* bank;
    const char* writeCss;
    const char* addressCss;
    // Whether the operation has the four internal data elements; without it they are absent, not
    // empty.
    bool wid;
};

// The cases refer to rows by index, so a row put in between shifts the numbers they use. The paths
// begin with the folders set in choices() and must change together with them.
const OperationRow kMain[] = {
    {"/w/MASTER/Sim40217.sim", "0x8000", "1", "1", "0x78100", false},
    {"/w/MASTER/web_files_dali.bin", "0xC0000", "1", "0", "0x78100", false},
    {"/w/PROJECTS/Plant1/bin/bank.bin", "0x66000", "2", "0", "0x50100", false},
};
// web_files_dali.bin is in both tables but starts at a different address here, and it is the one
// ESP32 row without internal data.
const OperationRow kEsp32[] = {
    {"/w/MASTER/Sim40217_ESP32.sim", "0x110000", "1", "0", "0x78100", true},
    {"/w/MASTER/web_files_dali.bin", "0x350000", "1", "0", "0x78100", false},
    {"/w/PROJECTS/Plant1/bin/bank_ESP32_1.bin", "0x09000", "2", "0", "0x50100", true},
    {"/w/PROJECTS/Plant1/bin/bank_ESP32_2.bin", "0x310000", "2", "0", "0x50100", true},
};

// The lines must be pushed in the order of the document, since the vectors are compared element by
// element. The path holds no position, so operations of one list are told apart by their order
// alone.
void expectOperation(std::vector<std::string>& out, const std::string& at, const OperationRow& r,
                     bool readBack, bool last) {
    const std::string p = at + "/Operation/";
    out.push_back(p + "Ope_Protection_Enabled=");
    out.push_back(p + "Ope_GoToBoot_Before=0");
    out.push_back(p + "Ope_GoToApp_Before=0");
    out.push_back(p + "Ope_IP_Address=");
    out.push_back(p + "Ope_Port=2008");
    out.push_back(p + "Ope_Port_Sec=2007");
    out.push_back(p + "Ope_Erase_Memory=0");
    out.push_back(p + "Ope_FileName=" + r.file);
    out.push_back(p + "Ope_Start_Address=" + r.start);
    out.push_back(p + "Ope_Memory_Type=0");
    out.push_back(p + "Ope_Bank_Type=" + r.bank);
    out.push_back(p + "Ope_Read_Back=" + (readBack ? "1" : "0"));
    out.push_back(p + "Ope_Write_CSS=" + r.writeCss);
    out.push_back(p + "Ope_Address_CSS=" + r.addressCss);
    out.push_back(p + "Ope_Command_CSS=0x0B");
    if (r.wid) {
        out.push_back(p + "Ope_Write_Internal_Data=0");
        out.push_back(p + "Ope_WID_Address=0x78200");
        out.push_back(p + "Ope_WID_Command=0x0B");
        out.push_back(p + "Ope_WID_Data=");
    }
    // Exactly the last operation of each list carries 1. web_files_dali.bin therefore has 1 in the
    // main list for rows {0, 1}, but 0 for rows {0, 1, 2}, where bank.bin comes last.
    out.push_back(p + "Ope_GoToApp_After=" + (last ? "1" : "0"));
}

std::vector<std::string> expectedJob(const std::vector<int>& main, const std::vector<int>& esp32,
                                     bool readBack, const std::string& address) {
    std::vector<std::string> out = {
        "Ethernet_Update/Version=1000",
        "Ethernet_Update/Title=Orvane - SW40217 Ethernet Update",
        "Ethernet_Update/IP_Address_Dev=" + address,
        "Ethernet_Update/Application_Port=10000",
        "Ethernet_Update/Boot_Port=2008",
        "Ethernet_Update/Boot_Port_Sec=2007",
        "Ethernet_Update/Address_Protection=0x78000",
        std::string("Ethernet_Update/Protections/Protection=") + build_settings::kUpdateProtection,
    };
    for (std::size_t i = 0; i < main.size(); ++i) {
        expectOperation(out, "Ethernet_Update/Operations", kMain[main[i]], readBack,
                        i + 1 == main.size());
    }
    // One digit shorter than the main part's 0x78000; each is checked as written.
    out.push_back("Ethernet_Update/ESP32/Address_Protection=0x7800");
    for (std::size_t i = 0; i < esp32.size(); ++i) {
        expectOperation(out, "Ethernet_Update/ESP32/Operations", kEsp32[esp32[i]], readBack,
                        i + 1 == esp32.size());
    }
    return out;
}

// The folders are fixed and need not exist, because building a job and turning it into a document
// succeed without the files. That lets the tables hold complete paths as constants.
update::JobChoices choices(UpdateOption option, bool readBack,
                           const std::string& address = "192.168.0.10") {
    update::JobChoices c;
    c.option = option;
    c.readBack = readBack;
    c.deviceAddress = address;
    c.masterDir = "/w/MASTER";
    c.projectDir = "/w/PROJECTS/Plant1";
    return c;
}

TEST(UpdateJobTest, EveryOptionAndReadBackStateGivesTheTablesOperations) {
    struct Case {
        UpdateOption option;
        std::vector<int> main;  // rows of the main table, in document order
        std::vector<int> esp32; // rows of the ESP32 table
    };
    // The first option takes every row of both tables; the other two divide them, with the MASTER
    // files under Firmware and the project's files under Configuration.
    const Case cases[] = {
        {UpdateOption::FirmwareAndConfiguration, {0, 1, 2}, {0, 1, 2, 3}},
        {UpdateOption::Firmware, {0, 1}, {0, 1}},
        {UpdateOption::Configuration, {2}, {2, 3}},
    };
    for (const Case& c : cases) {
        for (const bool readBack : {true, false}) {
            // Names the option and the read back state in a failure, as the compared lines do not
            // show which case they came from.
            SCOPED_TRACE(testing::Message()
                         << "option " << static_cast<int>(c.option) << " read back " << readBack);
            const std::string doc =
                update::updateJobDocument(update::buildUpdateJob(choices(c.option, readBack)));
            EXPECT_EQ(flattenDocument(doc), expectedJob(c.main, c.esp32, readBack, "192.168.0.10"));
        }
    }
}

TEST(UpdateJobTest, DocumentIsRawUtf8WithEmptyElementsAndNoDeclaration) {
    const std::string doc = update::updateJobDocument(
        update::buildUpdateJob(choices(UpdateOption::Configuration, true)));
    // Runs from the root into the first operation, far enough to show an empty element written in
    // the short form, as in "<Ope_Protection_Enabled/>".
    const std::string head = std::string("<Ethernet_Update><Version>1000</Version><Title>Orvane - "
                                         "SW40217 Ethernet Update</Title><IP_Address_Dev>192.168."
                                         "0.10</IP_Address_Dev><Application_Port>10000</"
                                         "Application_Port><Boot_Port>2008</Boot_Port><Boot_Port_"
                                         "Sec>2007</Boot_Port_Sec><Address_Protection>0x78000</"
                                         "Address_Protection><Protections><Protection>") +
                             build_settings::kUpdateProtection +
                             "</Protection></Protections><Operations><Operation><Ope_Protection_"
                             "Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>";
    EXPECT_EQ(doc.substr(0, head.size()), head);
    EXPECT_EQ(doc.find('\n'), std::string::npos);
    EXPECT_EQ(doc.find("<?xml"), std::string::npos);
    // Under this option the main operation has no internal data, so this text can only come from
    // an ESP32 operation that is not the last.
    EXPECT_NE(doc.find("<Ope_WID_Data/><Ope_GoToApp_After>0</Ope_GoToApp_After>"),
              std::string::npos);
    EXPECT_TRUE(doc.ends_with("<Ope_GoToApp_After>1</Ope_GoToApp_After></Operation></Operations>"
                              "</ESP32></Ethernet_Update>"));
}

TEST(UpdateJobTest, ProtectionCodeIsThreeHexDigits) {
    const std::string code = update::protectionCode();
    ASSERT_EQ(code.size(), 5u);
    EXPECT_EQ(code.substr(0, 2), "0x");
    // parseHex accepts nothing but hexadecimal digits after "0x", so its success shows that the
    // other three characters are such digits.
    EXPECT_TRUE(update::parseHex(code).has_value()) << code;
}

TEST(UpdateJobTest, AddressFieldsAreJoinedAsTyped) {
    const update::UpdateJob job =
        update::buildUpdateJob(choices(UpdateOption::Firmware, true, "192.168.000.010"));
    // Conversion to numbers would have turned this into 192.168.0.10.
    EXPECT_EQ(job.IP_Address_Dev, "192.168.000.010");
}

TEST(UpdateJobTest, OptionIndexOutsideTheListHasNoOption) {
    EXPECT_EQ(update::updateOptionFromIndex(0), UpdateOption::FirmwareAndConfiguration);
    EXPECT_EQ(update::updateOptionFromIndex(1), UpdateOption::Firmware);
    EXPECT_EQ(update::updateOptionFromIndex(2), UpdateOption::Configuration);
    // The values just outside either end of the range 0 to 2 give an empty optional instead of the
    // nearest option.
    EXPECT_FALSE(update::updateOptionFromIndex(-1));
    EXPECT_FALSE(update::updateOptionFromIndex(3));
}

TEST(UpdateJobTest, WritingTwiceLeavesOnlyTheSecondJob) {
    TempDir dir;
    const auto file = dir / "Ethernet_Update.xml";
    const auto first =
        update::buildUpdateJob(choices(UpdateOption::FirmwareAndConfiguration, true));
    // This job has three operations against seven in the first, so its document is shorter and any
    // remains of the first would show after its end.
    const auto second =
        update::buildUpdateJob(choices(UpdateOption::Configuration, false, "10.0.0.9"));
    ASSERT_FALSE(update::writeUpdateJob(file, first));
    ASSERT_FALSE(update::writeUpdateJob(file, second));
    const std::string written = readFile(file);
    EXPECT_EQ(written, update::updateJobDocument(second));
    // The Configuration option picks row 2 of the main table and rows 2 and 3 of the ESP32 table.
    EXPECT_EQ(flattenDocument(written), expectedJob({2}, {2, 3}, false, "10.0.0.9"));
    // Nothing but the job is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(UpdateJobTest, JobThatCannotBeWrittenNamesTheFileAndTheReason) {
    TempDir dir;
    const auto job = update::buildUpdateJob(choices(UpdateOption::Firmware, true));
    // A missing folder, and a folder in the place of the file.
    const std::filesystem::path missing = dir / "gone" / "Ethernet_Update.xml";
    // The parent exists here but the name is taken by a folder; in the other case the parent
    // itself is missing, and the writer is expected to report that.
    const std::filesystem::path folder = dir / "Ethernet_Update.xml";
    std::filesystem::create_directory(folder);
    for (const auto& target : {missing, folder}) {
        const std::optional<util::FileError> fault = update::writeUpdateJob(target, job);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, util::FileError::Kind::NotWritten);
        // The fault must carry the path the caller asked for, not that of some intermediate file.
        EXPECT_EQ(fault->path, target);
        EXPECT_FALSE(fault->reason.empty());
    }
    // The failed write must not have removed or replaced what stood in the file's place.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(UpdateJobTextForms, HexAndPortTexts) {
    EXPECT_EQ(update::parseHex("0x09000"), 0x9000u);
    // The largest value that fits in 32 bits; one more, 0x100000000, is refused below and does not
    // wrap to 0.
    EXPECT_EQ(update::parseHex("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(update::parseHex("0x0b"), 0x0Bu);
    // The prefix must be a small "0x", though the digits may be of either case, and the whole text
    // must match: a space on either side or a sign is refused.
    for (const char* bad : {"", "0x", "9000", "0X10", "0x100000000", "0x1 ", " 0x1", "-0x1"}) {
        EXPECT_FALSE(update::parseHex(bad)) << bad;
    }
    EXPECT_EQ(update::parsePort("1"), 1);
    EXPECT_EQ(update::parsePort("65535"), 65535);
    // Leading signs and trailing spaces, which the usual C conversions let pass, are refused too.
    // 65536 must not wrap to 0 in 16 bits.
    for (const char* bad : {"", "0", "65536", "-1", "+80", "80 ", "0x50", "99999"}) {
        EXPECT_FALSE(update::parsePort(bad)) << bad;
    }
}

} // namespace
