/*
 * Turns the DALI settings documents into fixed-size tables in memory and serialises those tables
 * into image buffers. The loaders expect a DaliTables that the clear functions have reset: device
 * bits are ORed into the words already there, and records that no row reaches keep their content.
 * Rows are read through RowAttributes and converted by the small text functions, which fall back
 * to a default for text they do not know. A document that fails to load, a missing required
 * attribute or too many rows ends a load with an ImageError. The writers append one table each at
 * a given length and return the new length, so the caller's call order fixes the section order.
 */
#include "image/DaliTables.h"

#include "dali/DaliLists.h"
#include "dali/DaliVocabulary.h"
#include "dali/Numbers.h"
#include "image/ImageDocuments.h"
#include "image/ImageError.h"
#include "image/ParameterBlock.h"
#include "util/Convert.h"
#include "util/HotPath.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace image {

// Adds the fields instead of ORing them, so a field that outgrows its bits carries upward: channel
// 64 gives 64 x 256 = 16384, the same as type 1. Example: instance 3, channel 1, type 1, sensor 1,
// event 2 and no options give 3 + 256 + 16384 + 262144 + 1048576 = 1327363, or 0x144103.
TESSARON_HOT std::uint32_t RuleRecord::identificationWord() const {
    return static_cast<std::uint32_t>(instance) + static_cast<std::uint32_t>(channel) * 256u +
           static_cast<std::uint32_t>(typeCode) * 16384u +
           static_cast<std::uint32_t>(sensor) * 262144u +
           static_cast<std::uint32_t>(event) * 524288u +
           static_cast<std::uint32_t>(options) * 536870912u;
}

// Has to run before applyDevices on a reused table, because that function only adds bits and would
// leave old ones set.
TESSARON_HOT void Clear_Device_Table(DaliTables& tables) {
    tables.reservedWord = 0;
    tables.deviceWords.fill(0);
}

// Write_Rule_Table always writes the whole table, while the loader fills only as many records as
// there are enabled rules; this reset is what makes the remaining ones zero.
TESSARON_HOT void Clear_Rule_Table(DaliTables& tables) {
    tables.rules.fill(RuleRecord{});
}

// Needed for the same reason as the rule reset: the function loader itself resets record 0 only
// and leaves records beyond the last row alone.
TESSARON_HOT void Clear_Function_Table(DaliTables& tables) {
    tables.functions.fill(FunctionRecord{});
}

namespace {

constexpr std::string_view kDevicePrefix = dali::vocab::kDevicePrefix;

// The values also serve as the second index of the `seen` table in applyDevices, so kEntryCount
// must stay last.
enum DeviceEntry { kPresent, kDimmingMode, kMinMaxValue, kRecallLevel, kEntryCount };

// The entry of a DALI_Access.xml element name and its device number; false for any other
// name. The number is written without leading zeros, so "DALI_ID_DEVICE_07" is no entry.
TESSARON_HOT bool parseDeviceName(std::string_view name, int& device, DeviceEntry& entry) {
    if (!name.starts_with(kDevicePrefix)) {
        return false;
    }
    name.remove_prefix(kDevicePrefix.size());
    std::size_t digits = 0;
    // Three digits are enough: without a leading zero such a number is at least 100, which the
    // range check below refuses, and the number handed to parseInt stays small.
    while (digits < name.size() && digits < 3 && name[digits] >= '0' && name[digits] <= '9') {
        ++digits;
    }
    // A lone "0" is device 0, while "00" and "07" are refused, so each device has just one
    // spelling.
    if (digits == 0 || (digits > 1 && name[0] == '0')) {
        return false;
    }
    const auto n = util::parseInt(name.substr(0, digits));
    if (!n || *n >= static_cast<int>(kDaliDevices)) {
        return false;
    }
    // Everything after the number has to match a suffix exactly; a name with further text behind a
    // known suffix is no entry.
    const std::string_view suffix = name.substr(digits);
    if (suffix.empty()) {
        entry = kPresent;
    } else if (suffix == dali::vocab::kDimmingModeSuffix) {
        entry = kDimmingMode;
    } else if (suffix == dali::vocab::kMinMaxSuffix) {
        entry = kMinMaxValue;
    } else if (suffix == dali::vocab::kRecallSuffix) {
        entry = kRecallLevel;
    } else {
        return false;
    }
    device = *n;
    return true;
}

// Gives the bits one element contributes to its device word. The text is compared exactly, without
// trimming, and any text not listed here yields 0, which leaves the word as it was.
TESSARON_HOT std::uint16_t deviceBits(DeviceEntry entry, std::string_view text) {
    switch (entry) {
    case kPresent:
        return text == "1" ? device::kEnabled : 0;
    case kDimmingMode:
        return text == dali::vocab::kStartBreak ? device::kStartBreak : 0;
    case kMinMaxValue:
        return text == "1" ? device::kMinMaxValue : 0;
    case kRecallLevel:
        if (text == dali::vocab::kRecallMinMax) {
            return device::kRecallMinMax;
        }
        return text == dali::vocab::kRecallOldValue ? device::kRecallOldValue : 0;
    case kEntryCount:
        // Not an entry of its own; it is listed so that the switch names every enumerator.
        break;
    }
    return 0;
}

} // namespace

