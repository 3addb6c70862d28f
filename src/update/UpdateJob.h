#pragma once

// Ethernet_Update.xml, the update job: which device the updater program reaches and which files
// it writes where. The configurator writes it into its own folder right before it starts the
// updater; the updater (Ethernet_Update, in the same folder) reads it from there.
//
// The document: root Ethernet_Update; UTF-8, no XML declaration, no indentation, text-only
// elements, no attributes, elements in the order of the tables below. It carries two lists of
// operations: the main processor's (top level Operations) and the ESP32's (ESP32/Operations).
//
// Use:
//   writer:  UpdateJob job = buildUpdateJob(choices);
//            if (auto fault = writeUpdateJob(exeDir / kJobFileName, job)) { show fault... }
//   reader:  see UpdateJobReader.h (readUpdateJob), which fills the same struct.

#include "util/FileError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

inline constexpr const char* kJobFileName = "Ethernet_Update.xml";

// Element names: the one vocabulary of the writer and the reader.
namespace element {
inline constexpr const char* kRoot = "Ethernet_Update";
inline constexpr const char* kVersion = "Version";
inline constexpr const char* kTitle = "Title";
inline constexpr const char* kIpAddressDev = "IP_Address_Dev";
inline constexpr const char* kApplicationPort = "Application_Port";
inline constexpr const char* kBootPort = "Boot_Port";
inline constexpr const char* kBootPortSec = "Boot_Port_Sec";
inline constexpr const char* kAddressProtection = "Address_Protection";
inline constexpr const char* kProtections = "Protections";
inline constexpr const char* kProtection = "Protection";
inline constexpr const char* kOperations = "Operations";
inline constexpr const char* kOperation = "Operation";
inline constexpr const char* kEsp32 = "ESP32";
} // namespace element

// What the updater does with the text of an element, and so what the reader accepts in it.
enum class FieldForm {
    Text,         // any text, empty included
    Decimal,      // a decimal integer, 0 or more
    Flag,         // "0" or "1"
    Port,         // a decimal port number 1 to 65535
    Hex,          // "0x" followed by 1 to 8 hexadecimal digits (parseHex)
    Ipv4OrEmpty,  // empty, or a dotted quad (platform::parseIpv4)
    Ipv4,         // a dotted quad
    ExistingFile, // the full path of a regular file that can be read
};

// One operation: write one file into the device's flash. Member names are the element names;
// the initial values are the texts every operation carries.
struct JobOperation {
    std::string Ope_Protection_Enabled; // written empty
    std::string Ope_GoToBoot_Before = "0";
    std::string Ope_GoToApp_Before = "0";
    std::string Ope_IP_Address; // written empty
    std::string Ope_Port = "2008";
    std::string Ope_Port_Sec = "2007";
    std::string Ope_Erase_Memory = "0";
    std::string Ope_FileName;      // full path of the file to write
    std::string Ope_Start_Address; // flash address, "0x..."
    std::string Ope_Memory_Type = "0";
    std::string Ope_Bank_Type;   // "1" firmware and web files, "2" configuration images
    std::string Ope_Read_Back;   // "1": the updater reads the written data back
    std::string Ope_Write_CSS;   // "1" / "0"
    std::string Ope_Address_CSS; // "0x..."
    std::string Ope_Command_CSS = "0x0B";
    // The four Ope_Write_Internal_Data ... Ope_WID_Data elements are present (only some ESP32
    // operations have them); when false they are neither written nor read.
    bool internalData = false;
    std::string Ope_Write_Internal_Data = "0";
    std::string Ope_WID_Address = "0x78200";
    std::string Ope_WID_Command = "0x0B";
    std::string Ope_WID_Data;      // written empty
    std::string Ope_GoToApp_After; // "1" only on the last operation of its list

    bool operator==(const JobOperation&) const = default;
};

struct OperationField {
    const char* name;
    std::string JobOperation::*member;
    FieldForm form;
    bool internalData; // one of the four elements present only when internalData is set
};

// The children of Operation, in document order.
inline constexpr OperationField kOperationFields[] = {
    {"Ope_Protection_Enabled", &JobOperation::Ope_Protection_Enabled, FieldForm::Text, false},
    {"Ope_GoToBoot_Before", &JobOperation::Ope_GoToBoot_Before, FieldForm::Flag, false},
    {"Ope_GoToApp_Before", &JobOperation::Ope_GoToApp_Before, FieldForm::Flag, false},
    {"Ope_IP_Address", &JobOperation::Ope_IP_Address, FieldForm::Ipv4OrEmpty, false},
    {"Ope_Port", &JobOperation::Ope_Port, FieldForm::Port, false},
    {"Ope_Port_Sec", &JobOperation::Ope_Port_Sec, FieldForm::Port, false},
    {"Ope_Erase_Memory", &JobOperation::Ope_Erase_Memory, FieldForm::Flag, false},
    {"Ope_FileName", &JobOperation::Ope_FileName, FieldForm::ExistingFile, false},
    {"Ope_Start_Address", &JobOperation::Ope_Start_Address, FieldForm::Hex, false},
    {"Ope_Memory_Type", &JobOperation::Ope_Memory_Type, FieldForm::Decimal, false},
    {"Ope_Bank_Type", &JobOperation::Ope_Bank_Type, FieldForm::Decimal, false},
    {"Ope_Read_Back", &JobOperation::Ope_Read_Back, FieldForm::Flag, false},
    {"Ope_Write_CSS", &JobOperation::Ope_Write_CSS, FieldForm::Flag, false},
    {"Ope_Address_CSS", &JobOperation::Ope_Address_CSS, FieldForm::Hex, false},
    {"Ope_Command_CSS", &JobOperation::Ope_Command_CSS, FieldForm::Hex, false},
    {"Ope_Write_Internal_Data", &JobOperation::Ope_Write_Internal_Data, FieldForm::Flag, true},
    {"Ope_WID_Address", &JobOperation::Ope_WID_Address, FieldForm::Hex, true},
    {"Ope_WID_Command", &JobOperation::Ope_WID_Command, FieldForm::Hex, true},
    {"Ope_WID_Data", &JobOperation::Ope_WID_Data, FieldForm::Text, true},
    {"Ope_GoToApp_After", &JobOperation::Ope_GoToApp_After, FieldForm::Flag, false},
};

