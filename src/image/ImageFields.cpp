/*
 * Decodes the sections of an image into labelled texts. Each function for a block, record or word
 * reads fixed offsets and bit positions, puts them into words with the helpers, and returns its
 * fields in a fixed order and number, which lets a caller pair two results by index. rulesShown
 * and functionsShown tell how far a table is filled. A code without a name is still shown with its
 * number instead of failing. Lengths are not checked, so spans must cover the whole block, record
 * or table.
 */
#include "image/ImageFields.h"

#include "comm/ParGenDocument.h"
#include "dali/DaliVocabulary.h"
#include "image/Bytes.h"
#include "image/DaliCodes.h"
#include "image/DaliTables.h"
#include "image/ParameterBlock.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace image {

namespace {

std::string num(std::uint32_t v) {
    return std::to_string(v);
}

// to_chars without a precision gives the shortest text that reads back as the same float, whatever
// the locale, so two different numbers do not end up with the same text. That form fits well
// within 64 characters.
std::string floatText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Takes the bytes in stored order: C0 A8 01 32 reads 192.168.1.50.
std::string dotted(ImageBytes b, std::size_t offset) {
    return num(b[offset]) + "." + num(b[offset + 1]) + "." + num(b[offset + 2]) + "." +
           num(b[offset + 3]);
}

// The number is kept beside the name, so two unknown codes still read differently, as "unknown
// (37)" and "unknown (38)".
std::string codeWithName(std::span<const codes::Code> table, int code) {
    const std::string_view name = codes::nameOf(table, code);
    return (name.empty() ? std::string("unknown") : std::string(name)) + " (" +
           num(static_cast<std::uint32_t>(code)) + ")";
}

std::string parityText(std::uint8_t p) {
    const auto& names = comm::kParityItems;
    return num(p) +
           (p < names.size() ? std::string(" (") + names[p] + ")" : std::string(" (unknown)"));
}

std::string versionText(ImageBytes b) {
    std::string s;
    for (std::size_t i = 0; i < par::kVersionTextSize; ++i) {
        const std::uint8_t c = b[par::kVersionText + i];
        // A zero byte is skipped and does not end the text: 56 00 32 07 reads "V2\x07". Different
        // bytes can therefore give the same text, which diffParameterBlocks catches by comparing
        // the bytes too.
        if (c == 0) {
            continue;
        }
        if (c >= 32 && c < 127) {
            s += static_cast<char>(c);
        } else {
            s += "\\x" + hexText(c, 2).substr(2);
        }
    }
    return s.empty() ? "none (no ParGen.xml when built)" : "\"" + s + "\"";
}

std::string flagsText(std::uint32_t flags) {
    std::string s = hexText(flags, 8);
    std::string names;
    auto add = [&names](const char* n) { names += names.empty() ? n : std::string(", ") + n; };
    if ((flags & par::kFlagScanDisabled) != 0) {
        add("DALI scan disabled");
    }
    if ((flags & par::kFlagDali2Enabled) != 0) {
        add("DALI-2 enabled");
    }
    // One phrase covers all unnamed bits; the hex word in front shows which they are.
    if ((flags & ~(par::kFlagScanDisabled | par::kFlagDali2Enabled)) != 0) {
        add("unknown bits set");
    }
    return s + " (" + (names.empty() ? std::string("DALI scan on, DALI-2 off") : names) + ")";
}

// The event or occupancy name of a function value under its condition; empty for a number.
std::string valueMeaning(std::uint8_t condition, float value) {
    // Only a whole number from 0 to 65535 can be a code. This must come before the cast, because
    // converting a float outside the range of int is undefined. NaN is caught by the first test,
    // as it differs from itself.
    if (value != std::floor(value) || value < 0 || value > 65535) {
        return {};
    }
    const int v = static_cast<int>(value);
    if (condition == codes::kConditionEqual) {
        const std::string_view n = codes::nameOf(codes::buttonEvents(), v);
        return n.empty() ? std::string() : " (" + std::string(n) + ")";
    }
    // The same number can mean different things under different conditions, so code and condition
    // must both match.
    for (const auto& o : codes::occupancyValues()) {
        if (o.code == v && o.condition == condition) {
            return " (" + std::string(o.text) + ")";
        }
    }
    return {};
}

} // namespace

