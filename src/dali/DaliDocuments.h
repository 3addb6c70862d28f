#pragma once

#include "util/FileError.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class StringTable;
}

namespace dali {

inline constexpr int kDeviceCount = 64;
inline constexpr int kFunctionRows = 250;
inline constexpr int kRuleRows = 256;

// One device of DALI_Access.xml as the device table shows it.
struct DeviceRow {
    std::string enable = "N"; // "Y" / "N"
    std::string minMax = "N"; // "Y" / "N"
    std::string recallLevel = "None";
    friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};

// One Functions row: the cell texts as they stand, untrimmed. An empty row is blank.
struct FunctionRow {
    std::string function;
    std::string condition;
    std::string value; // Event / Value
    std::string channel;
    std::string val; // Brightness
    std::string nextFunction;
    std::string mnemonic;
    friend bool operator==(const FunctionRow&, const FunctionRow&) = default;
};

// One Set Access rule row: the check box and the cell texts as they stand. An empty row is
// blank with its check box ticked.
struct RuleRow {
    bool enable = true;
    std::string deviceSensor;
    std::string type;
    std::string channelNumber;
    std::string instance;
    std::string command;
    std::string timeSend;
    std::string timeOut;
    std::string function;
    std::string position;
    std::string numBytes;
    std::string mnemonic;
    friend bool operator==(const RuleRow&, const RuleRow&) = default;
};

using DeviceTable = std::array<DeviceRow, kDeviceCount>;
using FunctionTable = std::array<FunctionRow, kFunctionRows>;
using RuleTable = std::array<RuleRow, kRuleRows>;

// Everything the DALI Access dialog edits: DALI_Access.xml (devices) and DALI2_Access.xml.
struct DaliAccessValues {
    DeviceTable devices;
    FunctionTable functions;
    RuleTable rules;
    // The function rows after the table's last (the device takes 255): the dialog cannot show
    // them, keeps them as read and writes them back after the rows it writes.
    std::vector<FunctionRow> moreFunctions;
};

// What the image compiler reads and the dialog neither shows nor writes: a device's dimming
// mode element and a rule's `Event` attribute. Written where set (recovered configurations).
struct ReaderOnlyValues {
    std::array<bool, kDeviceCount> startBreak{};   // DALI_ID_DEVICE_<n>_DIMMING_MODE "Start Break"
    std::array<std::string, kRuleRows> ruleEvents; // written rule k's Event; empty: none
};

// Reading for the dialog (util::readDocument). `out` first takes the defaults; nothing at the
// path leaves them and is no error. Anything else that cannot be read (a dangling link too), or
// is not well-formed XML, leaves the defaults and returns the error.
std::optional<util::FileError> readDaliAccess(const std::filesystem::path& file, DeviceTable& out);
std::optional<util::FileError> readDali2Access(const std::filesystem::path& file,
                                               FunctionTable& functions, RuleTable& rules,
                                               std::vector<FunctionRow>& more);

// Every row of both lists of DALI2_Access.xml, as the image compiler takes them: all child
// elements in document order, none left out (the dialog's tables stop at 250 and 256), and a
// rule's `enable` set only by an `Enable` of exactly "Y" (a rule the device runs). Errors as
// readDali2Access.
struct Dali2Rows {
    std::vector<FunctionRow> functions;
    std::vector<RuleRow> rules;
};
std::optional<util::FileError> readDali2Rows(const std::filesystem::path& file, Dali2Rows& out);

// Both documents into `out`; the errors of the two, DALI_Access.xml first.
struct ReadReport {
    std::optional<util::FileError> daliAccess;
    std::optional<util::FileError> dali2Access;
    bool ok() const { return !daliAccess && !dali2Access; }
};
ReadReport readDaliDocuments(const std::filesystem::path& daliAccessFile,
                             const std::filesystem::path& dali2AccessFile, DaliAccessValues& out);

// The documents' texts as they are written (UTF-8, no declaration, no indentation). The
// function rows of `more` follow the table's; `extra`, where given, adds its elements and
// attributes.
std::string daliAccessXml(const DeviceTable& devices, const ReaderOnlyValues* extra = nullptr);
std::string dali2AccessXml(const FunctionTable& functions, const RuleTable& rules,
                           const std::vector<FunctionRow>& more = {},
                           const ReaderOnlyValues* extra = nullptr);

// Replaces both files whole and atomically, DALI_Access.xml first; DALI2_Access.xml is not
// attempted when the first fails. `firstWritten` tells whether DALI_Access.xml holds the new
// content when the second failed.
struct WriteReport {
    std::optional<util::FileError> error;
    bool firstWritten = false;
    bool ok() const { return !error; }
};
WriteReport writeDaliDocuments(const std::filesystem::path& daliAccessFile,
                               const std::filesystem::path& dali2AccessFile,
                               const DaliAccessValues& values);

// The user's message for a failed save.
std::string writeErrorText(const lang::StringTable& table, const WriteReport& report);

} // namespace dali
