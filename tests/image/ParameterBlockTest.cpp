/*
 * Builds flash images from different ParGen.xml documents and reads the parameter block back out
 * of them. A test first puts a document into dir, or leaves it out, then calls build(), and then
 * compares fields by their offset in the block. The block is looked at in two places: par32 and
 * bankBytes read the copy in the bank, esp32Par32 the copy in images.esp32First. Three sources of
 * a value are told apart: the default when there is no document, the fallback when a document
 * lacks an entry, and the converted text of an entry.
 */
#include "image/ParameterBlock.h"
#include "image/ImageFixture.h"

#include <gmock/gmock.h>

using image::par::kBaudRate;
using image::par::kChecksum;
using image::par::kDaliConsolePort;
using image::par::kDaliFlags;
using image::par::kDaliTimeout;
using image::par::kGateway;
using image::par::kIpAddress;
using image::par::kMapOption;
using image::par::kModbusDeviceId;
using image::par::kParity;
using image::par::kVersionText;
using testing::ElementsAre;
using testing_support::bytes;
using testing_support::writeFile;

namespace {

class ParameterBlockTest : public testing_support::ImageFixture {
protected:
    // The block begins at offset 0 of this buffer, so a field offset is used as it is. In the bank
    // the same field lies at kBankParameterBlock plus the offset.
    std::uint32_t esp32Par32(std::size_t offset) const {
        return image::get32(images.esp32First, offset);
    }
};

TEST_F(ParameterBlockTest, WithoutDocumentsEveryFieldHoldsItsDefault) {
    build();
    // 5061 is 0x13C5, so the bytes C5 13 00 00 below also pin the byte order: lowest byte first.
    EXPECT_EQ(par32(kChecksum), 5061u);
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kChecksum, 4)),
                ElementsAre(0xC5, 0x13, 0x00, 0x00));
    // 4935 is 0x1347. The two copies sum to different values, so their contents are not byte for
    // byte the same; the gap of 126 returns in the next test, 5312 against 5186.
    EXPECT_EQ(esp32Par32(kChecksum), 4935u);
    EXPECT_THAT(bytes(std::span<const std::uint8_t>(images.esp32First).subspan(kChecksum, 4)),
                ElementsAre(0x47, 0x13, 0x00, 0x00));

    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kIpAddress, 12)),
                ElementsAre(192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255));
    EXPECT_EQ(par32(kModbusDeviceId), 0u);
    EXPECT_EQ(par32(kBaudRate), 0u);
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kVersionText, 8)),
                ElementsAre(0, 0, 0, 0, 0, 0, 0, 0));

    // The reserved fields travel to the device as they are.
    struct Reserved {
        // Counted from the start of the block, in bytes.
        std::size_t offset;
        int width;
        // Compared after the bytes beyond the field's width have been masked away.
        std::uint32_t value;
    };
    // Offsets need not be multiples of four: 0x1AF is odd, and the read there must still work.
    const Reserved reserved[] = {
        {0x000, 4, 125000}, {0x004, 4, 125000}, {0x00C, 4, 9600},  {0x010, 2, 8},
        {0x034, 2, 10000},  {0x036, 2, 10001},  {0x038, 2, 10001}, {0x194, 4, 38400},
        {0x1AF, 1, 1},      {0x1CC, 2, 3671},   {0x1D4, 2, 50000}, {0x1D6, 2, 50001},
        {0x1D8, 2, 50002},  {0x1DE, 2, 512},    {0x768, 4, 6000},  {0x76C, 4, 100},
    };
    for (const Reserved& r : reserved) {
        // par32 reads four bytes, so a narrower field brings its neighbours along. At 0x034 the
        // read holds 10000 in the low half and the 10001 of 0x036 in the high half; the mask
        // 0xFFFF keeps the 10000. Width 4 gets its own branch because shifting a 32-bit value by
        // 32 is undefined.
        const std::uint32_t mask = r.width == 4 ? 0xFFFFFFFFu : (1u << (8 * r.width)) - 1;
        EXPECT_EQ(par32(r.offset) & mask, r.value) << "offset " << r.offset;
    }
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + 0x1B4, 8)),
                ElementsAre(8, 8, 8, 8, 8, 8, 8, 8));
}

