#include "image/ImageDecoder.h"

#include "comm/ParGenDocument.h"
#include "dali/DaliVocabulary.h"
#include "image/Bytes.h"
#include "image/DaliCodes.h"
#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace image {

std::optional<ImageKind> imageKindOfSize(std::size_t size) {
    switch (size) {
    case kBankSize:
        return ImageKind::Bank;
    case kEsp32FirstSize:
        return ImageKind::Esp32First;
    case kEsp32SecondSize:
        return ImageKind::Esp32Second;
    default:
        return std::nullopt;
    }
}

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string hex(std::uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int i = digits - 1; i >= 0; --i) {
        s += kDigits[(v >> (4 * i)) & 0xF];
    }
    return s;
}

std::string num(std::uint32_t v) {
    return std::to_string(v);
}

std::string floatText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string dotted(Bytes b, std::size_t offset) {
    return num(b[offset]) + "." + num(b[offset + 1]) + "." + num(b[offset + 2]) + "." +
           num(b[offset + 3]);
}

std::string channelName(unsigned index) {
    if (index < 64) {
        return dali::vocab::kChannelPrefix + num(index);
    }
    if (index <= static_cast<unsigned>(codes::kGroupBase + 16)) {
        return dali::vocab::kGroupPrefix + num(index - static_cast<unsigned>(codes::kGroupBase));
    }
    if (index == static_cast<unsigned>(codes::kBroadcast)) {
        return dali::vocab::kBroadcast;
    }
    return "no channel";
}

std::string codeWithName(std::span<const codes::Code> table, int code) {
    const std::string_view name = codes::nameOf(table, code);
    return (name.empty() ? std::string("unknown") : std::string(name)) + " (" +
           num(static_cast<std::uint32_t>(code)) + ")";
}

void line(std::string& out, std::string_view label, const std::string& value) {
    out += "  ";
    out += label;
    out += ':';
    out.append(label.size() < 26 ? 26 - label.size() : 1, ' ');
    out += value;
    out += '\n';
}

bool allZero(Bytes b) {
    for (std::uint8_t v : b) {
        if (v != 0) {
            return false;
        }
    }
    return true;
}

// ---- parameter block ----

std::string parityText(std::uint8_t p) {
    const auto& names = comm::kParityItems;
    return num(p) +
           (p < names.size() ? std::string(" (") + names[p] + ")" : std::string(" (unknown)"));
}

std::string versionText(Bytes b) {
    std::string s;
    for (std::size_t i = 0; i < par::kVersionTextSize; ++i) {
        const std::uint8_t c = b[par::kVersionText + i];
        if (c == 0) {
            continue;
        }
        if (c >= 32 && c < 127) {
            s += static_cast<char>(c);
        } else {
            s += "\\x" + hex(c, 2).substr(2);
        }
    }
    return s.empty() ? "none (no ParGen.xml when built)" : "\"" + s + "\"";
}

std::string flagsText(std::uint32_t flags) {
    std::string s = hex(flags, 8);
    std::string names;
    auto add = [&names](const char* n) { names += names.empty() ? n : std::string(", ") + n; };
    if ((flags & par::kFlagScanDisabled) != 0) {
        add("DALI scan disabled");
    }
    if ((flags & par::kFlagDali2Enabled) != 0) {
        add("DALI-2 enabled");
    }
    if ((flags & ~(par::kFlagScanDisabled | par::kFlagDali2Enabled)) != 0) {
        add("unknown bits set");
    }
    return s + " (" + (names.empty() ? std::string("DALI scan on, DALI-2 off") : names) + ")";
}

