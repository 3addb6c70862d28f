/*
 * Checks reading an update job back from XML: a job built from choices must survive writing and
 * reading unchanged, and a damaged document must give a fault with its kind and place. The fixture
 * fills a temporary workspace with the image files that the built jobs name, because the parser by
 * default insists that they can be read. Most fault cases take a valid document from the writer
 * and damage one spot. A returned fault means failure, and an empty optional means success.
 */
#include "update/UpdateJobReader.h"

#include "support/TempDir.h"

#include <BuildSettings.h>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using update::JobFault;
using update::UpdateOption;

namespace {

// A workspace holding every file a job names, and the job files written there.
class UpdateJobReaderTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may delete or replace one of these files without affecting
    // the next. The names must match those that buildUpdateJob forms, or valid documents would
    // fail with FileNotReadable.
    void SetUp() override {
        for (const char* f :
             {"MASTER/Sim40217.sim", "MASTER/Sim40217_ESP32.sim", "MASTER/web_files_dali.bin",
              "PROJECTS/Plant1/bin/bank.bin", "PROJECTS/Plant1/bin/bank_ESP32_1.bin",
              "PROJECTS/Plant1/bin/bank_ESP32_2.bin"}) {
            writeFile(dir / f, "data");
        }
    }
    update::JobChoices here(UpdateOption option, bool readBack) const {
        update::JobChoices c;
        c.option = option;
        c.readBack = readBack;
        c.deviceAddress = "192.168.0.10";
        c.masterDir = dir / "MASTER";
        c.projectDir = dir / "PROJECTS" / "Plant1";
        return c;
    }
    // Takes the option with both firmware and configuration, since the fault cases search for
    // texts such as 0x8000 and 0x110000 that belong to the firmware operations.
    std::string validDocument() const {
        return update::updateJobDocument(
            update::buildUpdateJob(here(UpdateOption::FirmwareAndConfiguration, true)));
    }
    std::filesystem::path jobFile() const { return dir / "Ethernet_Update.xml"; }

    TempDir dir;
};

TEST_F(UpdateJobReaderTest, WrittenJobReadsBackIntoTheSameJobAndWritesTheSameBytes) {
    for (const auto option : {UpdateOption::FirmwareAndConfiguration, UpdateOption::Firmware,
                              UpdateOption::Configuration}) {
        for (const bool readBack : {true, false}) {
            const update::UpdateJob job = update::buildUpdateJob(here(option, readBack));
            ASSERT_FALSE(update::writeUpdateJob(jobFile(), job));
            update::UpdateJob read;
            const auto fault = update::readUpdateJob(jobFile(), read);
            // The message is evaluated only when the assertion fails, so an empty fault is not
            // dereferenced.
            ASSERT_FALSE(fault) << fault->message();
            EXPECT_EQ(read, job);
            // Writing the job again also shows a difference that the struct comparison might not
            // cover but the document holds.
            EXPECT_EQ(update::updateJobDocument(read), readFile(jobFile()));
        }
    }
}

TEST_F(UpdateJobReaderTest, FaultsNameTheElementOrTheFile) {
    const std::string valid = validDocument();
    // Only the first match is replaced, so a text that repeats changes the earliest element:
    // "<Ope_Port>2008</Ope_Port>" hits the first main operation, as the main list stands before
    // the ESP32 one. If the text is not found, the check fails and the document comes back
    // undamaged. EXPECT is used because ASSERT cannot return from a lambda that gives a value.
    auto replaced = [&valid](const std::string& from, const std::string& to) {
        const std::size_t at = valid.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        std::string out = valid;
        return at == std::string::npos ? out : out.replace(at, from.size(), to);
    };
    // Positions in a fault's path count from one, so both prefixes name the first operation of
    // their list.
    const std::string esp1 = "Ethernet_Update/ESP32/Operations/Operation[1]/";
    const std::string main1 = "Ethernet_Update/Operations/Operation[1]/";
    struct Case {
        const char* what;
        std::string document;
        JobFault::Kind kind;
        std::string where;
    };
    // Cutting five characters breaks the root's closing tag. Ports 0 and 65536 lie just outside
    // the range 1 to 65535. The internal data elements may be missing as a group, as in the main
    // operations, but not singly: with Ope_WID_Address gone and the others left, the first ESP32
    // operation is at fault. For an empty root the first missing element, Version, is the one
    // reported.
    const Case cases[] = {
        {"not XML", valid.substr(0, valid.size() - 5), JobFault::Kind::NotWellFormed, ""},
        {"other root", "<Par_Gen/>", JobFault::Kind::MissingElement, "Ethernet_Update"},
        {"no address", replaced("<IP_Address_Dev>192.168.0.10</IP_Address_Dev>", ""),
         JobFault::Kind::MissingElement, "Ethernet_Update/IP_Address_Dev"},
        {"field above 255", replaced(">192.168.0.10<", ">192.168.0.256<"), JobFault::Kind::BadValue,
         "Ethernet_Update/IP_Address_Dev"},
        {"three fields", replaced(">192.168.0.10<", ">192.168.0<"), JobFault::Kind::BadValue,
         "Ethernet_Update/IP_Address_Dev"},
        {"a name", replaced(">192.168.0.10<", ">gateway.local<"), JobFault::Kind::BadValue,
         "Ethernet_Update/IP_Address_Dev"},
        {"port 0", replaced("<Boot_Port>2008<", "<Boot_Port>0<"), JobFault::Kind::BadValue,
         "Ethernet_Update/Boot_Port"},
        {"port 65536", replaced("<Application_Port>10000<", "<Application_Port>65536<"),
         JobFault::Kind::BadValue, "Ethernet_Update/Application_Port"},
        {"empty protections",
         replaced(std::string("<Protection>") + build_settings::kUpdateProtection + "</Protection>",
                  ""),
         JobFault::Kind::MissingElement, "Ethernet_Update/Protections/Protection"},
        {"start address without 0x", replaced(">0x8000<", ">8000<"), JobFault::Kind::BadValue,
         main1 + "Ope_Start_Address"},
        {"start address not hexadecimal", replaced(">0x110000<", ">0x11G000<"),
         JobFault::Kind::BadValue, esp1 + "Ope_Start_Address"},
        {"operation port", replaced("<Ope_Port>2008</Ope_Port>", "<Ope_Port>x</Ope_Port>"),
         JobFault::Kind::BadValue, main1 + "Ope_Port"},
        {"empty root", "<Ethernet_Update/>", JobFault::Kind::MissingElement,
         "Ethernet_Update/Version"},
        {"internal data half there", replaced("<Ope_WID_Address>0x78200</Ope_WID_Address>", ""),
         JobFault::Kind::MissingElement, esp1 + "Ope_WID_Address"},
        {"flag", replaced("<Ope_Erase_Memory>0<", "<Ope_Erase_Memory>yes<"),
         JobFault::Kind::BadValue, main1 + "Ope_Erase_Memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        update::UpdateJob job;
        const std::optional<JobFault> fault = update::parseUpdateJob(c.document, job);
        // ASSERT ends the test here, since the next lines would otherwise dereference an empty
        // optional.
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, c.kind) << fault->message();
        EXPECT_EQ(fault->where, c.where) << fault->message();
    }
}