// Builds each word from up to one element per entry kind. Example: device 5 present with "1",
// start-break dimming and the min/max recall text gives 0x8000 | 0x0001 | 0x0008 = 0x8009.
TESSARON_HOT void applyDevices(DaliTables& tables, const pugi::xml_node& root) {
    // One pass over the children; of two elements with the same name the first counts.
    bool seen[kDaliDevices][kEntryCount] = {};
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        int n = 0;
        DeviceEntry entry = kPresent;
        // The name is parsed first, and the short circuit keeps `seen` from being indexed unless n
        // is below 64 and the entry is known.
        if (!parseDeviceName(child.name(), n, entry) || seen[n][entry]) {
            continue;
        }
        // Marked before the text is judged, so a first element whose text gives no bits still
        // shuts out a later one of the same name.
        seen[n][entry] = true;
        tables.deviceWords[static_cast<std::size_t>(n)] |= deviceBits(entry, child.text().get());
    }
}

TESSARON_HOT std::optional<ImageError> Load_DALI_Devices(DaliTables& tables,
                                                         const std::filesystem::path& file) {
    std::unique_ptr<pugi::xml_document> doc;
    if (auto error = loadDocument(file, doc)) {
        return error;
    }
    // A null document without an error means there is nothing to apply. The first node is taken as
    // the root without a check of its name.
    if (doc) {
        applyDevices(tables, doc->first_child());
    }
    return std::nullopt;
}

// Button event names take precedence; other text is read as a number, with 0 when it is none.
TESSARON_HOT int ruleEventCode(std::string_view event) {
    if (const auto code = codes::find(codes::buttonEvents(), event)) {
        return *code;
    }
    return util::toIntOr(event, 0);
}

// Example: "12 - Dim" gives 12. Text without a blank, including an empty one, gives 0, the record
// that stands for no function.
TESSARON_HOT std::uint32_t ruleFunctionNumber(std::string_view function) {
    // "<index> - <mnemonic>": the index is what the device needs.
    const std::size_t blank = function.find(' ');
    if (blank == std::string_view::npos) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        util::toIntOr(util::trimmedView(function.substr(0, blank)), 0));
}

// Tries the button event names, then the occupancy values, then a number. Codes and numbers share
// the one float field of FunctionRecord, so the record alone does not tell which of them the text
// was.
TESSARON_HOT float functionValue(std::string_view text, char separator) {
    // Blanks at the ends are no part of the value: the dialog's check trims it too, and an
    // accepted "Short Press " must not reach the device as the fallback 1.
    const std::string_view value = util::trimmedView(text);
    if (const auto code = codes::find(codes::buttonEvents(), value)) {
        return static_cast<float>(*code);
    }
    for (const auto& o : codes::occupancyValues()) {
        if (o.text == value) {
            return static_cast<float>(o.code);
        }
    }
    double number = 0.0;
    if (dali::Text_To_Float(value, separator, number)) {
        return static_cast<float>(number);
    }
    // Unknown text becomes 1 and not 0, unlike the other conversions here.
    return 1.0f;
}

// Narrowed because the function record has one byte for the channel.
TESSARON_HOT std::uint8_t addressingIndex(std::string_view channel) {
    return static_cast<std::uint8_t>(dali::channelIndex(channel));
}

namespace {

// The attributes of a row, looked up in one pass: `values[i]` is the value of `names[i]`, null
// when the row lacks it (of two with the same name the first counts). The search starts after
// the previous match, so a row written in the usual order costs one comparison per attribute.
struct RowAttributes {
    static constexpr std::size_t kMost = 13;
    // The pointers belong to the XML document, so a RowAttributes must not outlive it.
    std::array<const char*, kMost> values{};

