/*
 * Renders a finished image file as readable text. The size alone decides which of the three images
 * it is; describeImage then cuts the bytes into sections at the fixed offsets and hands each slice
 * to a describe function, which appends to one shared output string. Those functions see only
 * their slice, and get its offset in the file just for the heading. Unexpected content, such as a
 * used function record 0 or unknown device bits, is reported in the text and does not stop the
 * listing.
 */
#include "image/ImageDecoder.h"

#include "dali/DaliVocabulary.h"
#include "image/Bytes.h"
#include "image/DaliCodes.h"
#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ImageFields.h"
#include "image/ParameterBlock.h"

namespace image {

// The three sizes differ, so a length identifies the image without a look at its content. A match
// also guarantees that the fixed section offsets lie inside the file.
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

std::string num(std::uint32_t v) {
    return std::to_string(v);
}

// Pads so that values line up: a label of 10 characters gets 16 spaces, and each label shorter
// than 26 puts its value at column 29, counted from 0. Longer labels still get one space.
void line(std::string& out, std::string_view label, const std::string& value) {
    out += "  ";
    out += label;
    out += ':';
    out.append(label.size() < 26 ? 26 - label.size() : 1, ' ');
    out += value;
    out += '\n';
}

void describeParameterBlock(std::string& out, Bytes b, std::size_t at) {
    out += "Parameter block (offset " + num(static_cast<std::uint32_t>(at)) + ", 2048 bytes)\n";
    for (const Field& f : parameterFields(b)) {
        line(out, f.label, f.value);
    }
}

// `count` is the rule count from the parameter block, or empty when the image has no such block;
// rulesShown settles how many records are listed from it and the table. Numbering starts at 0,
// unlike that of the functions.
void describeRules(std::string& out, Bytes t, std::size_t at, std::optional<std::uint32_t> count) {
    const std::size_t shown = rulesShown(t, count);
    out += "Rule table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 5120 bytes): " + num(static_cast<std::uint32_t>(shown)) +
           (shown == 1 ? " rule\n" : " rules\n");
    for (std::size_t k = 0; k < shown; ++k) {
        // Record k starts at k x 20, so rule 3 covers bytes 60 to 79 of the table.
        const Bytes r = t.subspan(k * kRuleRecordSize, kRuleRecordSize);
        out += "  Rule " + num(static_cast<std::uint32_t>(k)) + ": " + joinFields(ruleFields(r)) +
               "  [word " + hexText(get32(r, 0), 8) + "]\n";
    }
}

// `last` serves as both the count in the heading and the highest record listed, which agree
// because numbering starts at 1. Function 2 is read from bytes 24 to 35.
void describeFunctions(std::string& out, Bytes t, std::size_t at) {
    const std::size_t last = functionsShown(t);
    out += "Function table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 3072 bytes): " + num(static_cast<std::uint32_t>(last)) +
           (last == 1 ? " function\n" : " functions\n");
    if (!allZero(t.subspan(0, kFunctionRecordSize))) {
        out += "  Record 0 is not empty, although it stands for no function\n";
    }
    for (std::size_t n = 1; n <= last; ++n) {
        out += "  Function " + num(static_cast<std::uint32_t>(n)) + ": " +
               joinFields(functionFields(t.subspan(n * kFunctionRecordSize, kFunctionRecordSize))) +
               "\n";
    }
}

void describeDevices(std::string& out, Bytes t, std::size_t at) {
    // Collected apart from `out`, because the heading that precedes these lines needs the number
    // of enabled devices, known only after the loop.
    std::string lines;
    int enabled = 0;
    for (unsigned i = 0; i < static_cast<unsigned>(codes::kAddressingIndexes); ++i) {
        // The words follow the 4-byte reserved word, two bytes each: index 5 is read at offset 14.
        const std::uint16_t w = get16(t, 4 + 2 * i);
        // Only an all-zero word is left out. One with options but no enabled bit is still listed,
        // as "not enabled", and does not raise the count.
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
        // The known bits add up to 0x801D, so a word of 0x8002 is reported here for its bit
        // 0x0002.
        if ((w & ~known) != 0) {
            add("unknown bits set");
        }
        lines += "  " + channelName(i) + ": " + hexText(w, 4) + options + "\n";
    }
    out += "Device table (offset " + num(static_cast<std::uint32_t>(at)) +
           ", 256 bytes): " + num(static_cast<std::uint32_t>(enabled)) +
           (enabled == 1 ? " device enabled\n" : " devices enabled\n");
    if (get32(t, 0) != 0) {
        out += "  Reserved word is not zero: " + hexText(get32(t, 0), 8) + "\n";
    }
    out += lines;
    // Checks the rest of the section, from the end of the last device word to the end of the 256
    // bytes.
    if (!allZero(t.subspan(4 + 2 * codes::kAddressingIndexes))) {
        out += "  The bytes after the device words are not all zero\n";
    }
}

} // namespace

// The caller must pass bytes whose length imageKindOfSize accepts; for any other length value()
// throws std::bad_optional_access.
std::string describeImage(std::span<const std::uint8_t> bytes) {
    std::string out;
    switch (imageKindOfSize(bytes.size()).value()) {
    case ImageKind::Bank: {
        out += "bank.bin: image of the main processor, 10496 bytes\n\n";
        // Cut out first, although it is printed third, because the rule listing needs the count
        // stored in it.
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
        // This image holds no parameter block, so there is no stored count to pass and the table
        // has to speak for itself.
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
