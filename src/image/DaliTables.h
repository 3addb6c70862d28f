#pragma once

#include "image/Bytes.h"
#include "image/DaliCodes.h"
#include "image/ImageError.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace image {

struct ParameterBlock;

inline constexpr std::size_t kRuleRecords = 256;
inline constexpr std::size_t kRuleRecordSize = 20;
inline constexpr std::size_t kFunctionRecords = 256; // record 0 stands for "no function"
inline constexpr std::size_t kFunctionRecordSize = 12;
inline constexpr std::size_t kRuleTableSize = kRuleRecords * kRuleRecordSize;             // 5120
inline constexpr std::size_t kFunctionTableSize = kFunctionRecords * kFunctionRecordSize; // 3072
inline constexpr std::size_t kDeviceTableSize = 256;
inline constexpr std::size_t kDaliDevices = 64;

// Device word bits.
namespace device {
inline constexpr std::uint16_t kEnabled = 0x8000;
inline constexpr std::uint16_t kStartBreak = 0x0001;
inline constexpr std::uint16_t kMinMaxValue = 0x0004;
inline constexpr std::uint16_t kRecallMinMax = 0x0008;
inline constexpr std::uint16_t kRecallOldValue = 0x0010;
} // namespace device

// One enabled DALI-2 rule as the gateway runs it.
struct RuleRecord {
    std::uint8_t instance = 0;
    std::uint8_t channel = 0;
    std::uint8_t typeCode = 0;
    std::uint8_t sensor = 0; // 1: an input device, 0: control gear
    std::uint16_t event = 0;
    std::uint8_t options = 0; // bit 0: the sensor value is two bytes long
    std::uint32_t timeSend = 0;
    std::uint32_t timeOut = 0;
    std::uint16_t position = 0;
    std::uint8_t command = 0;
    std::uint32_t function = 0;

    // Instance + channel x 2^8 + type x 2^14 + sensor x 2^18 + event x 2^19 + options x 2^29,
    // modulo 2^32: a value too large for its bits carries into the next field, as the device
    // expects.
    std::uint32_t identificationWord() const;
};

struct FunctionRecord {
    std::uint8_t next = 0;
    std::uint8_t function = 0;
    std::uint8_t condition = 0;
    float value = 0.0f;
    std::uint8_t channel = 0; // addressing index
    std::uint8_t brightness = 0;
};

// The three DALI sections of the images.
struct DaliTables {
    std::uint32_t reservedWord = 0;
    std::array<std::uint16_t, codes::kAddressingIndexes> deviceWords{};
    std::array<RuleRecord, kRuleRecords> rules{};
    std::array<FunctionRecord, kFunctionRecords> functions{};
};

void Clear_Device_Table(DaliTables& tables);
void Clear_Rule_Table(DaliTables& tables);
void Clear_Function_Table(DaliTables& tables);

// Device words 0 to 63 from DALI_Access.xml; without the file they stay 0.
// Returns the error when the file cannot be read or is not well-formed XML.
[[nodiscard]] std::optional<ImageError> Load_DALI_Devices(DaliTables& tables,
                                                          const std::filesystem::path& file);
void applyDevices(DaliTables& tables, const pugi::xml_node& root);

// The enabled rules of DALI2_Access.xml (`dali2` null: no file) into the rule table; stores
// the rule position count into `block` when it is positive; `stored` receives the number of
// rules stored. Refuses (returns the error) the first enabled rule that lacks a required
// attribute, then more enabled rules than the table holds; `file` names the document in the
// message.
[[nodiscard]] std::optional<ImageError> Load_DALI2_Rules(DaliTables& tables, ParameterBlock& block,
                                                         const pugi::xml_document* dali2,
                                                         const std::filesystem::path& file,
                                                         int& stored);

// The functions of DALI2_Access.xml into records 1 onward; `separator` is the regional decimal
// separator for number values. Refuses (returns the error) more functions than the table holds.
[[nodiscard]] std::optional<ImageError> Load_DALI2_Functions(DaliTables& tables,
                                                             const pugi::xml_document* dali2,
                                                             const std::filesystem::path& file,
                                                             char separator);

std::size_t Write_Rule_Table(const DaliTables& tables, ImageBuffer& buffer, std::size_t length);
std::size_t Write_Function_Table(const DaliTables& tables, ImageBuffer& buffer, std::size_t length);
std::size_t Write_Device_Table(const DaliTables& tables, ImageBuffer& buffer, std::size_t length);

// Conversions of single texts, as the readers apply them.
int ruleEventCode(std::string_view event);
std::uint32_t ruleFunctionNumber(std::string_view function);
float functionValue(std::string_view value, char separator);
std::uint8_t addressingIndex(std::string_view channel);

} // namespace image