// Digits above `digits` are cut off: hexText(0x1234, 2) gives "0x34". `digits` must not exceed 8,
// since a shift by 32 or more is undefined here.
std::string hexText(std::uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int i = digits - 1; i >= 0; --i) {
        s += kDigits[(v >> (4 * i)) & 0xF];
    }
    return s;
}

bool allZero(ImageBytes b) {
    for (std::uint8_t v : b) {
        if (v != 0) {
            return false;
        }
    }
    return true;
}

std::string channelName(unsigned index) {
    if (index < 64) {
        return dali::vocab::kChannelPrefix + num(index);
    }
    // Groups come after the 64 channels; their number is the distance from kGroupBase, and 16 is
    // the last.
    if (index <= static_cast<unsigned>(codes::kGroupBase + 16)) {
        return dali::vocab::kGroupPrefix + num(index - static_cast<unsigned>(codes::kGroupBase));
    }
    if (index == static_cast<unsigned>(codes::kBroadcast)) {
        return dali::vocab::kBroadcast;
    }
    return "no channel";
}

std::vector<Field> parameterFields(ImageBytes b) {
    const std::uint32_t gateway = get32(b, par::kGateway);
    const std::uint8_t map = b[par::kMapOption];
    const std::uint32_t timeout = get32(b, par::kDaliTimeout);
    const std::uint32_t stored = get32(b, par::kChecksum);
    // Recomputed from the block to judge the stored value. diffParameterBlocks looks for the
    // ending "(correct)", so that text must change in both places.
    const std::uint32_t sum = parameterChecksum(b);
    // The offset and width given with each field also tell diffParameterBlocks which bytes are
    // covered; a wrong pair would show a field's bytes as reserved or hide reserved ones.
    auto address = [&b](const char* label, std::size_t at) {
        return Field{label, hexText(get32(b, at), 8), at, 4};
    };
    return {
        {"IP address", dotted(b, par::kIpAddress), par::kIpAddress, 4},
        {"Subnet mask", dotted(b, par::kSubnetMask), par::kSubnetMask, 4},
        {"Default gateway", dotted(b, par::kGateway) + (gateway == 0xFFFFFFFFu ? " (none)" : ""),
         par::kGateway, 4},
        {"Modbus baud rate", num(get32(b, par::kBaudRate)) + " bit/s", par::kBaudRate, 4},
        {"Modbus parity", parityText(b[par::kParity]), par::kParity, 1},
        {"Modbus device ID", num(get32(b, par::kModbusDeviceId)), par::kModbusDeviceId, 4},
        {"DALI console port", num(get16(b, par::kDaliConsolePort)), par::kDaliConsolePort, 2},
        {"Map option",
         hexText(map, 2) + ((map & par::kMapEveryDevice) != 0
                                ? " (every DALI device has a Modbus register of its own)"
                                : " (off)"),
         par::kMapOption, 1},
        {"DALI switch-off timeout", num(timeout) + " ms" + (timeout == 0 ? " (no switch-off)" : ""),
         par::kDaliTimeout, 4},
        {"DALI flags", flagsText(get32(b, par::kDaliFlags)), par::kDaliFlags, 4},
        {"Rule position count", num(get32(b, par::kRulePositionCount)), par::kRulePositionCount, 4},
        {"Enabled rule count", num(get32(b, par::kEnabledRuleCount)), par::kEnabledRuleCount, 4},
        address("Web files address", par::kWebFilesAddress),
        address("Rule table address", par::kRuleTableAddress),
        address("Function table address", par::kFunctionTableAddress),
        address("Device table address", par::kDeviceTableAddress),
        {"Version text", versionText(b), par::kVersionText, par::kVersionTextSize},
        {"Checksum",
         num(stored) +
             (stored == sum ? " (correct)" : " (WRONG: the bytes add up to " + num(sum) + ")"),
         par::kChecksum, 4, true},
    };
}