TEST_F(ParameterBlockTest, DialogDefaultDocumentGivesItsFallbacksAndTheVersion) {
    // The document has to be in place before build(), which reads it.
    useFixture("ParGen_dialog_defaults.xml", "ParGen.xml");
    build();
    EXPECT_EQ(par32(kChecksum), 5312u);
    EXPECT_EQ(esp32Par32(kChecksum), 5186u);
    // The text begins at the first byte of the field, and the bytes after its five characters stay
    // zero.
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kVersionText, 8)),
                ElementsAre('1', '.', '4', '0', '0', 0, 0, 0));
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kIpAddress, 12)),
                ElementsAre(192, 168, 0, 10, 255, 255, 255, 0, 255, 255, 255, 255));
    EXPECT_EQ(par32(kBaudRate), 115200u);
    EXPECT_EQ(par32(kModbusDeviceId), 10u);
}

TEST_F(ParameterBlockTest, EmptyDocumentTakesTheFallbacksNotTheDefaults) {
    writeFile(dir / "ParGen.xml", "<Other/>");
    build();
    EXPECT_THAT(bytes(bankBytes(image::kBankParameterBlock + kIpAddress, 4)),
                ElementsAre(192, 168, 0, 10));
    EXPECT_EQ(par32(kBaudRate), 115200u);
    EXPECT_EQ(par32(kModbusDeviceId), 10u);
    // The port is two bytes wide; the upper half of the value read belongs to whatever follows it.
    EXPECT_EQ(par32(kDaliConsolePort) & 0xFFFF, 10001u);
}

// One document and the one field to look at after building from it. The width in bytes says how
// much of the four bytes read belongs to that field.
struct EntryCase {
    const char* entries;
    std::size_t offset;
    int width;
    std::uint32_t expected;
};

class ParGenEntryTest : public ParameterBlockTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(ParGenEntryTest, StoresTheConvertedValue) {
    const EntryCase& c = GetParam();
    writeParGen(c.entries);
    build();
    std::uint32_t v = par32(c.offset);
    // Width 1 gives the mask 0xFF and width 2 gives 0xFFFF. Width 4 must skip this, since a shift
    // by 32 is undefined.
    if (c.width < 4) {
        v &= (1u << (8 * c.width)) - 1;
    }
    EXPECT_EQ(v, c.expected) << c.entries;
}

// Packs four address bytes the way par32 returns them, the first byte lowest: gw(10, 0, 0, 254) is
// 0xFE00000A. The last byte is made unsigned before the shift, because 254 << 24 does not fit a
// signed int.
constexpr auto gw(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return static_cast<std::uint32_t>(a | (b << 8) | (c << 16) |
                                      (static_cast<std::uint32_t>(d) << 24));
}