void describeParameterBlock(std::string& out, Bytes b, std::size_t at) {
    out += "Parameter block (offset " + num(static_cast<std::uint32_t>(at)) + ", 2048 bytes)\n";
    line(out, "IP address", dotted(b, par::kIpAddress));
    line(out, "Subnet mask", dotted(b, par::kSubnetMask));
    const std::uint32_t gateway = get32(b, par::kGateway);
    line(out, "Default gateway",
         dotted(b, par::kGateway) + (gateway == 0xFFFFFFFFu ? " (none)" : ""));
    line(out, "Modbus baud rate", num(get32(b, par::kBaudRate)) + " bit/s");
    line(out, "Modbus parity", parityText(b[par::kParity]));
    line(out, "Modbus device ID", num(get32(b, par::kModbusDeviceId)));
    line(out, "DALI console port", num(get16(b, par::kDaliConsolePort)));
    const std::uint8_t map = b[par::kMapOption];
    line(out, "Map option",
         hex(map, 2) + ((map & par::kMapEveryDevice) != 0
                            ? " (every DALI device has a Modbus register of its own)"
                            : " (off)"));
    const std::uint32_t timeout = get32(b, par::kDaliTimeout);
    line(out, "DALI switch-off timeout",
         num(timeout) + " ms" + (timeout == 0 ? " (no switch-off)" : ""));
    line(out, "DALI flags", flagsText(get32(b, par::kDaliFlags)));
    line(out, "Rule position count", num(get32(b, par::kRulePositionCount)));
    line(out, "Enabled rule count", num(get32(b, par::kEnabledRuleCount)));
    line(out, "Web files address", hex(get32(b, par::kWebFilesAddress), 8));
    line(out, "Rule table address", hex(get32(b, par::kRuleTableAddress), 8));
    line(out, "Function table address", hex(get32(b, par::kFunctionTableAddress), 8));
    line(out, "Device table address", hex(get32(b, par::kDeviceTableAddress), 8));
    line(out, "Version text", versionText(b));
    const std::uint32_t stored = get32(b, par::kChecksum);
    const std::uint32_t sum = parameterChecksum(b);
    line(out, "Checksum",
         num(stored) +
             (stored == sum ? " (correct)" : " (WRONG: the bytes add up to " + num(sum) + ")"));
}

// ---- DALI tables ----

std::string valueMeaning(std::uint8_t condition, float value) {
    if (value != std::floor(value) || value < 0 || value > 65535) {
        return {};
    }
    const int v = static_cast<int>(value);
    if (condition == codes::kConditionEqual) {
        const std::string_view n = codes::nameOf(codes::buttonEvents(), v);
        return n.empty() ? std::string() : " (" + std::string(n) + ")";
    }
    for (const auto& o : codes::occupancyValues()) {
        if (o.code == v && o.condition == condition) {
            return " (" + std::string(o.text) + ")";
        }
    }
    return {};
}

void describeRules(std::string& out, Bytes t, std::size_t at, std::optional<std::uint32_t> count) {
    std::size_t shown = 0;
    for (std::size_t k = 0; k < kRuleRecords; ++k) {
        if (!allZero(t.subspan(k * kRuleRecordSize, kRuleRecordSize))) {
            shown = k + 1;
        }
    }
    if (count && *count <= kRuleRecords && *count > shown) {
        shown = *count;
    }
    out += "Rule table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 5120 bytes): " + num(static_cast<std::uint32_t>(shown)) +
           (shown == 1 ? " rule\n" : " rules\n");
    for (std::size_t k = 0; k < shown; ++k) {
        const Bytes r = t.subspan(k * kRuleRecordSize, kRuleRecordSize);
        const std::uint32_t word = get32(r, 0);
        const bool sensor = ((word >> 18) & 1u) != 0;
        const int type = static_cast<int>((word >> 14) & 0xFu);
        const int event = static_cast<int>((word >> 19) & 0x3FFu);
        out += "  Rule " + num(static_cast<std::uint32_t>(k)) + ": channel " +
               num((word >> 8) & 0x3Fu) + ", instance " + num(word & 0xFFu) + ", type " +
               codeWithName(sensor ? codes::sensorTypes() : codes::deviceTypes(), type) +
               (sensor ? ", sensor" : ", device") + ", event " +
               num(static_cast<std::uint32_t>(event));
        // Event codes name push-button events; other devices report plain numbers.
        const std::string_view eventName =
            sensor && type == codes::kPushButton ? codes::nameOf(codes::buttonEvents(), event) : "";
        if (!eventName.empty()) {
            out += " (" + std::string(eventName) + ")";
        }
        out += std::string(", two-byte value ") + (((word >> 29) & 1u) != 0 ? "yes" : "no") +
               ", interval " + num(get32(r, 4)) + " ms, timeout " + num(get32(r, 8)) +
               " ms, position " + num(get16(r, 12)) + ", command " + num(r[14]) + ", function " +
               num(get32(r, 16)) + "  [word " + hex(word, 8) + "]\n";
    }
}