std::vector<Field> ruleFields(ImageBytes r) {
    // The first word packs instance (bits 0 to 7), channel (8 to 13), type (14 to 17), the sensor
    // bit (18), event (19 to 28) and the two-byte bit (29). 0x144503 gives instance 3, channel 5,
    // type 1, sensor, event 2. Bits 30 and 31 and byte 15 are in no field.
    const std::uint32_t word = get32(r, 0);
    const bool sensor = ((word >> 18) & 1u) != 0;
    const int type = static_cast<int>((word >> 14) & 0xFu);
    const int event = static_cast<int>((word >> 19) & 0x3FFu);
    // Event codes name push-button events; other devices report plain numbers.
    const std::string_view eventName =
        sensor && type == codes::kPushButton ? codes::nameOf(codes::buttonEvents(), event) : "";
    return {
        {"channel", num((word >> 8) & 0x3Fu), 0, 4},
        {"instance", num(word & 0xFFu), 0, 4},
        {"type", codeWithName(sensor ? codes::sensorTypes() : codes::deviceTypes(), type), 0, 4},
        {"", sensor ? "sensor" : "device", 0, 4},
        {"event",
         num(static_cast<std::uint32_t>(event)) +
             (eventName.empty() ? std::string() : " (" + std::string(eventName) + ")"),
         0, 4},
        {"two-byte value", ((word >> 29) & 1u) != 0 ? "yes" : "no", 0, 4},
        {"interval", num(get32(r, 4)) + " ms", 4, 4},
        {"timeout", num(get32(r, 8)) + " ms", 8, 4},
        {"position", num(get16(r, 12)), 12, 2},
        {"command", num(r[14]), 14, 1},
        {"function", num(get32(r, 16)), 16, 4},
    };
}

std::vector<Field> functionFields(ImageBytes f) {
    const std::uint32_t bits = get32(f, 4);
    float value = 0;
    // Copies the bit pattern, so 0x3F800000 becomes 1.0; a plain conversion would turn the integer
    // itself into a float.
    std::memcpy(&value, &bits, sizeof value);
    return {
        {"", codeWithName(codes::functions(), f[1]), 1, 1},
        {"condition", codeWithName(codes::conditions(), f[2]), 2, 1},
        {"value", floatText(value) + valueMeaning(f[2], value), 4, 4},
        {"", channelName(f[8]) + " (index " + num(f[8]) + ")", 8, 1},
        {"brightness", num(f[9]), 9, 1},
        {"next", f[0] == 0 ? std::string("none") : num(f[0]), 0, 1},
    };
}

std::vector<Field> deviceFields(std::uint16_t w) {
    // With both bits set the two names are joined by " and "; with neither, the field reads
    // kRecallNone.
    std::string recall;
    if ((w & device::kRecallMinMax) != 0) {
        recall = dali::vocab::kRecallMinMax;
    }
    if ((w & device::kRecallOldValue) != 0) {
        recall += recall.empty() ? "" : " and ";
        recall += dali::vocab::kRecallOldValue;
    }
    return {
        {"", (w & device::kEnabled) != 0 ? "enabled" : "not enabled", 0, 2},
        {"", (w & device::kMinMaxValue) != 0 ? "Min-Max Value" : "no Min-Max Value", 0, 2},
        {"recall level", recall.empty() ? std::string(dali::vocab::kRecallNone) : recall, 0, 2},
        {"dimming mode", (w & device::kStartBreak) != 0 ? "Start Break" : "Normal", 0, 2},
    };
}

std::string joinFields(const std::vector<Field>& fields) {
    std::string out;
    for (const Field& f : fields) {
        if (!out.empty()) {
            out += ", ";
        }
        out += f.label.empty() ? f.value : f.label + " " + f.value;
    }
    return out;
}

std::size_t rulesShown(ImageBytes t, std::optional<std::uint32_t> count) {
    std::size_t shown = 0;
    // Runs through the whole table instead of stopping at the first zero record, so a gap between
    // filled records stays within the shown range.
    for (std::size_t k = 0; k < kRuleRecords; ++k) {
        if (!allZero(t.subspan(k * kRuleRecordSize, kRuleRecordSize))) {
            shown = k + 1;
        }
    }
    // With record 2 the last one filled, a count of 5 raises the result from 3 to 5, while a count
    // of 1 changes nothing. A count larger than the table is ignored, which keeps callers from
    // cutting records past its end.
    if (count && *count <= kRuleRecords && *count > shown) {
        shown = *count;
    }
    return shown;
}

// Gives an index, not a number of filled records: with records 1 and 4 set the result is 4. Record
// 0 is left out, so 0 can mean that there are none.
std::size_t functionsShown(ImageBytes t) {
    std::size_t last = 0;
    for (std::size_t n = 1; n < kFunctionRecords; ++n) {
        if (!allZero(t.subspan(n * kFunctionRecordSize, kFunctionRecordSize))) {
            last = n;
        }
    }
    return last;
}

} // namespace image
