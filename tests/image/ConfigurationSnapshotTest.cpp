#include "image/ConfigurationSnapshot.h"

#include "comm/ParGenDocument.h"
#include "dali/DaliChecks.h"
#include "fleet/GatewayJob.h"
#include "image/ImageBuilder.h"
#include "lang/StringTable.h"
#include "support/ExamplePlant.h"
#include "support/HeldProcess.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

class ConfigurationSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::copyExamplePlant(config); }
    void useAddress(const std::string& ip) { testing_support::writeExampleAddress(config, ip); }
    image::ConfigurationImages build() {
        image::ConfigurationImages images;
        EXPECT_FALSE(image::Build_Configuration_Images(image::sourcesIn(config), images));
        return images;
    }

    testing_support::TempDir dir;
    fs::path config = dir / "Plant1";
};

// What works from a snapshot (the checks, the build, the address) sees the set as it was read,
// however the documents change afterwards: one set, read once.
TEST_F(ConfigurationSnapshotTest, EverythingInItsScopeSeesTheSetAsItWasRead) {
    useAddress("50");
    const image::ConfigurationImages before = build();
    const image::SnapshotRead read = image::readConfiguration(config);
    ASSERT_TRUE(read.snapshot);

    // Another program replaces the set: another address, a DALI document that fails its check.
    useAddress("51");
    writeFile(config / "DALI2_Access.xml", "<not well formed");
    image::ConfigurationImages now;
    ASSERT_TRUE(image::Build_Configuration_Images(image::sourcesIn(config), now))
        << "the documents as they are now do not build";

    const util::HeldDocumentsScope held(read.snapshot->documents());
    EXPECT_EQ(build().bank, before.bank);
    const auto address = fleet::parGenAddress(config);
    ASSERT_TRUE(address) << address.failure().reason;
    EXPECT_EQ((*address)[3], "50");
    lang::StringTable table;
    table.Fill_English_Table();
    EXPECT_EQ(dali::checkDocuments(config, table, ',').outcome,
              dali::DocumentsCheck::Outcome::Passed);
}

// A writer at work in another process: the reader is refused at once, and told who it is.
TEST_F(ConfigurationSnapshotTest, AWriterInAnotherProcessIsARefusalNamingIt) {
    const auto writer = testing_support::holdConfiguration(config);
    ASSERT_TRUE(writer->held());
    const image::SnapshotRead read = image::readConfiguration(config);
    ASSERT_FALSE(read.snapshot);
    ASSERT_TRUE(read.refusal);
    ASSERT_TRUE(read.refusal->holder);
    EXPECT_EQ(read.refusal->holder->pid, writer->pid());
    lang::StringTable table;
    table.Fill_English_Table();
    EXPECT_THAT(read.message(table), HasSubstr(config.string()));
    EXPECT_THAT(read.message(table), HasSubstr("process " + std::to_string(writer->pid())));
}

} // namespace
