#pragma once

#include "comm/ParGenDocument.h"

#include "image/Bytes.h"
#include "image/ImageError.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace image {

inline constexpr std::size_t kParameterBlockSize = 2048;

// Offsets of the fields the configurator sets or reads back.
namespace par {
inline constexpr std::size_t kModbusDeviceId = 0x018;       // 4
inline constexpr std::size_t kIpAddress = 0x028;            // 1 x 4
inline constexpr std::size_t kSubnetMask = 0x02C;           // 1 x 4
inline constexpr std::size_t kGateway = 0x030;              // 1 x 4
inline constexpr std::size_t kDaliConsolePort = 0x038;      // 2
inline constexpr std::size_t kMapOption = 0x062;            // 1
inline constexpr std::size_t kRulePositionCount = 0x078;    // 4
inline constexpr std::size_t kBaudRate = 0x190;             // 4
inline constexpr std::size_t kParity = 0x1A8;               // 1
inline constexpr std::size_t kDeviceTableAddress = 0x5FC;   // 4
inline constexpr std::size_t kEnabledRuleCount = 0x628;     // 4
inline constexpr std::size_t kRuleTableAddress = 0x62C;     // 4
inline constexpr std::size_t kFunctionTableAddress = 0x640; // 4
inline constexpr std::size_t kVersionText = 0x66C;          // 8
inline constexpr std::size_t kVersionTextSize = 8;
inline constexpr std::size_t kWebFilesAddress = 0x70C; // 4
inline constexpr std::size_t kDaliTimeout = 0x760;     // 4
inline constexpr std::size_t kDaliFlags = 0x764;       // 4
inline constexpr std::size_t kChecksum = 0x7FC;        // 4

inline constexpr std::uint32_t kFlagScanDisabled = 0x00010000;
inline constexpr std::uint32_t kFlagDali2Enabled = 0x00020000;
inline constexpr std::uint8_t kMapEveryDevice = 0x01;
} // namespace par

// The gateway's record of general settings, byte for byte as it is sent.
struct ParameterBlock {
    std::array<std::uint8_t, kParameterBlockSize> bytes{};

    void set8(std::size_t offset, std::uint8_t v) { bytes[offset] = v; }
    void set16(std::size_t offset, std::uint16_t v) { put16(bytes, offset, v); }
    void set32(std::size_t offset, std::uint32_t v) { put32(bytes, offset, v); }
    std::uint32_t get32(std::size_t offset) const { return image::get32(bytes, offset); }
};

// Where the device finds the other sections of one image.
struct SectionAddresses {
    std::uint32_t webFiles;
    std::uint32_t ruleTable;
    std::uint32_t functionTable;
    std::uint32_t deviceTable;
};
inline constexpr SectionAddresses kMainProcessorAddresses{0x000C0000, 0x00066000, 0x00067400,
                                                          0x00068800};
inline constexpr SectionAddresses kEsp32Addresses{0x00350000, 0x00310000, 0x00311400, 0x00312000};

// Every byte its default: the reserved fields too, since they travel to the device unchanged.
void Init_Parameter_Block(ParameterBlock& block);

// The eight version bytes hold "1.400", zero-padded.
void Put_Version_Text(ParameterBlock& block);

// Overlays the values of ParGen.xml; without the file the block keeps its defaults.
// Returns the error when the file cannot be read or is not well-formed XML.
[[nodiscard]] std::optional<ImageError>
Load_Communication_Parameters(ParameterBlock& block, const std::filesystem::path& file);

// The overlay itself, from the entries as read: a missing entry, and a number that is not an
// integer, take the entry's default (comm::kParGenEntries).
void applyCommunicationParameters(ParameterBlock& block, const comm::ParGenEntries& read);

void setSectionAddresses(ParameterBlock& block, const SectionAddresses& addresses);

// Sum of the bytes before the checksum field.
std::uint32_t parameterChecksum(std::span<const std::uint8_t> block);

// Stores the checksum, appends the 2048 bytes at `length` and returns the new length.
std::size_t Write_Parameter_Block(ParameterBlock& block, ImageBuffer& buffer, std::size_t length);

// Baud rate of a list index of the Set Communication dialog; 115200 outside 0 to 6.
std::uint32_t baudRateOfIndex(int index);

} // namespace image