    RowAttributes(const pugi::xml_node& row, std::span<const char* const> names) {
        const std::size_t N = std::min(names.size(), kMost);
        std::size_t next = 0;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            std::size_t i = next;
            // k limits the search to N comparisons while i walks in a circle from `next`. Example:
            // with 13 names and next = 12 the order is 12, 0, 1 and so on. An attribute with an
            // unknown name costs all N comparisons and leaves `next` where it was.
            for (std::size_t k = 0; k < N; ++k, i = i + 1 == N ? 0 : i + 1) {
                if (std::strcmp(names[i], name) == 0) {
                    if (values[i] == nullptr) {
                        values[i] = a.value();
                    }
                    next = i + 1 == N ? 0 : i + 1;
                    break;
                }
            }
        }
    }
    bool has(std::size_t i) const { return values[i] != nullptr; }
    // An absent attribute and an empty one read the same here; only has() tells them apart, which
    // is why the required attributes are tested with it.
    std::string_view text(std::size_t i) const { return has(i) ? values[i] : ""; }
    int integer(std::size_t i) const { return util::toIntOr(text(i), 0); }
};

// `row` is the number forEachRow counts, disabled rules included, so it points at the row's place
// in the document and not at a table record.
ImageError missingAttribute(const std::filesystem::path& file, int row, const char* name) {
    ImageError e = ImageError::of(ImageError::Kind::MissingAttribute, file);
    e.attribute = name;
    e.row = row;
    return e;
}

// The list element of DALI2_Access.xml; a missing one reads as an empty list, as the dialog
// reads it.
TESSARON_HOT pugi::xml_node dali2List(const pugi::xml_document* dali2, const char* name) {
    // A missing root is covered too: child() on a null pugi node returns a null node, and
    // forEachRow then finds no rows.
    return dali2 != nullptr ? dali2->child(dali::vocab::kDali2AccessRoot).child(name)
                            : pugi::xml_node();
}

// Calls f(row element, row number from 1) for each row until f returns an error, which it
// returns.
template <class F> std::optional<ImageError> forEachRow(const pugi::xml_node& list, F f) {
    // Counts elements only, so a comment or text between rows does not shift the numbers, which
    // serve as function indexes and in error messages.
    int row = 0;
    for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (auto error = f(child, ++row)) {
                return error;
            }
        }
    }
    return std::nullopt;
}

// The values index kRuleNames and RowAttributes::values, so this order and that of the name array
// have to change together.
enum RuleAttribute {
    kEnable,
    kDeviceSensor,
    kType,
    kChannelNumber,
    kInstance,
    kCommand,
    kTimeSend,
    kTimeOut,
    kFunction,
    kPosition,
    kNumBytes,
    kEvent,
    kRuleMnemonic, // not read; listed so that a row in written order costs one comparison each
    kRuleAttributes
};
namespace R = dali::vocab::rule;
// An enumerator without its name here would leave a null pointer at the end of the array, which
// RowAttributes would pass to strcmp.
constexpr std::array<const char*, kRuleAttributes> kRuleNames = {
    R::kEnable,   R::kDeviceSensor, R::kType,    R::kChannelNumber, R::kInstance,
    R::kCommand,  R::kTimeSend,     R::kTimeOut, R::kFunction,      R::kPosition,
    R::kNumBytes, R::kEvent,        R::kMnemonic};
// RowAttributes silently ignores names beyond kMost; this turns such an overflow into a compile
// error.
static_assert(kRuleAttributes <= RowAttributes::kMost);