TEST_F(UpdateJobReaderTest, ListsWithoutOperationsOrWithoutTheEsp32AreRefused) {
    // Made from a job struct, so that each document is otherwise complete.
    update::UpdateJob job = update::buildUpdateJob(here(UpdateOption::Configuration, true));
    // Works on a copy, because the complete job is needed again for the second document.
    update::UpdateJob noEsp32Operations = job;
    noEsp32Operations.ESP32_Operations.clear();
    update::UpdateJob read;
    auto fault = update::parseUpdateJob(update::updateJobDocument(noEsp32Operations), read);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::MissingElement);
    // With no operation at all the path carries no position.
    EXPECT_EQ(fault->where, "Ethernet_Update/ESP32/Operations/Operation");

    std::string noEsp32 = update::updateJobDocument(job);
    // The 8 is the length of "</ESP32>", so the closing tag goes too: an opening tag at 100 and a
    // closing one at 900 give 808 characters to erase. The angle brackets matter, as ESP32 also
    // occurs in file names.
    noEsp32.erase(noEsp32.find("<ESP32>"), noEsp32.find("</ESP32>") + 8 - noEsp32.find("<ESP32>"));
    fault = update::parseUpdateJob(noEsp32, read);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::MissingElement);
    EXPECT_EQ(fault->where, "Ethernet_Update/ESP32");
}

TEST_F(UpdateJobReaderTest, EveryNamedFileMustBeThereAndReadable) {
    // This image belongs to the last ESP32 operation, so the parser has to check files to the end
    // of the second list to find it missing.
    const std::filesystem::path image = dir / "PROJECTS" / "Plant1" / "bin" / "bank_ESP32_2.bin";
    std::filesystem::remove(image);
    update::UpdateJob job;
    auto fault = update::parseUpdateJob(validDocument(), job);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::FileNotReadable);
    EXPECT_EQ(fault->where, image.string());
    EXPECT_FALSE(fault->reason.empty());
    // Not looked at when the caller says so.
    EXPECT_FALSE(update::parseUpdateJob(validDocument(), job, update::FileCheck::Skip));

    // Now the name exists but is a folder, which a mere test for existence would let through.
    std::filesystem::create_directory(image);
    fault = update::parseUpdateJob(validDocument(), job);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::FileNotReadable);
    EXPECT_EQ(fault->reason, "Not a regular file");
}

TEST_F(UpdateJobReaderTest, JobFileThatCannotBeReadIsNamed) {
    update::UpdateJob job;
    auto fault = update::readUpdateJob(jobFile(), job);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::NotRead);
    EXPECT_EQ(fault->where, jobFile().string());

    // A folder in the file's place must give the same kind of fault as a missing file.
    std::filesystem::create_directory(jobFile());
    fault = update::readUpdateJob(jobFile(), job);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::NotRead);
    // The folder has to go before a file can take its name.
    std::filesystem::remove(jobFile());

    writeFile(jobFile(), "<Ethernet_Update><Version>");
    fault = update::readUpdateJob(jobFile(), job);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, JobFault::Kind::NotWellFormed);
    // Parsing from text leaves the place of such a fault empty; reading from a file puts the
    // file's path there.
    EXPECT_EQ(fault->where, jobFile().string());
    EXPECT_NE(fault->reason.find("line 1"), std::string::npos) << fault->reason;
}

} // namespace
