/*
 * Fills the 2048-byte block of general settings in memory and appends it to an image. The order of
 * calls matters: Init_Parameter_Block resets the block to its defaults,
 * Load_Communication_Parameters lays the values of ParGen.xml over them, and setSectionAddresses
 * enters where the image's other sections lie. Write_Parameter_Block comes last, because its
 * checksum covers all the fields set before it and the appended copy does not follow later
 * changes.
 */
#include "image/ParameterBlock.h"

#include "comm/ParGenDocument.h"
#include "image/ImageDocuments.h"
#include "image/ImageError.h"
#include "util/Convert.h"
#include "util/HotPath.h"
#include "util/Identity.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

namespace image {

TESSARON_HOT void Init_Parameter_Block(ParameterBlock& block) {
    // Must come first: the overlay only sets bits in the map option and the DALI flags and never
    // clears them, so bits from an earlier use would stay.
    block.bytes.fill(0);
    block.set32(0x000, 125000);
    block.set32(0x004, 125000);
    block.set32(0x00C, 9600);
    block.set16(0x010, 8);
    block.set32(par::kModbusDeviceId, 0);
    const std::uint8_t ip[4] = {192, 168, 2, 205};
    const std::uint8_t mask[4] = {255, 255, 255, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        block.set8(par::kIpAddress + i, ip[i]);
        block.set8(par::kSubnetMask + i, mask[i]);
        block.set8(par::kGateway + i, 255);
    }
    block.set16(0x034, 10000);
    block.set16(0x036, 10001);
    block.set16(par::kDaliConsolePort, 10001);
    block.set32(0x194, 38400);
    block.set8(0x1AF, 1);
    for (std::size_t i = 0; i < 8; ++i) {
        block.set8(0x1B4 + i, 8);
    }
    block.set16(0x1CC, 3671);
    block.set16(0x1D4, 50000);
    block.set16(0x1D6, 50001);
    block.set16(0x1D8, 50002);
    block.set16(0x1DE, 512);
    block.set32(0x768, 6000);
    block.set32(0x76C, 100);
}

TESSARON_HOT void Put_Version_Text(ParameterBlock& block) {
    const std::string_view version = identity::kSwVersion;
    auto field = std::span(block.bytes).subspan(par::kVersionText, par::kVersionTextSize);
    // Clearing the field first leaves no tail of a longer text behind a shorter one. A version of
    // eight or more characters fills the field with no zero after it.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy_n(version.begin(), std::min(version.size(), field.size()), field.begin());
}

TESSARON_HOT std::uint32_t baudRateOfIndex(int index) {
    // The rates are the dialog's list items; any index but the first seven is the last.
    const auto& items = comm::kBaudRateItems;
    const std::size_t last = items.size() - 1;
    const std::size_t i = index >= 0 && static_cast<std::size_t>(index) < last
                              ? static_cast<std::size_t>(index)
                              : last;
    return static_cast<std::uint32_t>(util::toIntOr(items[i], 0));
}

namespace {

// An entry of ParGen.xml as the image compiler converts it: a missing entry, and text that is
// not an integer, take the entry's default.
struct Entries {
    // Only a reference: the entries must outlive this object.
    const comm::ParGenEntries& read;