// Fills `rec`, which has to arrive freshly constructed because option bits are only added.
// `positionMark` runs through all enabled rules of one load. Function is required for each rule
// and the byte count for sensors alone; an absent attribute other than these falls back to a
// default.
TESSARON_HOT std::optional<ImageError> readRule(const RowAttributes& a, int row,
                                                const std::filesystem::path& file,
                                                long long& positionMark, RuleRecord& rec) {
    // Read first because the type lookup depends on it: listedType is told whether the rule is for
    // a sensor.
    rec.sensor = a.text(kDeviceSensor) == dali::vocab::kSensor ? 1 : 0;
    // The type the check accepted: trimmed and whatever its letter case ("push button" is the
    // Push Button the check let through, not the fallback Generic Input).
    const dali::ListItem* type = dali::listedType(a.text(kType), rec.sensor != 0);
    rec.typeCode = static_cast<std::uint8_t>(type != nullptr ? type->code : 0);
    rec.channel = util::low8(a.integer(kChannelNumber));
    rec.instance = util::low8(a.integer(kInstance));
    rec.event = static_cast<std::uint16_t>(ruleEventCode(a.text(kEvent)) & 0xFFFF);
    rec.timeSend = static_cast<std::uint32_t>(a.integer(kTimeSend));
    rec.timeOut = static_cast<std::uint32_t>(a.integer(kTimeOut));
    // The fallback -1 separates a missing position from a written 0: both leave 0 in the record,
    // but only the written one raises the mark.
    const int position = util::toIntOr(a.text(kPosition), -1);
    if (position >= 0) {
        rec.position = static_cast<std::uint16_t>(position & 0xFFFF);
        // The mark is the highest position plus one, so positions 0, 4 and 2 give 5. The addition
        // is done in long long because the largest int plus one would overflow.
        positionMark = std::max(positionMark, static_cast<long long>(position) + 1);
    }
    if (rec.sensor != 0) {
        if (!a.has(kNumBytes)) {
            return missingAttribute(file, row, dali::vocab::rule::kNumBytes);
        }
        // Any number other than 2 leaves the bit clear. When set, it adds 2^29 to the
        // identification word.
        if (a.integer(kNumBytes) == 2) {
            rec.options |= 0x01;
        }
    }
    rec.command = util::low8(a.integer(kCommand));
    // Only presence is required: an empty attribute passes and becomes function 0.
    if (!a.has(kFunction)) {
        return missingAttribute(file, row, dali::vocab::rule::kFunction);
    }
    rec.function = ruleFunctionNumber(a.text(kFunction));
    return std::nullopt;
}

// Indexes kFunctionNames, with the same need to keep both orders in step as for the rules.
enum FunctionAttribute {
    kFnFunction,
    kFnCondition,
    kFnValue,
    kFnChannel,
    kFnVal,
    kFnNext,
    kFnMnemonic, // not read, as kRuleMnemonic
    kFunctionAttributes
};
namespace F = dali::vocab::function;
constexpr std::array<const char*, kFunctionAttributes> kFunctionNames = {
    F::kFunction, F::kCondition, F::kValue, F::kChannel, F::kVal, F::kNextFunction, F::kMnemonic};
static_assert(kFunctionAttributes <= RowAttributes::kMost);

} // namespace

// Packs the enabled rules without gaps: with rows 1 and 3 enabled, they become records 0 and 1,
// while an error in the latter still names row 3.
TESSARON_HOT std::optional<ImageError> Load_DALI2_Rules(DaliTables& tables, ParameterBlock& block,
                                                        const pugi::xml_document* dali2,
                                                        const std::filesystem::path& file,
                                                        int& stored) {
    stored = 0;
    long long positionMark = 0;
    const auto refused =
        forEachRow(dali2List(dali2, dali::vocab::kRuleList),
                   [&](const pugi::xml_node& r, int row) -> std::optional<ImageError> {
                       const RowAttributes a(r, kRuleNames);
                       // Tested before anything else, so a disabled rule may lack required
                       // attributes without causing a refusal.
                       if (a.text(kEnable) != dali::vocab::kYes) {
                           return std::nullopt;
                       }
                       RuleRecord rec;
                       if (auto error = readRule(a, row, file, positionMark, rec)) {
                           return error;
                       }
                       // Every enabled rule is read and checked; the count decides afterwards.
                       if (stored < static_cast<int>(kRuleRecords)) {
                           // The guard keeps writes inside the table while counting goes on, so
                           // the error below can report the full number, such as 300.
                           tables.rules[static_cast<std::size_t>(stored)] = rec;
                       }
                       ++stored;
                       return std::nullopt;
                   });
    if (refused) {
        return refused;
    }
    // Exactly 256 enabled rules still fit; 257 are refused.
    if (stored > static_cast<int>(kRuleRecords)) {
        ImageError e = ImageError::of(ImageError::Kind::TooManyRules, file);
        e.count = stored;
        return e;
    }
    // A mark of 0 means that no enabled rule had a usable position; the block then keeps the value
    // it already holds.
    if (positionMark >= 1) {
        block.set32(par::kRulePositionCount, static_cast<std::uint32_t>(positionMark));
    }
    return std::nullopt;
}

