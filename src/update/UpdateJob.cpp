/*
 * Turns the user's choices into an update job and the job into XML. Two constant tables, one per
 * processor, list the possible operations; buildUpdateJob picks the rows the chosen option needs,
 * updateJobDocument writes them out as text, and writeUpdateJob stores that text. Beside this path
 * stand the wording of job faults and strict parsers for addresses and ports, which return nothing
 * for malformed input. Building a job does not look at the files it names.
 */
#include "update/UpdateJob.h"

#include "platform/AtomicFile.h"
#include "util/Convert.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <BuildSettings.h>
#include <pugixml.hpp>
#include <sstream>

namespace update {

namespace {

// One row of the operation tables: what differs between the operations.
struct OperationRow {
    bool fromMaster; // the file lies in MASTER; otherwise in the configuration's bin folder
    const char* fileName;
    // Must be in the form parseHex accepts, since the room of a file is worked out from it.
    const char* startAddress;
    const char* bankType;
    const char* writeCss;
    const char* addressCss;
    // Decides whether appendOperations writes the fields that are marked internalData.
    bool internalData;
    bool firmware; // present for the firmware options; otherwise for the configuration options
};

// The row order is the order of the operations in the job, not that of the addresses. The last row
// chosen is the one that starts the application, so moving a row can change which one that is.
constexpr OperationRow kMainRows[] = {
    {true, "Sim40217.sim", "0x8000", "1", "1", "0x78100", false, true},
    {true, "web_files_dali.bin", "0xC0000", "1", "0", "0x78100", false, true},
    {false, "bank.bin", "0x66000", "2", "0", "0x50100", false, false},
};

constexpr OperationRow kEsp32Rows[] = {
    {true, "Sim40217_ESP32.sim", "0x110000", "1", "0", "0x78100", true, true},
    {true, "web_files_dali.bin", "0x350000", "1", "0", "0x78100", false, true},
    {false, "bank_ESP32_1.bin", "0x09000", "2", "0", "0x50100", true, false},
    {false, "bank_ESP32_2.bin", "0x310000", "2", "0", "0x50100", true, false},
};

// N is taken from the table itself, so a row can be added without changing a count.
template <std::size_t N>
std::vector<JobOperation> operations(const OperationRow (&rows)[N], const JobChoices& choices) {
    // Each flag excludes only the opposite option, so FirmwareAndConfiguration sets both.
    const bool firmware = choices.option != UpdateOption::Configuration;
    const bool configuration = choices.option != UpdateOption::Firmware;
    std::vector<JobOperation> out;
    for (const OperationRow& row : rows) {
        // The row's own kind selects the flag to test. For Firmware the main list keeps
        // Sim40217.sim and web_files_dali.bin and drops bank.bin; for Configuration only bank.bin
        // remains.
        if (row.firmware ? !firmware : !configuration) {
            continue;
        }
        JobOperation op;
        const std::filesystem::path file =
            row.fromMaster
                ? choices.masterDir / util::pathFromUtf8(row.fileName)
                : choices.projectDir / identity::kBinFolder / util::pathFromUtf8(row.fileName);
        op.Ope_FileName = util::utf8Of(file);
        op.Ope_Start_Address = row.startAddress;
        op.Ope_Bank_Type = row.bankType;
        op.Ope_Read_Back = choices.readBack ? "1" : "0";
        op.Ope_Write_CSS = row.writeCss;
        op.Ope_Address_CSS = row.addressCss;
        op.internalData = row.internalData;
        // Every operation starts with "0"; the last one is changed after the loop, when it is
        // known which rows were kept.
        op.Ope_GoToApp_After = "0";
        out.push_back(std::move(op));
    }
    // The device starts its application after the last operation of the list, and only then.
    if (!out.empty()) {
        out.back().Ope_GoToApp_After = "1";
    }
    return out;
}

void appendText(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    // An empty element gets no text node at all.
    if (!text.empty()) {
        node.text().set(text.c_str());
    }
}

void appendOperations(pugi::xml_node parent, const std::vector<JobOperation>& list) {
    // Created even for an empty list, so the element is present in every document.
    pugi::xml_node ops = parent.append_child(element::kOperations);
    for (const JobOperation& op : list) {
        pugi::xml_node node = ops.append_child(element::kOperation);
        for (const OperationField& field : kOperationFields) {
            // Fields marked internalData are left out entirely for other operations, not written
            // empty. The member pointer in the field table ties each element name to its value.
            if (!field.internalData || op.internalData) {
                appendText(node, field.name, op.*field.member);
            }
        }
    }
}

// The texts are beginnings of a sentence: JobFault::message adds a colon and the place.
const char* kindText(JobFault::Kind kind) {
    switch (kind) {
    case JobFault::Kind::NotRead:
        return "The update job could not be read";
    case JobFault::Kind::NotWellFormed:
        return "The update job is not well-formed XML";
    case JobFault::Kind::MissingElement:
        return "The update job has no element";
    case JobFault::Kind::BadValue:
        return "The update job has a wrong value in";
    case JobFault::Kind::FileNotReadable:
        return "The update job names a file that cannot be read";
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new kind is not handled.
    return "The update job is wrong";
}

} // namespace

// The index is a position in a list of choices, so its order is fixed here: 0 is both, 1 firmware,
// 2 configuration. Others, such as -1 or 3, give nothing.
std::optional<UpdateOption> updateOptionFromIndex(int index) {
    switch (index) {
    case 0:
        return UpdateOption::FirmwareAndConfiguration;
    case 1:
        return UpdateOption::Firmware;
    case 2:
        return UpdateOption::Configuration;
    default:
        return std::nullopt;
    }
}

std::string protectionCode() {
    return build_settings::kUpdateProtection;
}

// Fields not set here, such as ESP32_Address_Protection, keep the defaults of UpdateJob. The
// device address is taken over unchecked.
UpdateJob buildUpdateJob(const JobChoices& choices) {
    UpdateJob job;
    job.IP_Address_Dev = choices.deviceAddress;
    job.Protection = protectionCode();
    job.Operations = operations(kMainRows, choices);
    job.ESP32_Operations = operations(kEsp32Rows, choices);
    return job;
}

// Gives "text: where", or "text: where : reason" when a reason is known.
std::string JobFault::message() const {
    std::string out = kindText(kind);
    out += ": ";
    // A path or a reason may carry what the job's author wrote: shown printable.
    out += util::printable(where, std::string::npos);
    if (!reason.empty()) {
        out += " : ";
        out += util::printable(reason, std::string::npos);
    }
    return out;
}

// The elements are appended in document order: the top fields, the protection, the main
// operations, then the ESP32 group with its own address protection and operations.
std::string updateJobDocument(const UpdateJob& job) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(element::kRoot);
    for (const TopField& field : kTopFields) {
        appendText(root, field.name, job.*field.member);
    }
    appendText(root.append_child(element::kProtections), element::kProtection, job.Protection);
    appendOperations(root, job.Operations);
    pugi::xml_node esp32 = root.append_child(element::kEsp32);
    appendText(esp32, element::kAddressProtection, job.ESP32_Address_Protection);
    appendOperations(esp32, job.ESP32_Operations);

    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so the empty indent string has no effect.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// Returns the error when writing fails, and nothing on success.
std::optional<util::FileError> writeUpdateJob(const std::filesystem::path& file,
                                              const UpdateJob& job) {
    return platform::writeFileAtomic(file, updateJobDocument(job));
}

// Accepts a lower-case "0x" and one to eight digits of either case. Eight digits are exactly 32
// bits, so the shifts below cannot lose a digit.
std::optional<std::uint32_t> parseHex(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || text[1] != 'x') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text.substr(2)) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // For "0x8000" the value goes 0x8, 0x80, 0x800, 0x8000; leading zeros as in "0x09000" do
        // no harm.
        value = value << 4 | digit;
    }
    return value;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // Five digits give at most 99999, which fits the unsigned sum; the port range is checked after
    // the loop.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Must come before the cast, which would turn 65536 into 0. "0" is refused as well, while
    // "00080" gives 80.
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace update