// Numbers too large for their field keep the low bytes: port 70000 becomes 70000 - 65536 = 4464,
// and address byte 300 becomes 300 - 256 = 44. The baud rate entry is a position in a list, and
// positions outside it, such as 9 or -1, give 115200. An empty device id or one with a leading
// blank falls back to 10. The time-out counts only while DALI_SWITCH_OFF is 1, and "5s" is not
// accepted as 5. The two flags are separate bits, 0x10000 and 0x20000, which add up to 0x00030000.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParGenEntryTest,
    testing::Values(
        EntryCase{"<MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT2>0</"
                  "MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>254</MTCPs_GAT4>",
                  kGateway, 4, gw(10, 0, 0, 254)},
        EntryCase{"<MTCPs_EN_GAT>0</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT2>0</"
                  "MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>254</MTCPs_GAT4>",
                  kGateway, 4, gw(255, 255, 255, 255)},
        // any text but "0" enables the gateway; its missing bytes take the fallbacks
        EntryCase{"<MTCPs_EN_GAT>true</MTCPs_EN_GAT>", kGateway, 4, gw(192, 168, 0, 1)},
        EntryCase{"<MODBUS_SLAVE_BAUDRATE>5</MODBUS_SLAVE_BAUDRATE>", kBaudRate, 4, 37400},
        EntryCase{"<MODBUS_SLAVE_BAUDRATE>0</MODBUS_SLAVE_BAUDRATE>", kBaudRate, 4, 1200},
        EntryCase{"<MODBUS_SLAVE_BAUDRATE>6</MODBUS_SLAVE_BAUDRATE>", kBaudRate, 4, 57600},
        EntryCase{"<MODBUS_SLAVE_BAUDRATE>9</MODBUS_SLAVE_BAUDRATE>", kBaudRate, 4, 115200},
        EntryCase{"<MODBUS_SLAVE_BAUDRATE>-1</MODBUS_SLAVE_BAUDRATE>", kBaudRate, 4, 115200},
        EntryCase{"<MODBUS_SLAVE_PARITY>2</MODBUS_SLAVE_PARITY>", kParity, 1, 2},
        EntryCase{"<MODBUS_SLAVE_IDDEVICE></MODBUS_SLAVE_IDDEVICE>", kModbusDeviceId, 4, 10},
        EntryCase{"<MODBUS_SLAVE_IDDEVICE> 5</MODBUS_SLAVE_IDDEVICE>", kModbusDeviceId, 4, 10},
        EntryCase{"<MODBUS_SLAVE_IDDEVICE>247</MODBUS_SLAVE_IDDEVICE>", kModbusDeviceId, 4, 247},
        EntryCase{"<MODBUS_SLAVE_DALI_MAP>1</MODBUS_SLAVE_DALI_MAP>", kMapOption, 1, 1},
        EntryCase{"<MODBUS_SLAVE_DALI_MAP>true</MODBUS_SLAVE_DALI_MAP>", kMapOption, 1, 0},
        EntryCase{"<DALI_CONSOLE_PORT>70000</DALI_CONSOLE_PORT>", kDaliConsolePort, 2, 4464},
        EntryCase{"<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>5000</DALI_TIMEOUT>",
                  kDaliTimeout, 4, 0},
        EntryCase{"<DALI_SWITCH_OFF>1</DALI_SWITCH_OFF><DALI_TIMEOUT>5000</DALI_TIMEOUT>",
                  kDaliTimeout, 4, 5000},
        EntryCase{"<DALI_SWITCH_OFF>1</DALI_SWITCH_OFF><DALI_TIMEOUT>5s</DALI_TIMEOUT>",
                  kDaliTimeout, 4, 0},
        EntryCase{"<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>1</"
                  "DALI_ENABLE_DALI_2>",
                  kDaliFlags, 4, 0x00030000},
        EntryCase{"<DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2>", kDaliFlags, 4, 0x00020000},
        EntryCase{"<MTCPs_IP1>300</MTCPs_IP1>", kIpAddress, 1, 44},
        // of two entries with the same name the first counts
        EntryCase{"<MTCPs_IP4>7</MTCPs_IP4><MTCPs_IP4>8</MTCPs_IP4>", kIpAddress + 3, 1, 7}));

TEST_F(ParameterBlockTest, ChecksumIsTheSumOfTheBytesBeforeIt) {
    // Entries that differ from the fallbacks, so that the sum is checked on a block other than
    // those with fixed checksums above.
    writeParGen("<MTCPs_IP1>10</MTCPs_IP1><DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2>");
    build();
    for (const auto* copy : {&images.bank, &images.esp32First}) {
        // The loop runs over pointers, so comparing addresses tells which image this is and where
        // its block begins.
        const std::size_t base = copy == &images.bank ? image::kBankParameterBlock : 0;
        std::uint32_t sum = 0;
        // The sum stops before the checksum field; including it would make the stored value depend
        // on itself.
        for (std::size_t i = 0; i < kChecksum; ++i) {
            sum += (*copy)[base + i];
        }
        EXPECT_EQ(image::get32(*copy, base + kChecksum), sum);
    }
}

TEST_F(ParameterBlockTest, MalformedDocumentStopsTheBuildNamingIt) {
    // The closing tag does not match the opening one. Its "</" stands at columns 23 and 24, after
    // 9 + 11 + 2 characters, so the mismatched name starts at column 25, counted from 1.
    writeFile(dir / "ParGen.xml", "<Par_Gen><MTCPs_IP1>10</MTCPs_IP2></Par_Gen>");
    const image::ImageError e = buildError();
    EXPECT_EQ(e.kind, image::ImageError::Kind::Document);
    EXPECT_EQ(e.path, dir / "ParGen.xml");
    EXPECT_EQ(e.file.line, 1);
    EXPECT_EQ(e.file.column, 25);
}

} // namespace