// Row n goes into record n without packing, because rules refer to functions by that index. Unlike
// rules, functions have no enable filter.
TESSARON_HOT std::optional<ImageError> Load_DALI2_Functions(DaliTables& tables,
                                                            const pugi::xml_document* dali2,
                                                            const std::filesystem::path& file,
                                                            char separator) {
    tables.functions[0] = FunctionRecord{};
    int count = 0;
    (void)forEachRow(dali2List(dali2, dali::vocab::kFunctionList),
                     [&](const pugi::xml_node& f, int row) {
                         // Counted before the range test, so rows past the end of the table still
                         // enter the number reported. The callback itself never returns an error.
                         count = row;
                         if (row >= static_cast<int>(kFunctionRecords)) {
                             return std::optional<ImageError>();
                         }
                         const RowAttributes a(f, kFunctionNames);
                         FunctionRecord& rec = tables.functions[static_cast<std::size_t>(row)];
                         // A name not in the code list becomes 0 and causes no error; the
                         // condition below is treated alike.
                         rec.function = static_cast<std::uint8_t>(
                             codes::find(codes::functions(), a.text(kFnFunction)).value_or(0));
                         rec.condition = static_cast<std::uint8_t>(
                             codes::find(codes::conditions(), a.text(kFnCondition)).value_or(0));
                         rec.value = functionValue(a.text(kFnValue), separator);
                         rec.channel = addressingIndex(a.text(kFnChannel));
                         rec.brightness = util::low8(a.integer(kFnVal));
                         rec.next = util::low8(a.integer(kFnNext));
                         return std::optional<ImageError>();
                     });
    // Compared with >= because record 0 is taken: 255 functions fit and the 256th is refused.
    if (count >= static_cast<int>(kFunctionRecords)) {
        ImageError e = ImageError::of(ImageError::Kind::TooManyFunctions, file);
        e.count = count;
        return e;
    }
    return std::nullopt;
}

// Writes used and unused records alike, so the section length is constant. Record k starts at k x
// 20: the command of record 2 lies at 40 + 14 = 54.
TESSARON_HOT std::size_t Write_Rule_Table(const DaliTables& tables, ImageBuffer& buffer,
                                          std::size_t length) {
    auto room = appendRoom(buffer, length, kRuleTableSize);
    for (std::size_t k = 0; k < kRuleRecords; ++k) {
        const RuleRecord& r = tables.rules[k];
        auto rec = room.subspan(k * kRuleRecordSize, kRuleRecordSize);
        put32(rec, 0, r.identificationWord());
        put32(rec, 4, r.timeSend);
        put32(rec, 8, r.timeOut);
        put16(rec, 12, r.position);
        rec[14] = r.command;
        // Set explicitly so that the padding byte does not depend on what the buffer held; the
        // zero bytes of the function records are written for the same reason.
        rec[15] = 0;
        put32(rec, 16, r.function);
    }
    return length + kRuleTableSize;
}

TESSARON_HOT std::size_t Write_Function_Table(const DaliTables& tables, ImageBuffer& buffer,
                                              std::size_t length) {
    auto room = appendRoom(buffer, length, kFunctionTableSize);
    for (std::size_t n = 0; n < kFunctionRecords; ++n) {
        const FunctionRecord& f = tables.functions[n];
        auto rec = room.subspan(n * kFunctionRecordSize, kFunctionRecordSize);
        rec[0] = f.next;
        rec[1] = f.function;
        rec[2] = f.condition;
        rec[3] = 0;
        std::uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(f.value));
        // Copies the bit pattern of the float, since a cast would convert the number; 1.0 becomes
        // 0x3F800000.
        std::memcpy(&bits, &f.value, sizeof(bits));
        put32(rec, 4, bits);
        rec[8] = f.channel;
        rec[9] = f.brightness;
        rec[10] = 0;
        rec[11] = 0;
    }
    return length + kFunctionTableSize;
}

TESSARON_HOT std::size_t Write_Device_Table(const DaliTables& tables, ImageBuffer& buffer,
                                            std::size_t length) {
    auto room = appendRoom(buffer, length, kDeviceTableSize);
    // The words need not reach the end of the section, so the rest is zeroed here and the output
    // is the same for each build of the same tables.
    std::fill(room.begin(), room.end(), std::uint8_t{0});
    put32(room, 0, tables.reservedWord);
    for (std::size_t i = 0; i < tables.deviceWords.size(); ++i) {
        // The reserved word takes the first four bytes, so the word of device 5 lies at 4 + 10 =
        // 14.
        put16(room, 4 + 2 * i, tables.deviceWords[i]);
    }
    return length + kDeviceTableSize;
}

} // namespace image
