/*
 * Checks the Functions and Set Access tables and tells which grid cell a failure is about.
 * Controllo_dati walks both tables and stops at the first broken rule, returning a message number
 * with arguments, the row first; failingCell turns that pair back into a cell. The count from
 * functionCount bounds the function numbers that rules and other functions may refer to.
 * oversizeCell looks instead at the size of the written document, and checkDocuments runs the
 * reading and the checks together on a configuration folder.
 */
#include "dali/DaliChecks.h"

#include "dali/DaliFields.h"
#include "dali/DaliGrids.h"
#include "dali/DaliLists.h"
#include "dali/Numbers.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/Identity.h"

#include <algorithm>
#include <memory>
#include <pugixml.hpp>

namespace dali {

namespace {

// Message numbers passed to fail. failingCell finds the column by the same number, so a check
// added with a new number needs a line in kPlaces too.
constexpr int kMsgConditionEmpty = 2550;
constexpr int kMsgValueNotFloat = 2551;
constexpr int kMsgNextFunction = 2552;
constexpr int kMsgWantEqual = 2564;
constexpr int kMsgWantNand = 2565;
constexpr int kMsgWantAnd = 2566;
constexpr int kMsgDeviceType = 2529;
constexpr int kMsgSensorType = 2530;
constexpr int kMsgChannel = 2531;
constexpr int kMsgInstance = 2532;
constexpr int kMsgCommand = 2536;
constexpr int kMsgTimeSend = 2533;
constexpr int kMsgTimeOut = 2534;
constexpr int kMsgFunction = 2553;
constexpr int kMsgPosition = 2535;

constexpr int kMaxTime = 100000000;

// A whole-number cell: the text as an integer, -1 when it is empty or not an integer.
bool inRange(const std::string& cell, int low, int high) {
    // An empty or non-numeric cell becomes -1 and so fails whenever the low bound is 0 or more; a
    // caller that allows an empty cell has to test for it first.
    const int v = util::toIntOrMinus1(cell);
    return v >= low && v <= high;
}

// Any required text other than the two named here is reported with the AND message, so a further
// condition needs its own case.
int conditionMessage(std::string_view required) {
    if (required == "When Equal to Value") {
        return kMsgWantEqual;
    }
    return required == "NAND Logic with Value" ? kMsgWantNand : kMsgWantAnd;
}

// The row must be the first argument, counted from 1: failingCell takes it from args[0].
lang::Message fail(int message, std::vector<int> args) {
    return {message, std::move(args)};
}

// The function number of a rule's Function cell: the text before the first blank, or the whole
// cell when it has none; -1 when that is not a whole number.
int ruleFunctionNumber(const std::string& trimmedCell) {
    // In "12 Lights" the blank is at index 2 and "12" gives 12. The cell must come trimmed, or a
    // leading blank would cut the number to nothing.
    const std::size_t blank = trimmedCell.find(' ');
    if (blank == std::string::npos) {
        return util::toIntOrMinus1(trimmedCell);
    }
    return util::toIntOrMinus1(util::trimmed(std::string_view(trimmedCell).substr(0, blank)));
}

} // namespace

std::optional<CheckedCell> failingCell(const lang::Message& failure) {
    struct Place {
        int message;
        bool functions;
        int column;
    };
    static constexpr Place kPlaces[] = {
        {kMsgConditionEmpty, true, fun::kCondition},
        {kMsgWantEqual, true, fun::kCondition},
        {kMsgWantNand, true, fun::kCondition},
        {kMsgWantAnd, true, fun::kCondition},
        {kMsgValueNotFloat, true, fun::kValue},
        {kMsgNextFunction, true, fun::kNextFunction},
        {kMsgDeviceType, false, rule::kType},
        {kMsgSensorType, false, rule::kType},
        {kMsgChannel, false, rule::kChannelNumber},
        {kMsgInstance, false, rule::kInstance},
        {kMsgCommand, false, rule::kCommand},
        {kMsgTimeSend, false, rule::kTimeSend},
        {kMsgTimeOut, false, rule::kTimeOut},
        {kMsgFunction, false, rule::kFunction},
        {kMsgPosition, false, rule::kPosition},
        {lang::added::kDaliBrightnessRange, true, fun::kBrightness},
    };
    // Without arguments there is no row to name, and args[0] below would read past the end.
    if (failure.args.empty()) {
        return std::nullopt;
    }
    for (const Place& p : kPlaces) {
        if (p.message == failure.index) {
            return CheckedCell{p.functions, failure.args[0], p.column};
        }
    }
    return std::nullopt;
}

namespace {

// The bytes a text takes as an attribute value in the written document.
std::size_t writtenSize(const std::string& text) {
    struct Counter : pugi::xml_writer {
        std::size_t size = 0;
        void write(const void*, size_t n) override { size += n; }
    };
    pugi::xml_document doc;
    // The text is saved inside a minimal element, which adds the same few bytes to each text, so
    // the sizes can be compared.
    doc.append_child("r").append_attribute("a").set_value(text.c_str());
    Counter counter;
    doc.save(counter, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return counter.size;
}

// Walks the written rows of a table (down to the first whose key cell, trimmed, is empty) and
// keeps the cell that takes the most room.
template <typename Table, typename Key, typename Fields>
void largestCell(const Table& table, Key key, const Fields& fields, bool functions,
                 std::size_t& largest, std::optional<CheckedCell>& at) {
    // largest and at carry over from one call to the next, so the winner is found across both
    // tables; on equal size the earlier cell stays.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (util::trimmed(table[i].*key).empty()) {
            return;
        }
        for (const auto& field : fields) {
            const std::string& text = table[i].*(field.member);
            // With largest at 800, texts under 100 bytes are skipped: even at six times their size
            // they stay below 600 bytes plus the small element around them.
            if (text.size() < largest / 8) {
                continue; // escaping grows a text six times at most
            }
            const std::size_t size = writtenSize(text);
            if (size > largest) {
                largest = size;
                at = CheckedCell{functions, static_cast<int>(i) + 1, field.column};
            }
        }
    }
}

} // namespace