// The whole job. Member names are the element names (ESP32_... are the children of ESP32).
struct UpdateJob {
    std::string Version = "1000";
    std::string Title = "Orvane - SW40217 Ethernet Update";
    std::string IP_Address_Dev; // the dialog's four address fields joined with ".", as typed
    std::string Application_Port = "10000";
    std::string Boot_Port = "2008";
    std::string Boot_Port_Sec = "2007";
    std::string Address_Protection = "0x78000";
    std::string Protection; // Protections/Protection: the device model's protection code
    std::vector<JobOperation> Operations; // the main processor's, one to three
    std::string ESP32_Address_Protection = "0x7800";
    std::vector<JobOperation> ESP32_Operations; // the ESP32's, two to four

    bool operator==(const UpdateJob&) const = default;
};

struct TopField {
    const char* name;
    std::string UpdateJob::*member;
    FieldForm form;
};

// The text children of the root before Protections, in document order.
inline constexpr TopField kTopFields[] = {
    {element::kVersion, &UpdateJob::Version, FieldForm::Decimal},
    {element::kTitle, &UpdateJob::Title, FieldForm::Text},
    {element::kIpAddressDev, &UpdateJob::IP_Address_Dev, FieldForm::Ipv4},
    {element::kApplicationPort, &UpdateJob::Application_Port, FieldForm::Port},
    {element::kBootPort, &UpdateJob::Boot_Port, FieldForm::Port},
    {element::kBootPortSec, &UpdateJob::Boot_Port_Sec, FieldForm::Port},
    {element::kAddressProtection, &UpdateJob::Address_Protection, FieldForm::Hex},
};

// The three choices of the update dialog, by list index.
enum class UpdateOption { FirmwareAndConfiguration = 0, Firmware = 1, Configuration = 2 };

// The option of list index 0, 1 or 2; nullopt for any other index.
std::optional<UpdateOption> updateOptionFromIndex(int index);

// What the job is built from.
struct JobChoices {
    UpdateOption option = UpdateOption::FirmwareAndConfiguration;
    bool readBack = true;
    std::string deviceAddress;        // the four address fields joined with ".", unconverted
    std::filesystem::path masterDir;  // MASTER: firmware and web files shipped with the program
    std::filesystem::path projectDir; // the configuration folder (its bin folder holds the images)
};

// The protection code of this device model, a build setting (TESSARON_UPDATE_PROTECTION):
// "0x" and three hexadecimal digits. Every job carries it; the configurator does nothing else
// with it.
std::string protectionCode();

// The job for these choices. Main processor: Sim40217.sim and web_files_dali.bin for the
// firmware options, bin/bank.bin for the configuration options. ESP32: Sim40217_ESP32.sim and
// web_files_dali.bin, then bin/bank_ESP32_1.bin and bin/bank_ESP32_2.bin. The last operation of
// each list has Ope_GoToApp_After "1". File names use the platform's separator.
UpdateJob buildUpdateJob(const JobChoices& choices);

// A fault of reading a job. `where` names the file (kinds NotRead, NotWellFormed,
// FileNotReadable) or the element, as a path from the root with 1-based
// positions: "Ethernet_Update/ESP32/Operations/Operation[2]/Ope_Start_Address".
struct JobFault {
    enum class Kind {
        NotRead,         // the job file could not be read; reason: the system's or the bound's
        NotWellFormed,   // reason: "line L, column C: ..." of the XML parser
        MissingElement,  // an element the job needs is not there
        BadValue,        // an element's text is not of its form; reason: what was expected
        FileNotReadable, // an operation names a file that is missing or cannot be read
    };
    Kind kind;
    std::string where;
    std::string reason;

    // One English line: what, where and why.
    std::string message() const;
};

// The document's bytes.
std::string updateJobDocument(const UpdateJob& job);

// Replaces `file` whole and atomically (the old job or the new one, never half of one).
// Returns why it failed (naming the file), or nothing on success.
[[nodiscard]] std::optional<util::FileError> writeUpdateJob(const std::filesystem::path& file,
                                                            const UpdateJob& job);

// Text forms shared with the reader and the updater.
// "0x" (lower-case x) followed by 1 to 8 hexadecimal digits of either case.
std::optional<std::uint32_t> parseHex(std::string_view text);
// Decimal digits only, 1 to 65535.
std::optional<std::uint16_t> parsePort(std::string_view text);

} // namespace update
