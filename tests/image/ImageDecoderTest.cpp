/*
 * Builds the three images from example documents and checks the text that describeImage makes of
 * them. The image kind follows from the buffer's size, so no file name is passed. The fixture's
 * build() fills the buffers before each test, and the tests then describe them as they are, with
 * some bytes changed, or after a new build without one document.
 */
#include "image/ImageDecoder.h"
#include "image/ImageFixture.h"
#include "image/ParameterBlock.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace {

// Each test starts with all three documents in place and the images built, so a test that changes
// a document has to call build() again.
class ImageDecoderTest : public testing_support::ImageFixture {
protected:
    void SetUp() override {
        useFixture("ParGen_dialog_defaults.xml", "ParGen.xml");
        useFixture("DALI_Access_device7.xml", "DALI_Access.xml");
        useFixture("DALI2_Access_rules.xml", "DALI2_Access.xml");
        build();
    }
};

// The size must match exactly: one byte less than a bank gives no kind, and neither does an empty
// file.
TEST_F(ImageDecoderTest, RecognisesTheThreeImagesBySize) {
    EXPECT_EQ(image::imageKindOfSize(10496), image::ImageKind::Bank);
    EXPECT_EQ(image::imageKindOfSize(2048), image::ImageKind::Esp32First);
    EXPECT_EQ(image::imageKindOfSize(8448), image::ImageKind::Esp32Second);
    EXPECT_FALSE(image::imageKindOfSize(10495).has_value());
    EXPECT_FALSE(image::imageKindOfSize(0).has_value());
}

TEST_F(ImageDecoderTest, BankShowsEverySectionInWords) {
    const std::string text = image::describeImage(images.bank);
    // Each text is searched for on its own, so this does not check the order of the sections.
    // Example: a target is shown with its name and its index, as in DALI Group 1 with index 64.
    for (const char* expected : {
             "Rule table (offset 0, 5120 bytes): 2 rules",
             "Rule 0: channel 5, instance 0, type Push Button (1), sensor, event 2 (Short Press), "
             "two-byte value no, interval 1000 ms, timeout 5000 ms, position 3, command 0, "
             "function 1",
             "Rule 1: channel 2, instance 0, type Led Lamp (6), device, event 0, ",
             "Function table (offset 5120, 3072 bytes): 3 functions",
             "Function 1: Toggle (20), condition When Equal to Value (1), value 2 (Short Press), "
             "DALI Group 1 (index 64), brightness 200, next 2",
             "Function 2: Set Out (17), condition AND Logic with Value (4), value 1 (Movement), "
             "DALI Broadcast (index 80)",
             "value 12.5, DALI Channel 3",
             "IP address:                192.168.0.10",
             "Default gateway:           255.255.255.255 (none)",
             "Modbus baud rate:          115200 bit/s",
             "Modbus device ID:          10",
             "Rule position count:       10",
             "Enabled rule count:        2",
             "Rule table address:        0x00066000",
             "Version text:              \"1.400\"",
             "Checksum:                  ",
             "(correct)",
             "Device table (offset 10240, 256 bytes): 1 device enabled",
             "DALI Channel 7: 0x8011, enabled, Start Break, Recall Old Value Level for Switch",
         }) {
        EXPECT_THAT(text, HasSubstr(expected));
    }
    // Unused records are not listed. Rules count from 0, so two rules end at Rule 1, and functions
    // count from 1, so three end at Function 3.
    EXPECT_THAT(text, Not(HasSubstr("Rule 2:")));
    EXPECT_THAT(text, Not(HasSubstr("Function 4:")));
}

TEST_F(ImageDecoderTest, EspImagesShowTheirOwnSections) {
    const std::string first = image::describeImage(images.esp32First);
    EXPECT_THAT(first, HasSubstr("Rule table address:        0x00310000"));
    EXPECT_THAT(first, HasSubstr("(correct)"));
    EXPECT_THAT(first, Not(HasSubstr("Device table (")));
    const std::string second = image::describeImage(images.esp32Second);
    EXPECT_THAT(second, HasSubstr("Rule table (offset 0, 5120 bytes): 2 rules"));
    // The device table comes right after the 8192 bytes of rules and functions here, while in the
    // bank it is at 10240.
    EXPECT_THAT(second, HasSubstr("Device table (offset 8192, 256 bytes): 1 device enabled"));
    // This image has no parameter block and so no checksum to judge.
    EXPECT_THAT(second, Not(HasSubstr("Checksum")));
}

TEST_F(ImageDecoderTest, AWrongChecksumAndUnknownBitsAreShown) {
    // A copy is changed, so the fixture's images stay as built.
    image::ImageBuffer bank = images.bank;
    // The example address starts with 192, and the flipped bit makes it 193. The stored checksum
    // is left alone, so it no longer fits.
    bank[image::kBankParameterBlock + 40] ^= 0x01;     // IP byte changed after the sum
    // Device words take two bytes each after a 4-byte start, and index 80 is the broadcast, which
    // gives offset 4 + 160 = 164. Writing the low byte alone gives 0x0002, without the 0x8000 bit
    // that marks a device as enabled.
    bank[image::kBankDeviceTable + 4 + 2 * 80] = 0x02; // broadcast word, an unknown bit
    bank[image::kBankParameterBlock + image::par::kDaliFlags] = 0x01;
    const std::string text = image::describeImage(bank);
    EXPECT_THAT(text, HasSubstr("(WRONG: the bytes add up to "));
    EXPECT_THAT(text, HasSubstr("DALI Broadcast: 0x0002, not enabled, unknown bits set"));
    EXPECT_THAT(text, HasSubstr("0x00000001 (unknown bits set)"));
}

TEST_F(ImageDecoderTest, WithoutParGenTheVersionIsShownAsAbsent) {
    std::filesystem::remove(dir / "ParGen.xml");
    // SetUp has already built with ParGen.xml, so the images must be built anew after its removal.
    build();
    EXPECT_THAT(image::describeImage(images.esp32First),
                HasSubstr("Version text:              none"));
}

} // namespace