void describeFunctions(std::string& out, Bytes t, std::size_t at) {
    std::size_t last = 0;
    for (std::size_t n = 1; n < kFunctionRecords; ++n) {
        if (!allZero(t.subspan(n * kFunctionRecordSize, kFunctionRecordSize))) {
            last = n;
        }
    }
    out += "Function table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 3072 bytes): " + num(static_cast<std::uint32_t>(last)) +
           (last == 1 ? " function\n" : " functions\n");
    if (!allZero(t.subspan(0, kFunctionRecordSize))) {
        out += "  Record 0 is not empty, although it stands for no function\n";
    }
    for (std::size_t n = 1; n <= last; ++n) {
        const Bytes f = t.subspan(n * kFunctionRecordSize, kFunctionRecordSize);
        const std::uint32_t bits = get32(f, 4);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        out += "  Function " + num(static_cast<std::uint32_t>(n)) + ": " +
               codeWithName(codes::functions(), f[1]) + ", condition " +
               codeWithName(codes::conditions(), f[2]) + ", value " + floatText(value) +
               valueMeaning(f[2], value) + ", " + channelName(f[8]) + " (index " + num(f[8]) +
               "), brightness " + num(f[9]) + ", next " +
               (f[0] == 0 ? std::string("none") : num(f[0])) + "\n";
    }
}

void describeDevices(std::string& out, Bytes t, std::size_t at) {
    std::string lines;
    int enabled = 0;
    for (unsigned i = 0; i < static_cast<unsigned>(codes::kAddressingIndexes); ++i) {
        const std::uint16_t w = get16(t, 4 + 2 * i);
        if (w == 0) {
            continue;
        }
        std::string options;
        auto add = [&options](const char* o) {
            options += ", ";
            options += o;
        };
        if ((w & device::kEnabled) != 0) {
            ++enabled;
            add("enabled");
        } else {
            add("not enabled");
        }
        if ((w & device::kStartBreak) != 0) {
            add(dali::vocab::kStartBreak);
        }
        if ((w & device::kMinMaxValue) != 0) {
            add("Min-Max Value");
        }
        if ((w & device::kRecallMinMax) != 0) {
            add(dali::vocab::kRecallMinMax);
        }
        if ((w & device::kRecallOldValue) != 0) {
            add(dali::vocab::kRecallOldValue);
        }
        const std::uint16_t known = device::kEnabled | device::kStartBreak | device::kMinMaxValue |
                                    device::kRecallMinMax | device::kRecallOldValue;
        if ((w & ~known) != 0) {
            add("unknown bits set");
        }
        lines += "  " + channelName(i) + ": " + hex(w, 4) + options + "\n";
    }
    out += "Device table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 256 bytes): " + num(static_cast<std::uint32_t>(enabled)) +
           (enabled == 1 ? " device enabled\n" : " devices enabled\n");
    if (get32(t, 0) != 0) {
        out += "  Reserved word is not zero: " + hex(get32(t, 0), 8) + "\n";
    }
    out += lines;
    if (!allZero(t.subspan(4 + 2 * codes::kAddressingIndexes))) {
        out += "  The bytes after the device words are not all zero\n";
    }
}

} // namespace

std::string describeImage(std::span<const std::uint8_t> bytes) {
    std::string out;
    switch (imageKindOfSize(bytes.size()).value()) {
    case ImageKind::Bank: {
        out += "bank.bin: image of the main processor, 10496 bytes\n\n";
        const Bytes block = bytes.subspan(kBankParameterBlock, kParameterBlockSize);
        describeRules(out, bytes.subspan(kBankRuleTable, kRuleTableSize), kBankRuleTable,
                      get32(block, par::kEnabledRuleCount));
        out += '\n';
        describeFunctions(out, bytes.subspan(kBankFunctionTable, kFunctionTableSize),
                          kBankFunctionTable);
        out += '\n';
        describeParameterBlock(out, block, kBankParameterBlock);
        out += '\n';
        describeDevices(out, bytes.subspan(kBankDeviceTable, kDeviceTableSize), kBankDeviceTable);
        break;
    }
    case ImageKind::Esp32First:
        out += "bank_ESP32_1.bin: parameter block of the ESP32 processor, 2048 bytes\n\n";
        describeParameterBlock(out, bytes, 0);
        break;
    case ImageKind::Esp32Second:
        out += "bank_ESP32_2.bin: DALI tables of the ESP32 processor, 8448 bytes\n\n";
        describeRules(out, bytes.subspan(kEsp32RuleTable, kRuleTableSize), kEsp32RuleTable,
                      std::nullopt);
        out += '\n';
        describeFunctions(out, bytes.subspan(kEsp32FunctionTable, kFunctionTableSize),
                          kEsp32FunctionTable);
        out += '\n';
        describeDevices(out, bytes.subspan(kEsp32DeviceTable, kDeviceTableSize), kEsp32DeviceTable);
        break;
    }
    return out;
}

} // namespace image
