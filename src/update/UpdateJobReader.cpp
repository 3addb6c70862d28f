#include "update/UpdateJobReader.h"

#include "platform/AtomicFile.h"
#include "platform/Ipv4Address.h"
#include "util/Convert.h"
#include "util/XmlError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace update {

namespace {

using Kind = JobFault::Kind;

// Reason text when a file at `path` is not a readable regular file of at most `maxBytes`
// bytes (0: any size); empty when it is.
std::string fileProblem(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (maxBytes > 0 && static_cast<std::size_t>(st.st_size) > maxBytes) {
        problem = "larger than " + std::to_string(maxBytes) + " bytes";
    }
    ::close(fd);
    return problem;
}

// What a text of this form must look like, for the fault; empty when `text` has the form.
std::string formProblem(FieldForm form, const std::string& text) {
    switch (form) {
    case FieldForm::Text:
    case FieldForm::ExistingFile:
        return {};
    case FieldForm::Decimal: {
        const std::optional<int> v = util::parseInt(text);
        return v && *v >= 0 ? std::string() : "\"" + text + "\" is not a decimal number";
    }
    case FieldForm::Flag:
        return text == "0" || text == "1" ? std::string() : "\"" + text + "\" is not 0 or 1";
    case FieldForm::Port:
        return parsePort(text) ? std::string()
                               : "\"" + text + "\" is not a port number from 1 to 65535";
    case FieldForm::Hex:
        return parseHex(text) ? std::string()
                              : "\"" + text + "\" is not a hexadecimal number with 0x";
    case FieldForm::Ipv4OrEmpty:
        if (text.empty()) {
            return {};
        }
        [[fallthrough]];
    case FieldForm::Ipv4:
        return platform::parseIpv4(text)
                   ? std::string()
                   : "\"" + text + "\" is not an IPv4 address of four numbers from 0 to 255";
    }
    return {};
}

class JobParser {
public:
    explicit JobParser(FileCheck files) : m_files(files) {}

    std::optional<JobFault> parse(const pugi::xml_node& root, UpdateJob& job) {
        const std::string at = element::kRoot;
        for (const TopField& field : kTopFields) {
            if (!text(root, at, field.name, field.form, job.*field.member)) {
                return m_fault;
            }
        }
        const pugi::xml_node protections = root.child(element::kProtections);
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

    bool text(const pugi::xml_node& parent, const std::string& parentAt, const char* name,
              FieldForm form, std::string& out) {
        const std::string where = parentAt + "/" + name;
        const pugi::xml_node node = parent.child(name);
        if (!node) {
            missing(where);
            return false;
        }
        out = node.text().get();
        if (std::string problem = formProblem(form, out); !problem.empty()) {
            m_fault = JobFault{Kind::BadValue, where, std::move(problem)};
            return false;
        }
        if (form == FieldForm::ExistingFile) {
            if (out.empty()) {
                m_fault = JobFault{Kind::BadValue, where, "no file name"};
                return false;
            }
            if (m_files == FileCheck::Present) {
                if (std::string problem = fileProblem(out, 0); !problem.empty()) {
                    m_fault = JobFault{Kind::FileNotReadable, out, std::move(problem)};
                    return false;
                }
            }
        }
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
                op.internalData = op.internalData || (field.internalData && node.child(field.name));
            }
            for (const OperationField& field : kOperationFields) {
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
            missing(listAt + "/" + element::kOperation);
            return false;
        }
        return true;
    }

    FileCheck m_files;
    std::optional<JobFault> m_fault;
};

} // namespace

std::optional<JobFault> parseUpdateJob(std::string_view document, UpdateJob& job, FileCheck files) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(document.data(), document.size(),
                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) {
        return JobFault{Kind::NotWellFormed, {}, util::describeParseError(document, parsed)};
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), element::kRoot) != 0) {
        return JobFault{Kind::MissingElement, element::kRoot, {}};
    }
    job = UpdateJob{};
    return JobParser(files).parse(root, job);
}

std::optional<JobFault> readUpdateJob(const std::filesystem::path& file, UpdateJob& job,
                                      FileCheck files) {
    if (std::string problem = fileProblem(file.string(), kMaxJobBytes); !problem.empty()) {
        return JobFault{Kind::NotRead, file.string(), std::move(problem)};
    }
    std::string data;
    std::string error;
    if (!platform::readWholeFile(file, data, error)) {
        return JobFault{Kind::NotRead, file.string(), error};
    }
    if (data.size() > kMaxJobBytes) {
        return JobFault{Kind::NotRead, file.string(),
                        "larger than " + std::to_string(kMaxJobBytes) + " bytes"};
    }
    std::optional<JobFault> fault = parseUpdateJob(data, job, files);
    if (fault && fault->kind == Kind::NotWellFormed) {
        fault->where = file.string();
    }
    return fault;
}

} // namespace update