std::optional<CheckedCell> oversizeCell(const FunctionTable& functions, const RuleTable& rules) {
    if (dali2AccessXml(functions, rules).size() <= util::kMaxFileSize) {
        return std::nullopt;
    }
    std::size_t largest = 0;
    std::optional<CheckedCell> at;
    largestCell(functions, &FunctionRow::function, fields::kFunction, true, largest, at);
    largestCell(rules, &RuleRow::deviceSensor, fields::kRule, false, largest, at);
    return at;
}

int functionCount(const FunctionTable& functions) {
    // A blank name ends the count: with names in rows 1, 2 and 4 the result is 2.
    const auto end = std::find_if(functions.begin(), functions.end(), [](const FunctionRow& f) {
        return util::trimmed(f.function).empty();
    });
    return static_cast<int>(end - functions.begin());
}

std::optional<lang::Message> Controllo_dati(const FunctionTable& functions, const RuleTable& rules,
                                            char separator) {
    // Every separator but a point counts as a comma.
    const char d = separator == '.' ? '.' : ',';
    const int n = functionCount(functions);

    for (int i = 0; i < n; ++i) {
        const FunctionRow& f = functions[static_cast<std::size_t>(i)];
        const int row = i + 1;
        const std::string v = util::trimmed(f.value);
        const std::string c = util::trimmed(f.condition);
        if (c.empty()) {
            return fail(kMsgConditionEmpty, {row});
        }
        // A value that requires a condition must have exactly that one, letter case included, and
        // is not read as a number.
        const std::string_view required = requiredCondition(v);
        if (!required.empty()) {
            if (c != required) {
                return fail(conditionMessage(required), {row});
            }
            continue;
        }
        double value = 0;
        if (!Text_To_Float(v, d, value)) {
            return fail(kMsgValueNotFloat, {row});
        }
    }

    // Runs after the whole first pass, so a wrong condition or value in any function is reported
    // ahead of this. An empty cell passes, and with n at 5 so do the numbers 0 to 5.
    for (int i = 0; i < n; ++i) {
        const std::string& next = functions[static_cast<std::size_t>(i)].nextFunction;
        if (!util::trimmed(next).empty() && !inRange(next, 0, n)) {
            return fail(kMsgNextFunction, {i + 1, n});
        }
    }

    for (std::size_t i = 0; i < rules.size(); ++i) {
        const RuleRow& r = rules[i];
        const int row = static_cast<int>(i) + 1;
        // The first rule without Dev/Sen ends the table, while a disabled rule is only passed over
        // and the rules below it are still checked.
        const std::string devSen = util::trimmed(r.deviceSensor);
        if (devSen.empty()) {
            break;
        }
        if (!r.enable) {
            continue;
        }
        const bool device = devSen == vocab::kDevice;
        // Whatever is not "Device" is looked up among the sensor types, and so is reported with
        // the sensor message.
        if (listedType(r.type, !device) == nullptr) {
            return fail(device ? kMsgDeviceType : kMsgSensorType, {row});
        }
        if (!inRange(r.channelNumber, 0, 63)) {
            return fail(kMsgChannel, {row});
        }
        if (!inRange(r.instance, 0, 255)) {
            return fail(kMsgInstance, {row});
        }
        if (!inRange(r.command, 0, 255)) {
            return fail(kMsgCommand, {row});
        }
        if (!inRange(r.timeSend, 0, kMaxTime)) {
            return fail(kMsgTimeSend, {row});
        }
        if (!inRange(r.timeOut, 0, kMaxTime)) {
            return fail(kMsgTimeOut, {row});
        }
        const std::string function = util::trimmed(r.function);
        // A rule may go without a function. Otherwise its number must not exceed the functions in
        // use: with n at 12, "13 Fan" is refused, while 0 passes.
        if (!function.empty()) {
            const int k = ruleFunctionNumber(function);
            if (k < 0 || k > n) {
                return fail(kMsgFunction, {row, n});
            }
        }
        if (!inRange(r.position, 0, kMaxPosition)) {
            return fail(kMsgPosition, {row, kMaxPosition});
        }
    }

    // A brightness the device cannot take would reach it cut to its low 8 bits (300 as 44):
    // refused here, after every other check, with a message of its own.
    for (int i = 0; i < n; ++i) {
        const std::string& val = functions[static_cast<std::size_t>(i)].val;
        if (!val.empty() && !inRange(val, 0, 255)) {
            return fail(lang::added::kDaliBrightnessRange, {i + 1});
        }
    }
    return std::nullopt;
}

std::optional<lang::Message> Controllo_dati(const FunctionTable& functions,
                                            const RuleTable& rules) {
    return Controllo_dati(functions, rules, Get_Decimal_Separator());
}

DocumentsCheck checkDocuments(const std::filesystem::path& configDir,
                              const lang::StringTable& table, char separator) {
    DocumentsCheck check;
    // Read exactly as the dialog reads them.
    auto values = std::make_unique<DaliAccessValues>();
    const ReadReport read = readDaliDocuments(configDir / identity::kDaliAccessFile,
                                              configDir / identity::kDali2AccessFile, *values);
    // A read error ends the work before any check. When both documents failed, the error in
    // daliAccess is the one shown.
    if (!read.ok()) {
        check.outcome = DocumentsCheck::Outcome::Unreadable;
        check.message =
            lang::fileErrorText(table, read.daliAccess ? *read.daliAccess : *read.dali2Access);
        return check;
    }
    if (const auto failure = Controllo_dati(values->functions, values->rules, separator)) {
        check.outcome = DocumentsCheck::Outcome::Failed;
        check.message = lang::messageText(table, *failure);
    }
    return check;
}

} // namespace dali
