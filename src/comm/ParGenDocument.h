#pragma once

#include "util/FileError.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// ParGen.xml: the communication parameters of one configuration.
namespace comm {

// The entries in document order.
enum class ParGenEntry : int {
    MTCPs_IP1,
    MTCPs_IP2,
    MTCPs_IP3,
    MTCPs_IP4,
    MTCPs_SUB1,
    MTCPs_SUB2,
    MTCPs_SUB3,
    MTCPs_SUB4,
    MTCPs_EN_GAT,
    MTCPs_GAT1,
    MTCPs_GAT2,
    MTCPs_GAT3,
    MTCPs_GAT4,
    MODBUS_SLAVE_BAUDRATE,
    MODBUS_SLAVE_PARITY,
    MODBUS_SLAVE_IDDEVICE,
    MODBUS_SLAVE_DALI_MAP,
    DALI_CONSOLE_PORT,
    DALI_SWITCH_OFF,
    DALI_TIMEOUT,
    DALI_DISABLE_SCAN,
    DALI_ENABLE_DALI_2,
};
inline constexpr std::size_t kParGenEntryCount = 22;

constexpr std::size_t index(ParGenEntry e) {
    return static_cast<std::size_t>(e);
}

// Number: the text as typed; ListIndex: zero-based item index, -1 for none; Flag: "1" / "0".
enum class ParGenForm { Number, ListIndex, Flag };

struct ParGenEntryInfo {
    const char* name;
    ParGenForm form;
    int defaultValue; // a flag's default is 0 (off)
};

inline constexpr std::array<ParGenEntryInfo, kParGenEntryCount> kParGenEntries{{
    {"MTCPs_IP1", ParGenForm::Number, 192},
    {"MTCPs_IP2", ParGenForm::Number, 168},
    {"MTCPs_IP3", ParGenForm::Number, 0},
    {"MTCPs_IP4", ParGenForm::Number, 10},
    {"MTCPs_SUB1", ParGenForm::Number, 255},
    {"MTCPs_SUB2", ParGenForm::Number, 255},
    {"MTCPs_SUB3", ParGenForm::Number, 255},
    {"MTCPs_SUB4", ParGenForm::Number, 0},
    {"MTCPs_EN_GAT", ParGenForm::Flag, 0},
    {"MTCPs_GAT1", ParGenForm::Number, 192},
    {"MTCPs_GAT2", ParGenForm::Number, 168},
    {"MTCPs_GAT3", ParGenForm::Number, 0},
    {"MTCPs_GAT4", ParGenForm::Number, 1},
    {"MODBUS_SLAVE_BAUDRATE", ParGenForm::ListIndex, 7},
    {"MODBUS_SLAVE_PARITY", ParGenForm::ListIndex, 0},
    {"MODBUS_SLAVE_IDDEVICE", ParGenForm::Number, 10},
    {"MODBUS_SLAVE_DALI_MAP", ParGenForm::Flag, 0},
    {"DALI_CONSOLE_PORT", ParGenForm::Number, 10001},
    {"DALI_SWITCH_OFF", ParGenForm::Flag, 0},
    {"DALI_TIMEOUT", ParGenForm::Number, 0},
    {"DALI_DISABLE_SCAN", ParGenForm::Flag, 0},
    {"DALI_ENABLE_DALI_2", ParGenForm::Flag, 0},
}};

constexpr const ParGenEntryInfo& entryInfo(ParGenEntry e) {
    return kParGenEntries[index(e)];
}

inline constexpr const char* kParGenRoot = "Par_Gen";

// Items of the two lists, by index; fixed texts, not taken from the string table.
inline constexpr std::array<const char*, 8> kBaudRateItems{"1200",  "2400",  "4800",  "9600",
                                                           "19200", "37400", "57600", "115200"};
inline constexpr std::array<const char*, 3> kParityItems{"NONE", "ODD", "EVEN"};

// What the document holds, before any conversion: shared by the dialog and the image compiler,
// which convert the texts by rules of their own. Without a file every entry is missing and
// there is no error; a file that cannot be read or is not well-formed gives the error and no
// entry.
struct ParGenEntries {
    bool found = false; // a document was read
    std::optional<util::FileError> error;
    std::array<std::optional<std::string>, kParGenEntryCount> text; // nullopt: entry missing

