#include "update/UpdateJobReader.h"

#include "platform/Ipv4Address.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/RegularFile.h"
#include "util/Utf8Path.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>

namespace update {

namespace {

using Kind = JobFault::Kind;

} // namespace

// Opened by the readers' own bounded open, without blocking, so a FIFO never stalls the check.
std::optional<util::Failure> jobFileProblem(const std::string& path) {
    util::RegularFile file;
    std::size_t size = 0;
    if (auto refusal = file.open(util::pathFromUtf8(path), util::kMaxFileSize, size)) {
        return util::Failure{refusal->folder ? "Not a regular file" : std::move(refusal->reason)};
    }
    return std::nullopt;
}

namespace {

// What a text of this form must look like, for the fault; nothing when `text` has the form.
std::optional<util::Failure> formProblem(FieldForm form, const std::string& text) {
    // The value as it is shown in the fault: a job comes from elsewhere.
    const std::string shown = "\"" + util::printable(text) + "\"";
    const auto unless = [&](bool hasForm, const char* expected) -> std::optional<util::Failure> {
        if (hasForm) {
            return std::nullopt;
        }
        return util::Failure{shown + expected};
    };
    switch (form) {
    case FieldForm::Text:
    case FieldForm::ExistingFile:
        return std::nullopt;
    case FieldForm::Decimal: {
        const std::optional<int> v = util::parseInt(text);
        return unless(v && *v >= 0, " is not a decimal number");
    }
    case FieldForm::Flag:
        return unless(text == "0" || text == "1", " is not 0 or 1");
    case FieldForm::Port:
        return unless(parsePort(text).has_value(), " is not a port number from 1 to 65535");
    case FieldForm::Hex:
        return unless(parseHex(text).has_value(), " is not a hexadecimal number with 0x");
    case FieldForm::Ipv4OrEmpty:
        if (text.empty()) {
            return std::nullopt;
        }
        [[fallthrough]];
    case FieldForm::Ipv4:
        return unless(platform::parseIpv4(text).has_value(),
                      " is not an IPv4 address of four numbers from 0 to 255");
    }
    return std::nullopt;
}

// The fault of one text of form `form` at `where`, if any.
std::optional<JobFault> fieldFault(FieldForm form, const std::string& text,
                                   const std::string& where, FileCheck files) {
    if (auto problem = formProblem(form, text)) {
        return JobFault{Kind::BadValue, where, std::move(problem->reason)};
    }
    if (form == FieldForm::ExistingFile) {
        if (text.empty()) {
            return JobFault{Kind::BadValue, where, "no file name"};
        }
        if (files == FileCheck::Present) {
            if (auto problem = jobFileProblem(text)) {
                return JobFault{Kind::FileNotReadable, text, std::move(problem->reason)};
            }
        }
    }
    return std::nullopt;
}

std::optional<JobFault> operationsFault(const std::vector<JobOperation>& ops,
                                        const std::string& parentAt, FileCheck files) {
    const std::string listAt = parentAt + "/" + element::kOperations;
    if (ops.empty()) {
        return JobFault{Kind::MissingElement, listAt + "/" + element::kOperation, {}};
    }
    int position = 0;
    for (const JobOperation& op : ops) {
        ++position;
        const std::string at =
            listAt + "/" + element::kOperation + "[" + std::to_string(position) + "]";
        for (const OperationField& field : kOperationFields) {
            if (field.internalData && !op.internalData) {
                continue;
            }
            if (auto fault =
                    fieldFault(field.form, op.*field.member, at + "/" + field.name, files)) {
                return fault;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<JobFault> checkUpdateJob(const UpdateJob& job, FileCheck files) {
    const std::string at = element::kRoot;
    for (const TopField& field : kTopFields) {
        if (auto fault = fieldFault(field.form, job.*field.member, at + "/" + field.name, files)) {
            return fault;
        }
    }
    if (auto fault =
            fieldFault(FieldForm::Hex, job.Protection,
                       at + "/" + element::kProtections + "/" + element::kProtection, files)) {
        return fault;
    }
    if (auto fault = operationsFault(job.Operations, at, files)) {
        return fault;
    }
    const std::string espAt = at + "/" + element::kEsp32;
    if (auto fault = fieldFault(FieldForm::Hex, job.ESP32_Address_Protection,
                                espAt + "/" + element::kAddressProtection, files)) {
        return fault;
    }
    return operationsFault(job.ESP32_Operations, espAt, files);
}

namespace {

class JobParser {
public:
    JobParser() = default;

    std::optional<JobFault> parse(const pugi::xml_node& root, UpdateJob& job) {
        const std::string at = element::kRoot;
        // The order of checks is fixed here and not by the document: children are looked up by
        // name, so elements in another order are still found, and the first fault in this order is
        // the one reported.
        for (const TopField& field : kTopFields) {
            if (!text(root, at, field.name, field.form, job.*field.member)) {
                return m_fault;
            }
        }
        const pugi::xml_node protections = root.child(element::kProtections);
        // The container is checked by itself so that the fault names Protections and not the
        // Protection inside it.
        if (!protections) {
            return missing(at + "/" + element::kProtections);
        }
        if (!text(protections, at + "/" + element::kProtections, element::kProtection,
                  FieldForm::Hex, job.Protection)) {
            return m_fault;
        }
        if (!operations(root, at, job.Operations)) {
            return m_fault;
        }
        const pugi::xml_node esp32 = root.child(element::kEsp32);
        const std::string espAt = at + "/" + element::kEsp32;
        if (!esp32) {
            return missing(espAt);
        }
        // The "or" stops at the first failure, so operations is not run after a bad address and
        // cannot overwrite its fault.
        if (!text(esp32, espAt, element::kAddressProtection, FieldForm::Hex,
                  job.ESP32_Address_Protection) ||
            !operations(esp32, espAt, job.ESP32_Operations)) {
            return m_fault;
        }
        return std::nullopt;
    }

private:
    JobFault missing(const std::string& where) {
        m_fault = JobFault{Kind::MissingElement, where, {}};
        return *m_fault;
    }

    // The text of `name`; its form is checked afterwards, by checkUpdateJob.
    bool text(const pugi::xml_node& parent, const std::string& parentAt, const char* name,
              FieldForm, std::string& out) {
        const pugi::xml_node node = parent.child(name);
        if (!node) {
            missing(parentAt + "/" + name);
            return false;
        }
        out = node.text().get();
        return true;
    }

    bool operations(const pugi::xml_node& parent, const std::string& parentAt,
                    std::vector<JobOperation>& out) {
        const std::string listAt = parentAt + "/" + element::kOperations;
        const pugi::xml_node list = parent.child(element::kOperations);
        if (!list) {
            missing(listAt);
            return false;
        }
        out.clear();
        int position = 0;
        for (const pugi::xml_node node : list.children(element::kOperation)) {
            ++position;
            const std::string at =
                listAt + "/" + element::kOperation + "[" + std::to_string(position) + "]";
            JobOperation op;
            // The internal-data elements come as a group: one of them present asks for all.
            for (const OperationField& field : kOperationFields) {
                // This pass must finish before the next loop, which needs the flag at the first
                // element of the group. An operation with only Ope_WID_Data sets it, and is then
                // refused for lacking Ope_Write_Internal_Data.
                op.internalData = op.internalData || (field.internalData && node.child(field.name));
            }
            for (const OperationField& field : kOperationFields) {
                // The skipped members keep their initial values, the same ones the writer's
                // operations carry, so a job read back compares equal to the one written.
                if (field.internalData && !op.internalData) {
                    continue;
                }
                if (!text(node, at, field.name, field.form, op.*field.member)) {
                    return false;
                }
            }
            out.push_back(std::move(op));
        }
        if (out.empty()) {
            // An empty list is a fault of its own; its path has no position, as there is no
            // operation to count.
            missing(listAt + "/" + element::kOperation);
            return false;
        }
        return true;
    }

    std::optional<JobFault> m_fault;
};

} // namespace

namespace {

// "line L, column C: what" for a parser error at byte `offset` of `text`.
std::string parseErrorText(std::string_view text, std::size_t offset, const std::string& what) {
    int line = 1;
    int column = 1;
    util::position(text, offset, line, column);
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::optional<JobFault> jobFromRoot(const pugi::xml_node& root, UpdateJob& job, FileCheck files) {
    if (!root || std::strcmp(root.name(), element::kRoot) != 0) {
        return JobFault{Kind::MissingElement, element::kRoot, {}};
    }
    job = UpdateJob{};
    if (auto fault = JobParser().parse(root, job)) {
        return fault;
    }
    return checkUpdateJob(job, files);
}

// Blanks-only text is kept as written, like every other document's reader.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

} // namespace

std::optional<JobFault> parseUpdateJob(std::string_view document, UpdateJob& job, FileCheck files) {
    pugi::xml_document doc;
    // load_buffer takes the size and works on its own copy, so the view needs no terminating zero.
    // The encoding is fixed, not guessed from the bytes.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(document.data(), document.size(), kParse, pugi::encoding_utf8);
    if (!parsed) {
        return JobFault{Kind::NotWellFormed,
                        {},
                        parseErrorText(document, static_cast<std::size_t>(parsed.offset),
                                       parsed.description())};
    }
    // The parser copies each text into the job's strings, so nothing in the job refers to doc once
    // it is destroyed.
    return jobFromRoot(doc.document_element(), job, files);
}

std::optional<JobFault> readUpdateJob(const std::filesystem::path& file, UpdateJob& job,
                                      FileCheck files) {
    util::DocumentOptions options;
    options.parse = kParse;
    options.encoding = pugi::encoding_utf8;
    const util::DocumentRead read = util::readDocument(file, options);
    if (read.missing()) {
        return JobFault{Kind::NotRead, util::utf8Of(file), std::strerror(ENOENT)};
    }
    if (read.error) {
        if (read.error->notWellFormed()) {
            return JobFault{Kind::NotWellFormed, util::utf8Of(file),
                            "line " + std::to_string(read.error->line) + ", column " +
                                std::to_string(read.error->column) + ": " + read.error->reason};
        }
        return JobFault{Kind::NotRead, util::utf8Of(file), read.error->reason};
    }
    return jobFromRoot(read.root(), job, files);
}

} // namespace update
