/*
 * Turns the three built images back into the configuration documents that produce them.
 * readBinFolder loads the images, recoverConfiguration checks that they agree, decodes the
 * parameter block and the three tables of bank.bin into rows of text, and
 * writeRecoveredConfiguration stores the documents as one set. The decoders do not refuse odd
 * codes themselves: they choose the nearest text, and a trial build in memory is compared with the
 * source images, so a wrong guess ends in a refusal. What the images do not hold goes to notHeld,
 * and what the dialogs would not show or accept goes to otherForms.
 */
#include "image/ImageRecovery.h"

#include "dali/DaliVocabulary.h"
#include "image/DaliCodes.h"
#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/DocumentSet.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

namespace image {

namespace fs = std::filesystem;

namespace {

std::string text(std::uint32_t v) {
    return std::to_string(v);
}

// A 32-bit field as the text the build reads back into the same bits.
std::string signedText(std::uint32_t v) {
    // The same 32 bits read as signed: 4294967295 becomes "-1", while values up to 2147483647 keep
    // their digits.
    return std::to_string(static_cast<std::int32_t>(v));
}

// A decimal that the build reads back as `v`: the shortest for a float where it does, as a person
// types a number, else the shortest for the double of the same value (the build reads a double
// and rounds it once more). Fixed notation: the build reads no exponent.
std::string numberText(float v, char separator) {
    if (std::isinf(v)) {
        return v > 0 ? "1e39" : "-1e39"; // beyond the largest float
    }
    // Fixed notation of a finite float needs at most 39 digits before the point, and the smallest
    // ones about 45 zeros and 17 digits after it, so 400 characters suffice and the result's error
    // code needs no check.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string t(buf, r.ptr);
    const float back = functionValue(t, separator);
    // Bits are compared, not values: with == a -0 that came back as 0 would pass, and a NaN would
    // fail even when it came back unchanged.
    if (std::memcmp(&back, &v, sizeof v) == 0) {
        return t;
    }
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// The text for a code. The table must not be empty, since its first item stands in for an unknown
// code.
std::string name(std::span<const codes::Code> table, int code) {
    const std::string_view n = codes::nameOf(table, code);
    // A code outside the list came from a text the build did not know; it reads as the first
    // item's code, and the rebuild shows the difference.
    return std::string(n.empty() ? table.front().text : n);
}

// ---- the parameter block ----

std::optional<comm::ParGenValues> recoverParGen(ImageBytes b, std::vector<std::string>& notes) {
    bool version = false;
    // One byte other than zero in the version text is enough to show that a ParGen.xml took part
    // in the build. If all are zero there are no parameters to recover, and the empty result later
    // keeps ParGen.xml out of the documents.
    for (std::size_t i = 0; i < par::kVersionTextSize; ++i) {
        version = version || b[par::kVersionText + i] != 0;
    }
    if (!version) {
        notes.push_back("The images were built without ParGen.xml: none is recovered.");
        return std::nullopt;
    }
    comm::ParGenValues v;
    // The address parts are separately named members, so arrays of pointers let one loop fill
    // them: byte i of each field goes to part i + 1.
    std::string* ip[] = {&v.MTCPs_IP1, &v.MTCPs_IP2, &v.MTCPs_IP3, &v.MTCPs_IP4};
    std::string* sub[] = {&v.MTCPs_SUB1, &v.MTCPs_SUB2, &v.MTCPs_SUB3, &v.MTCPs_SUB4};
    std::string* gat[] = {&v.MTCPs_GAT1, &v.MTCPs_GAT2, &v.MTCPs_GAT3, &v.MTCPs_GAT4};
    for (std::size_t i = 0; i < 4; ++i) {
        *ip[i] = text(b[par::kIpAddress + i]);
        *sub[i] = text(b[par::kSubnetMask + i]);
    }
    // All four bytes 255 is how the device is told there is no default gateway.
    v.MTCPs_EN_GAT = get32(b, par::kGateway) != 0xFFFFFFFFu;
    if (v.MTCPs_EN_GAT) {
        for (std::size_t i = 0; i < 4; ++i) {
            *gat[i] = text(b[par::kGateway + i]);
        }
    } else {
        // The address parts keep the defaults of ParGenValues here, and the note quotes them so
        // that the user can see which address was filled in.
        notes.push_back("The default gateway is not enabled: its address is not held and is "
                        "recovered as " +
                        v.MTCPs_GAT1 + "." + v.MTCPs_GAT2 + "." + v.MTCPs_GAT3 + "." +
                        v.MTCPs_GAT4 + ".");
    }
    const std::string rate = text(get32(b, par::kBaudRate));
    // The document holds the index of the list item, not the rate. A rate that is not in the list
    // leaves the default index, and the comparison after the trial build then reports the baud
    // rate as different.
    for (std::size_t i = 0; i < comm::kBaudRateItems.size(); ++i) {
        if (rate == comm::kBaudRateItems[i]) {
            v.MODBUS_SLAVE_BAUDRATE = static_cast<int>(i);
        }
    }
    v.MODBUS_SLAVE_PARITY = b[par::kParity];
    v.MODBUS_SLAVE_IDDEVICE = signedText(get32(b, par::kModbusDeviceId));
    v.MODBUS_SLAVE_DALI_MAP = (b[par::kMapOption] & par::kMapEveryDevice) != 0;
    v.DALI_CONSOLE_PORT = text(get16(b, par::kDaliConsolePort));
    // Zero stands for switched off, so the time-out itself is lost in that case and the default
    // text stays.
    const std::uint32_t timeout = get32(b, par::kDaliTimeout);
    v.DALI_SWITCH_OFF = timeout != 0;
    if (v.DALI_SWITCH_OFF) {
        v.DALI_TIMEOUT = signedText(timeout);
    } else {
        notes.push_back("DALI switch-off is off: its time-out is not held and is recovered as " +
                        v.DALI_TIMEOUT + ".");
    }
    const std::uint32_t flags = get32(b, par::kDaliFlags);
    v.DALI_DISABLE_SCAN = (flags & par::kFlagScanDisabled) != 0;
    v.DALI_ENABLE_DALI_2 = (flags & par::kFlagDali2Enabled) != 0;
    return v;
}

// ---- the DALI tables ----

void recoverDevices(ImageBytes t, RecoveredConfiguration& c) {
    // Words of 16 bits follow four leading bytes, one for each channel, group or broadcast in the
    // order channelName counts them: index 7 is read at byte 18.
    for (std::size_t i = 0; i < c.dali.devices.size(); ++i) {
        const std::uint16_t w = get16(t, 4 + 2 * i);
        dali::DeviceRow& d = c.dali.devices[i];
        d.enable = (w & device::kEnabled) != 0 ? dali::vocab::kYes : dali::vocab::kNo;
        d.minMax = (w & device::kMinMaxValue) != 0 ? dali::vocab::kYes : dali::vocab::kNo;
        // If both recall bits are set, the min/max one wins. The dialog's text can name one
        // choice, so a word that this text does not rebuild is caught by the comparison in
        // recoverConfiguration.
        d.recallLevel = (w & device::kRecallMinMax) != 0     ? dali::vocab::kRecallMinMax
                        : (w & device::kRecallOldValue) != 0 ? dali::vocab::kRecallOldValue
                                                             : dali::vocab::kRecallNone;
        // The dialog has no cell for this mode, so it is kept apart in readerOnly, which
        // recoveredDocuments hands to the XML writer. Without it the bit would be lost and the
        // trial build would differ.
        if ((w & device::kStartBreak) != 0) {
            c.readerOnly.startBreak[i] = true;
            c.otherForms.push_back("Device table: " + channelName(static_cast<unsigned>(i)) +
                                   ": dimming mode Start Break is written as the element " +
                                   dali::vocab::kDevicePrefix +
                                   text(static_cast<std::uint32_t>(i)) +
                                   dali::vocab::kDimmingModeSuffix +
                                   ", which the DALI Access dialog does not show and leaves out "
                                   "when it saves.");
        }
    }
}

// A function value in the words the dialog offers: the event a number stands for where the
// condition is the one that event requires, else the number.
std::string valueText(float value, int condition, char separator) {
    // These tests make the cast to int exact: fractions and NaN fail the floor comparison, the
    // sign test stops negative numbers and -0, and the limit stops infinity and values an int
    // could not hold. All of these are written as numbers instead.
    if (value == std::floor(value) && !std::signbit(value) && value <= 65535) {
        const int v = static_cast<int>(value);
        if (condition == codes::kConditionEqual) {
            const std::string_view n = codes::nameOf(codes::buttonEvents(), v);
            if (!n.empty()) {
                return std::string(n);
            }
        }
        // An occupancy text is used when both its value and its condition match. The same number
        // under another condition stays a number, because the text would imply the wrong
        // condition.
        for (const auto& o : codes::occupancyValues()) {
            if (o.code == v && o.condition == condition) {
                return std::string(o.text);
            }
        }
    }
    return numberText(value, separator);
}

std::string channelText(std::uint8_t index) {
    // Indexes past the broadcast have no name; "DALI Channel n" still builds to n.
    return index <= codes::kBroadcast ? channelName(index)
                                      : dali::vocab::kChannelPrefix + text(index);
}

// Fills the function rows from records 1 to count; record 0 is skipped because 0 means no
// function. The count must stay below kFunctionRecords, which functionCount ensures, or the
// subspan would leave the table. In a record, byte 0 is the next function, 1 the function code, 2
// the condition, 4 to 7 the value as a float, 8 the channel and 9 Val.
void recoverFunctions(ImageBytes t, std::size_t count, char separator, RecoveredConfiguration& c) {
    for (std::size_t n = 1; n <= count; ++n) {
        const ImageBytes f = t.subspan(n * kFunctionRecordSize, kFunctionRecordSize);
        dali::FunctionRow row;
        row.function = name(codes::functions(), f[1]);
        row.condition = name(codes::conditions(), f[2]);
        float value = 0;
        const std::uint32_t bits = get32(f, 4);
        // The four bytes are the float's own bit pattern, so they are copied rather than
        // converted; a conversion would turn the pattern into a large whole number.
        std::memcpy(&value, &bits, sizeof value);
        row.value = valueText(value, f[2], separator);
        row.channel = channelText(f[8]);
        row.val = text(f[9]);
        row.nextFunction = text(f[0]);
        const std::string prefix = "Function " + text(static_cast<std::uint32_t>(n)) + ": ";
        if (f[8] > codes::kBroadcast) {
            c.otherForms.push_back(prefix + "channel index " + text(f[8]) + " is written \"" +
                                   row.channel +
                                   "\", none of the dialog's channel texts: the dialog shows it "
                                   "as it stands.");
        }
        // Function n sits at index n - 1. Those past the dialog's fixed rows are appended in order
        // to moreFunctions, so their place there still gives their number.
        if (n <= c.dali.functions.size()) {
            c.dali.functions[n - 1] = std::move(row);
        } else {
            c.dali.moreFunctions.push_back(std::move(row));
        }
    }
    if (count > c.dali.functions.size()) {
        c.otherForms.push_back(
            "Functions " + text(static_cast<std::uint32_t>(dali::kFunctionRows + 1)) + " to " +
            text(static_cast<std::uint32_t>(count)) + ": the DALI Access dialog shows " +
            text(static_cast<std::uint32_t>(dali::kFunctionRows)) +
            " functions; it keeps the others and writes them back unchanged.");
    }
}

// The cell text for function number k. Numbers past the dialog's rows have no mnemonic to look up,
// and an empty mnemonic still leaves the separator: 3 gives "3 - ".
std::string ruleFunctionText(std::uint32_t k, const RecoveredConfiguration& c) {
    // As the dialog's list offers it: the number, " - " and the function's mnemonic.
    if (k == 0) {
        return "0 - None";
    }
    const std::string mnemonic =
        k <= c.dali.functions.size() ? c.dali.functions[k - 1].mnemonic : "";
    return text(k) + " - " + mnemonic;
}

// The dialog's upper limit for Time Send and TimeOut. The message in recoverRules spells out the
// same number, so the two must change together.
constexpr std::uint32_t kMaxTime = 100000000;

// The texts of each rule's Position, such that the build stores every rule's position and the
// parameter block's rule position count `mark` (the highest position read plus one): a text of
// p + 65536 k stores p, one that is no number (-1) stores 0 and leaves the count. Empty when no
// texts give both.
std::vector<std::string> positionTexts(const std::vector<std::uint16_t>& stored,
                                       std::uint32_t mark) {
    std::vector<std::string> texts(stored.size());
    if (mark == 0) {
        // A mark of 0 means that no rule's position was read as a number, which fits a table whose
        // stored positions are all 0. One other value makes the pair impossible.
        for (std::size_t k = 0; k < stored.size(); ++k) {
            if (stored[k] != 0) {
                return {};
            }
            texts[k] = "-1";
        }
        return texts;
    }
    const std::uint64_t highest = std::uint64_t{mark} - 1; // what one rule must read as
    if (highest > 0x7FFFFFFFu) {
        return {}; // no integer text reaches it
    }
    bool reached = false;
    // One rule has to read as exactly the highest position, and the first that can is chosen; the
    // others keep their stored value. With mark 65547 the highest is 65546: a stored 10 gives 10 +
    // (65536 / 65536) * 65536 = 65546 and is written so, while a stored 5 gives 65541 and is
    // written "5". With mark 121, a stored 120 is simply written "120".
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const std::uint64_t p = stored[k];
        // No rule may store more than the highest position read. Leaving here also keeps highest -
        // p below from wrapping, as both are unsigned.
        if (p > highest) {
            if (p != 0) {
                return {};
            }
        }
        const std::uint64_t top = p + ((highest - p) / 65536) * 65536;
        if (!reached && top == highest) {
            texts[k] = std::to_string(top);
            reached = true;
        } else if (p <= highest) {
            texts[k] = std::to_string(p);
        } else {
            texts[k] = "-1";
        }
    }
    return reached ? texts : std::vector<std::string>{};
}

// Decodes the first count rule records into rows. The caller must have checked count against
// kRuleRecords and filled the functions first, since ruleFunctionText looks up their mnemonics.
// The first word holds the instance in bits 0 to 7, the channel in 8 to 13, the type in 14 to 17,
// the sensor mark in bit 18 and the event from bit 19; Time Send, TimeOut, position, command and
// function follow at bytes 4, 8, 12, 14 and 16.
void recoverRules(ImageBytes t, std::size_t count, std::uint32_t positionMark,
                  std::size_t functionCount, RecoveredConfiguration& c) {
    std::vector<std::uint16_t> positions;
    for (std::size_t k = 0; k < count; ++k) {
        positions.push_back(get16(t, k * kRuleRecordSize + 12));
    }
    std::vector<std::string> positionText = positionTexts(positions, positionMark);
    // Empty means either that no texts fit or that there are no rules; in the second case the loop
    // adds nothing.
    if (positionText.empty()) {
        // No texts give both; the trial build names the field that differs.
        for (std::uint16_t p : positions) {
            positionText.push_back(text(p));
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        const ImageBytes r = t.subspan(k * kRuleRecordSize, kRuleRecordSize);
        const std::uint32_t word = get32(r, 0);
        const bool sensor = ((word >> 18) & 1u) != 0;
        const auto types = sensor ? codes::sensorTypes() : codes::deviceTypes();
        // The type's bits take the carry of a channel number above 63, up to 3.
        const int typeBits = static_cast<int>((word >> 14) & 0xFu);
        // Type bits above the last known code are taken as carry, which relies on the list ending
        // with its highest code. If that code were 8, type bits 9 with channel bits 5 would become
        // the last type with channel 5 + 64 = 69, and building 69 carries 1 back into the type.
        const int typeCode = std::min(typeBits, types.back().code);
        const std::uint32_t channel =
            ((word >> 8) & 0x3Fu) + 64u * static_cast<std::uint32_t>(typeBits - typeCode);
        std::uint32_t event = word >> 19; // with the two-byte option of a device rule
        dali::RuleRow& row = c.dali.rules[k];
        const std::string prefix = "Rule " + text(static_cast<std::uint32_t>(k)) + ": ";
        row.enable = true;
        row.deviceSensor = sensor ? dali::vocab::kSensor : dali::vocab::kDevice;
        row.type = name(types, typeCode);
        row.channelNumber = text(channel);
        if (channel > 63) {
            c.otherForms.push_back(
                prefix + "type code " + text(static_cast<std::uint32_t>(typeBits)) +
                " is written as Type \"" + row.type + "\" with Ch. Number " + row.channelNumber +
                ", whose part above 63 carries into the type: the dialog's "
                "check refuses a Ch. Number above 63.");
        }
        row.instance = text(word & 0xFFu);
        row.command = text(r[14]);
        const std::uint32_t timeSend = get32(r, 4);
        const std::uint32_t timeOut = get32(r, 8);
        row.timeSend = signedText(timeSend);
        row.timeOut = signedText(timeOut);
        // The unsigned value is tested, so a field written as a negative text is reported too:
        // 4294967295 is above the limit and appears as "-1". The pointer gives the message the
        // text that was really written.
        for (const auto& [label, v, cell] : {std::tuple{"Time Send", timeSend, &row.timeSend},
                                             std::tuple{"TimeOut", timeOut, &row.timeOut}}) {
            if (v > kMaxTime) {
                c.otherForms.push_back(prefix + label + " " + text(v) + " is written " + *cell +
                                       ": the dialog's check refuses it (0 to 100000000).");
            }
        }
        const std::uint32_t function = get32(r, 16);
        row.function = ruleFunctionText(function, c);
        // Numbers up to functionCount have a function in the documents. The count is capped at the
        // last record of the table, so a rule can still name a higher number; it is kept as it
        // stands, with a remark.
        if (function > functionCount) {
            c.otherForms.push_back(prefix + "function " + text(function) + " is written \"" +
                                   row.function +
                                   "\", a function the documents do not hold: the dialog's "
                                   "check refuses it.");
        }
        row.position = positionText[k];
        // The text is tested rather than the stored position, because the dialog checks the text:
        // a stored 10 may be written "65546" and a stored 0 may be written "-1".
        const int position = util::toIntOr(row.position, -1);
        if (position < 0 || position > 1440) {
            c.otherForms.push_back(prefix + "position " + text(positions[k]) + " is written " +
                                   row.position + " (for the rule position count " +
                                   text(positionMark) +
                                   "): the dialog's check refuses a position outside 0 to 1440.");
        }
        // For a sensor rule bit 29 is the two-byte option and must leave the event number, where
        // it sits at bit 29 - 19 = 10. A device rule keeps the bit in its event, so its Num Bytes
        // cannot be told and stays empty.
        if (sensor) {
            const bool twoBytes = ((word >> 29) & 1u) != 0;
            row.numBytes = twoBytes ? "2" : "1";
            event &= ~(1u << 10); // bit 29 of the word
        }
        // An event of 0 needs no attribute. Others go to readerOnly under the rule's index, by
        // name where the list of button events has one, otherwise as the number.
        if (event != 0) {
            const std::string_view named =
                codes::nameOf(codes::buttonEvents(), static_cast<int>(event));
            std::string& e = c.readerOnly.ruleEvents[k];
            e = named.empty() ? text(event) : std::string(named);
            c.otherForms.push_back(prefix + "event " + text(event) +
                                   " is written as the attribute " + dali::vocab::rule::kEvent +
                                   "=\"" + e +
                                   "\", which the DALI Access dialog does not show and leaves out "
                                   "when it saves.");
        }
    }
}

// The functions the documents must list: every stored record, and every one a rule or a
// function names, so that the dialog's checks accept what the image refers to.
std::size_t functionCount(ImageBytes functions, ImageBytes rules, std::size_t ruleCount) {
    std::size_t count = functionsShown(functions);
    // Each record's next function is looked at, not just those of records in use, so one pass is
    // enough and no chain has to be followed. If the last stored record is 5, record 2 continues
    // with 9 and a rule names 12, the result is 12.
    for (std::size_t n = 1; n < kFunctionRecords; ++n) {
        count = std::max<std::size_t>(count, functions[n * kFunctionRecordSize]);
    }
    for (std::size_t k = 0; k < ruleCount; ++k) {
        count = std::max<std::size_t>(count, get32(rules, k * kRuleRecordSize + 16));
    }
    // A rule's function field has 32 bits and can name far more than the table holds; without the
    // cap recoverFunctions would read past the table's end.
    return std::min<std::size_t>(count, kFunctionRecords - 1);
}

// ---- checks ----

std::optional<util::Failure> checksumRefusal(ImageBytes block, const char* file) {
    const std::uint32_t stored = get32(block, par::kChecksum);
    const std::uint32_t sum = parameterChecksum(block);
    if (stored == sum) {
        return std::nullopt;
    }
    return util::Failure{std::string(file) +
                         ": the parameter block's checksum is wrong: it holds " + text(stored) +
                         ", the bytes add up to " + text(sum) + "."};
}

// bank.bin carries what the two ESP32 images carry; the first field where they differ.
std::optional<util::Failure> disagreement(const ImageSet& images) {
    const ImageBytes bank = *images.bank;
    const ImageBytes first = *images.esp32First;
    const ImageBytes second = *images.esp32Second;
    std::vector<std::string> lines =
        diffParameterBlocks(bank.subspan(kBankParameterBlock, kParameterBlockSize), first, true);
    const char* other = kEsp32FirstFile;
    if (lines.empty()) {
        other = kEsp32SecondFile;
        // The second ESP32 image is compared by its tables, so the rule count comes from
        // bank.bin's block and serves both sides. The two parameter blocks have just been found to
        // agree.
        const auto count = get32(bank, kBankParameterBlock + par::kEnabledRuleCount);
        lines = diffRuleTables(bank.subspan(kBankRuleTable, kRuleTableSize),
                               second.subspan(kEsp32RuleTable, kRuleTableSize), count, count);
        const auto f = diffFunctionTables(bank.subspan(kBankFunctionTable, kFunctionTableSize),
                                          second.subspan(kEsp32FunctionTable, kFunctionTableSize));
        const auto d = diffDeviceTables(bank.subspan(kBankDeviceTable, kDeviceTableSize),
                                        second.subspan(kEsp32DeviceTable, kDeviceTableSize));
        // Appended in the order rules, functions, devices, so the one line quoted below is the
        // first difference in that order.
        lines.insert(lines.end(), f.begin(), f.end());
        lines.insert(lines.end(), d.begin(), d.end());
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    return util::Failure{std::string(kBankFile) + " and " + other +
                         " disagree where they hold the same thing: " + lines.front() + " (" +
                         kBankFile + " -> " + other + ")"};
}

// The images the recovered documents build, from a trial build of their texts held in memory
// (nothing is written for it, so a stop leaves nothing behind); when they do not build, why.
std::optional<util::Failure> rebuild(const RecoveredConfiguration& configuration, char separator,
                                     ConfigurationImages& images) {
    // A folder that is never made: the build finds each document's text held under its path.
    const fs::path trial = fs::path("recovered");
    util::HeldDocuments documents;
    for (auto& [file, content] : recoveredDocuments(configuration)) {
        documents.hold(trial / file, std::move(content));
    }
    // With no parameters recovered there is no text to hold for ParGen.xml, so its path is
    // registered as missing and the trial covers the same documents in both cases.
    if (!configuration.parGen) {
        documents.holdMissing(trial / identity::kParGenFile);
    }
    // Must stay alive until the build has returned. It is declared after the documents it refers
    // to, so it is destroyed before them.
    const util::HeldDocumentsScope scope(documents);
    ImageSources sources = sourcesIn(trial);
    // The same separator that numberText tested its texts with; with another one a decimal value
    // could be read as a different number.
    sources.decimalSeparator = separator;
    if (const auto error = Build_Configuration_Images(sources, images)) {
        return util::Failure{"The recovered documents do not build: " + error->detail};
    }
    return std::nullopt;
}

} // namespace

// Loads the three images in the order of kImageKinds and stops at the first that cannot be read or
// has the wrong size, setting unreadable or wrongSize. If neither is set, all three images are
// present.
BinFolderRead readBinFolder(const fs::path& binDir, const lang::StringTable& table) {
    BinFolderRead read;
    for (ImageKind kind : kImageKinds) {
        const fs::path file = binDir / fileNameOf(kind);
        std::string data;
        if (const auto error = util::readFile(file, data)) {
            read.unreadable = util::Failure{lang::fileErrorText(table, *error)};
            return read;
        }
        // The size must match exactly, because the later steps cut sections out at fixed offsets
        // and a subspan does not check its bounds.
        if (data.size() != imageSizeOf(kind)) {
            read.wrongSize = util::Failure{
                util::utf8Of(file) + ": " + text(static_cast<std::uint32_t>(data.size())) +
                " bytes, where " + fileNameOf(kind) + " has " +
                text(static_cast<std::uint32_t>(imageSizeOf(kind))) + "."};
            return read;
        }
        read.images.of(kind) = ImageBuffer(data.begin(), data.end());
    }
    return read;
}

// Needs all three images, each of its full size, as readBinFolder gives them when it sets no
// failure; the optionals are dereferenced without a test. The cheap checks come first, and once
// the images are known to agree, the values are decoded from bank.bin alone. The result is the
// recovered configuration or the reason it was refused.
Recovery recoverConfiguration(const ImageSet& images, char separator) {
    const ImageBytes bank = *images.bank;
    const ImageBytes block = bank.subspan(kBankParameterBlock, kParameterBlockSize);
    if (auto refused = checksumRefusal(block, kBankFile)) {
        return *refused;
    }
    if (auto refused = checksumRefusal(*images.esp32First, kEsp32FirstFile)) {
        return *refused;
    }
    if (auto refused = disagreement(images)) {
        return *refused;
    }
    const std::uint32_t ruleCount = get32(block, par::kEnabledRuleCount);
    // The count comes from the image and steers the loops over the rule table, so it has to be
    // bounded before the first use.
    if (ruleCount > kRuleRecords) {
        return util::Failure{std::string(kBankFile) + ": the parameter block counts " +
                             text(ruleCount) + " enabled rules, more than the rule table holds (" +
                             text(static_cast<std::uint32_t>(kRuleRecords)) + ")."};
    }

    RecoveredConfiguration c;
    std::vector<std::string>& notes = c.notHeld;
    notes.push_back("Disabled DALI-2 rules are not held in the images: only the enabled ones "
                    "are recovered.");
    c.parGen = recoverParGen(block, notes);
    recoverDevices(bank.subspan(kBankDeviceTable, kDeviceTableSize), c);
    const ImageBytes rules = bank.subspan(kBankRuleTable, kRuleTableSize);
    const ImageBytes functions = bank.subspan(kBankFunctionTable, kFunctionTableSize);
    const std::size_t count = functionCount(functions, rules, ruleCount);
    // Functions go before rules: a rule's function text takes its mnemonic from the function rows.
    recoverFunctions(functions, count, separator, c);
    recoverRules(rules, ruleCount, get32(block, par::kRulePositionCount), count, c);
    if (count > 0 || ruleCount > 0) {
        notes.push_back("Mnemonics are not held in the images: functions and rules are "
                        "recovered without them.");
        notes.push_back("Texts are held as the codes they stand for: each is recovered as the "
                        "dialog's list item of its code.");
    }
    if (count > 0) {
        notes.push_back("Function values are held as numbers: a value is recovered as the event "
                        "it stands for where its condition is the one that event requires, "
                        "else as the number.");
    }
    const auto deviceRule = [](const dali::RuleRow& r) {
        return r.deviceSensor == dali::vocab::kDevice;
    };
    // Looks at the recovered rows alone; the rows after them are unused and say nothing about the
    // images.
    if (std::any_of(c.dali.rules.begin(), c.dali.rules.begin() + ruleCount, deviceRule)) {
        notes.push_back("Num Bytes of a device rule is not held: it is recovered empty.");
    }

    // What the dialogs can write must build the very same bytes; where it cannot, the first
    // field that would change is the reason.
    ConfigurationImages rebuilt;
    // An exception from the trial, such as a failed allocation, becomes an ordinary refusal, so
    // the caller has one way of learning that nothing was recovered.
    try {
        if (auto refusal = rebuild(c, separator, rebuilt)) {
            return std::move(*refusal);
        }
    } catch (const std::exception& e) {
        return util::Failure{std::string("The recovered documents could not be tried: ") +
                             e.what()};
    }
    ImageSet again;
    again.bank = rebuilt.bank;
    again.esp32First = rebuilt.esp32First;
    again.esp32Second = rebuilt.esp32Second;
    const std::vector<std::string> lines = diffImageSets(images, again);
    // The bytes are compared as well as the fields, since a difference in bytes that no field
    // describes gives no line; the message then falls back to "the bytes differ".
    if (!lines.empty() || rebuilt.bank != *images.bank ||
        rebuilt.esp32First != *images.esp32First || rebuilt.esp32Second != *images.esp32Second) {
        return util::Failure{"The images hold what no document can set: " +
                             (lines.empty() ? std::string("the bytes differ") : lines.front()) +
                             " (image -> what the recovered documents build)"};
    }
    return c;
}

// The file names and texts of the documents, with ParGen.xml first where it was recovered. The
// trial build and the final write both take their texts from here, so what is written is what was
// tried.
std::vector<std::pair<std::string, std::string>>
recoveredDocuments(const RecoveredConfiguration& configuration) {
    std::vector<std::pair<std::string, std::string>> documents;
    if (configuration.parGen) {
        documents.emplace_back(identity::kParGenFile, comm::parGenDocument(*configuration.parGen));
    }
    const dali::DaliAccessValues& d = configuration.dali;
    documents.emplace_back(identity::kDaliAccessFile,
                           dali::daliAccessXml(d.devices, &configuration.readerOnly));
    documents.emplace_back(
        identity::kDali2AccessFile,
        dali::dali2AccessXml(d.functions, d.rules, d.moreFunctions, &configuration.readerOnly));
    return documents;
}

// Tells whether the target may be written to, without changing anything. A missing folder is
// accepted, as the write makes it.
std::optional<util::Failure> recoveryTargetRefusal(const fs::path& configDir, bool force) {
    std::error_code ec;
    // Links are not followed, so a symbolic link to a folder is refused as not being a folder, and
    // force does not change that.
    const fs::file_status status = fs::symlink_status(configDir, ec);
    if (status.type() == fs::file_type::not_found) {
        return std::nullopt; // made when written
    }
    if (status.type() != fs::file_type::directory) {
        return util::Failure{util::utf8Of(configDir) + " is not a folder."};
    }
    if (force) {
        return std::nullopt;
    }
    // If the folder cannot be listed, it counts as not empty: its documents might be replaced
    // without anyone having agreed to it.
    if (!fs::is_empty(configDir, ec) || ec) {
        return util::Failure{util::utf8Of(configDir) +
                             " is not empty: recover into a new or empty folder, or add --force "
                             "to replace its documents."};
    }
    return std::nullopt;
}

// Makes the folder, locks it and writes the documents as one set, returning the reason when a step
// fails. The folder comes first because the lock is taken on it, and one that already exists is no
// error. The lock object lives until the function returns, so it spans the whole write.
std::optional<util::Failure>
writeRecoveredConfiguration(const RecoveredConfiguration& configuration,
                            const fs::path& configDir) {
    std::error_code ec;
    fs::create_directories(configDir, ec);
    if (ec) {
        return util::Failure{util::utf8Of(configDir) +
                             ": the folder could not be made: " + ec.message()};
    }
    // No reader sees the folder while its documents change, and no other writer changes them.
    const platform::ConfigurationWrite writing = platform::lockConfigurationForWriting(configDir);
    // A refusal means that someone else holds the folder, while an error below means that locking
    // itself failed. Both leave before a document is touched.
    if (writing.refusal) {
        const std::u8string u8 = configDir.u8string();
        return util::Failure{lang::lockRefusalText(lang::englishTable(), *writing.refusal,
                                                   lang::added::kConfigurationInUse,
                                                   std::string(u8.begin(), u8.end()))};
    }
    if (writing.error) {
        return util::Failure{lang::fileErrorText(lang::englishTable(), *writing.error)};
    }
    // One set: the documents change together or not at all, whenever the program stops. A
    // ParGen.xml left behind would build other images: it goes when none was recovered.
    const auto documents = recoveredDocuments(configuration);
    std::vector<platform::SetDocument> set;
    for (const auto& [name, text] : documents) {
        set.push_back({name, text});
    }
    if (!configuration.parGen) {
        // An entry without text asks for the file's removal, so the deletion belongs to the same
        // set as the writes.
        set.push_back({identity::kParGenFile, std::nullopt});
    }
    if (const auto error = platform::writeDocumentSet(configDir, set)) {
        // A partly written set is reported as a failure too, but with the remark that opening the
        // folder completes it, so the user knows that the old documents will not come back.
        return util::Failure{util::utf8Of(error->path) + ": " + error->reason +
                             (error->kind == util::FileError::Kind::PartlyWritten
                                  ? " (the set is completed when the folder is next opened)"
                                  : "")};
    }
    return std::nullopt;
}

} // namespace image