    const std::optional<std::string>& operator[](ParGenEntry e) const { return text[index(e)]; }
};

ParGenEntries readParGenEntries(const std::filesystem::path& path);

// The values of the Set Communication dialog: number texts as typed, list indexes, flags.
// Member names are the element names.
struct ParGenValues {
    ParGenValues(); // every entry its default from kParGenEntries

    std::string MTCPs_IP1;
    std::string MTCPs_IP2;
    std::string MTCPs_IP3;
    std::string MTCPs_IP4;
    std::string MTCPs_SUB1;
    std::string MTCPs_SUB2;
    std::string MTCPs_SUB3;
    std::string MTCPs_SUB4;
    bool MTCPs_EN_GAT;
    std::string MTCPs_GAT1;
    std::string MTCPs_GAT2;
    std::string MTCPs_GAT3;
    std::string MTCPs_GAT4;
    int MODBUS_SLAVE_BAUDRATE;
    int MODBUS_SLAVE_PARITY;
    std::string MODBUS_SLAVE_IDDEVICE;
    bool MODBUS_SLAVE_DALI_MAP;
    std::string DALI_CONSOLE_PORT;
    bool DALI_SWITCH_OFF;
    std::string DALI_TIMEOUT;
    bool DALI_DISABLE_SCAN;
    bool DALI_ENABLE_DALI_2;

    bool operator==(const ParGenValues&) const = default;
};

// Calls f(entry, member) for the 22 entries in document order; the member is a std::string
// for a number, an int for a list index and a bool for a flag.
template <class Values, class F> void forEachEntry(Values& v, F&& f) {
    using E = ParGenEntry;
    f(E::MTCPs_IP1, v.MTCPs_IP1);
    f(E::MTCPs_IP2, v.MTCPs_IP2);
    f(E::MTCPs_IP3, v.MTCPs_IP3);
    f(E::MTCPs_IP4, v.MTCPs_IP4);
    f(E::MTCPs_SUB1, v.MTCPs_SUB1);
    f(E::MTCPs_SUB2, v.MTCPs_SUB2);
    f(E::MTCPs_SUB3, v.MTCPs_SUB3);
    f(E::MTCPs_SUB4, v.MTCPs_SUB4);
    f(E::MTCPs_EN_GAT, v.MTCPs_EN_GAT);
    f(E::MTCPs_GAT1, v.MTCPs_GAT1);
    f(E::MTCPs_GAT2, v.MTCPs_GAT2);
    f(E::MTCPs_GAT3, v.MTCPs_GAT3);
    f(E::MTCPs_GAT4, v.MTCPs_GAT4);
    f(E::MODBUS_SLAVE_BAUDRATE, v.MODBUS_SLAVE_BAUDRATE);
    f(E::MODBUS_SLAVE_PARITY, v.MODBUS_SLAVE_PARITY);
    f(E::MODBUS_SLAVE_IDDEVICE, v.MODBUS_SLAVE_IDDEVICE);
    f(E::MODBUS_SLAVE_DALI_MAP, v.MODBUS_SLAVE_DALI_MAP);
    f(E::DALI_CONSOLE_PORT, v.DALI_CONSOLE_PORT);
    f(E::DALI_SWITCH_OFF, v.DALI_SWITCH_OFF);
    f(E::DALI_TIMEOUT, v.DALI_TIMEOUT);
    f(E::DALI_DISABLE_SCAN, v.DALI_DISABLE_SCAN);
    f(E::DALI_ENABLE_DALI_2, v.DALI_ENABLE_DALI_2);
}

// The dialog's reading: number texts unchanged, a list index that is not an integer takes
// its default, a flag is ticked only for exactly "1"; missing entries take their defaults.
ParGenValues dialogValues(const ParGenEntries& entries);

// The document's bytes: root Par_Gen, the version comment after it, the 22 entries in order;
// no declaration, no indentation, UTF-8.
std::string parGenDocument(const ParGenValues& values);

// Replaces the document at `path` whole. On failure returns why; the old file is then untouched.
[[nodiscard]] std::optional<util::FileError> writeParGen(const std::filesystem::path& path,
                                                         const ParGenValues& values);

} // namespace comm