    bool has(comm::ParGenEntry e) const { return read[e].has_value(); }
    std::string_view text(comm::ParGenEntry e) const {
        return has(e) ? std::string_view(*read[e]) : std::string_view();
    }
    int number(comm::ParGenEntry e) const {
        const int fallback = comm::entryInfo(e).defaultValue;
        return has(e) ? util::toIntOr(text(e), fallback) : fallback;
    }
    // Compares the text, not the number: "01" or "true" does not count as one.
    bool isOne(comm::ParGenEntry e) const { return has(e) && text(e) == "1"; }
};

} // namespace

TESSARON_HOT void applyCommunicationParameters(ParameterBlock& block,
                                               const comm::ParGenEntries& read) {
    using E = comm::ParGenEntry;
    const Entries e{read};
    static constexpr E kIp[4] = {E::MTCPs_IP1, E::MTCPs_IP2, E::MTCPs_IP3, E::MTCPs_IP4};
    static constexpr E kSub[4] = {E::MTCPs_SUB1, E::MTCPs_SUB2, E::MTCPs_SUB3, E::MTCPs_SUB4};
    static constexpr E kGat[4] = {E::MTCPs_GAT1, E::MTCPs_GAT2, E::MTCPs_GAT3, E::MTCPs_GAT4};
    for (std::size_t i = 0; i < 4; ++i) {
        block.set8(par::kIpAddress + i, util::low8(e.number(kIp[i])));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        block.set8(par::kSubnetMask + i, util::low8(e.number(kSub[i])));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        block.set8(par::kGateway + i, util::low8(e.number(kGat[i])));
    }
    // Without an enabled default gateway the device is told "none" by all bytes 255.
    if (!e.has(E::MTCPs_EN_GAT) || e.text(E::MTCPs_EN_GAT) == "0") {
        // Overwrites the address bytes stored just above. Only a missing entry or exactly "0"
        // turns the gateway off, whereas the switches below are on only with exactly "1".
        for (std::size_t i = 0; i < 4; ++i) {
            block.set8(par::kGateway + i, 255);
        }
    }
    block.set32(par::kBaudRate, baudRateOfIndex(e.number(E::MODBUS_SLAVE_BAUDRATE)));
    block.set8(par::kParity, util::low8(e.number(E::MODBUS_SLAVE_PARITY)));
    block.set32(par::kModbusDeviceId,
                static_cast<std::uint32_t>(e.number(E::MODBUS_SLAVE_IDDEVICE)));
    if (e.isOne(E::MODBUS_SLAVE_DALI_MAP)) {
        // Sets the one bit and keeps the others of this byte.
        block.set8(par::kMapOption,
                   static_cast<std::uint8_t>(block.bytes[par::kMapOption] | par::kMapEveryDevice));
    }
    // A port too large for the field keeps its low 16 bits: 70000 is stored as 4464.
    block.set16(par::kDaliConsolePort,
                static_cast<std::uint16_t>(e.number(E::DALI_CONSOLE_PORT) & 0xFFFF));
    // 0 stands for "switch-off is off", and the recovery reads it that way; the time-out in the
    // document is used only when the switch is on.
    block.set32(par::kDaliTimeout, 0);
    if (e.isOne(E::DALI_SWITCH_OFF)) {
        block.set32(par::kDaliTimeout, static_cast<std::uint32_t>(e.number(E::DALI_TIMEOUT)));
    }
    std::uint32_t flags = block.get32(par::kDaliFlags);
    if (e.isOne(E::DALI_DISABLE_SCAN)) {
        flags |= par::kFlagScanDisabled;
    }
    if (e.isOne(E::DALI_ENABLE_DALI_2)) {
        flags |= par::kFlagDali2Enabled;
    }
    block.set32(par::kDaliFlags, flags);
}

TESSARON_HOT std::optional<ImageError>
Load_Communication_Parameters(ParameterBlock& block, const std::filesystem::path& file) {
    const comm::ParGenEntries read = comm::readParGenEntries(file);
    if (read.error) {
        return ImageError::of(*read.error);
    }
    // Without the file the version text stays zero, and this is how the recovery later knows that
    // there was no ParGen.xml. On a read error the block is left untouched.
    if (read.found) {
        Put_Version_Text(block);
        applyCommunicationParameters(block, read);
    }
    return std::nullopt;
}

// The addresses are part of the checksum and differ between the main processor and the ESP32, so
// they have to be set for the image at hand before its block is written.
TESSARON_HOT void setSectionAddresses(ParameterBlock& block, const SectionAddresses& addresses) {
    block.set32(par::kWebFilesAddress, addresses.webFiles);
    block.set32(par::kDeviceTableAddress, addresses.deviceTable);
    block.set32(par::kRuleTableAddress, addresses.ruleTable);
    block.set32(par::kFunctionTableAddress, addresses.functionTable);
}

TESSARON_HOT std::uint32_t parameterChecksum(std::span<const std::uint8_t> block) {
    std::uint32_t sum = 0;
    // The sum leaves out the checksum field itself, so it can be taken again over a finished block
    // and compared with the stored value. It cannot overflow: 2044 bytes of 255 give 521220. The
    // span may be longer than the block but must reach the checksum field.
    for (std::size_t i = 0; i < par::kChecksum; ++i) {
        sum += block[i];
    }
    return sum;
}

TESSARON_HOT std::size_t Write_Parameter_Block(ParameterBlock& block, ImageBuffer& buffer,
                                               std::size_t length) {
    // Stored before the copy below, or the image would carry the old sum.
    block.set32(par::kChecksum, parameterChecksum(block.bytes));
    auto room = appendRoom(buffer, length, kParameterBlockSize);
    std::copy(block.bytes.begin(), block.bytes.end(), room.begin());
    return length + kParameterBlockSize;
}

} // namespace image
