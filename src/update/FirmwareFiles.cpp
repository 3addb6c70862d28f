#include "update/FirmwareFiles.h"

#include "util/Convert.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <fstream>

namespace update {

namespace {

bool readableFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && std::ifstream(file).is_open();
}

} // namespace

std::vector<std::string> missingMasterFiles(const JobChoices& choices) {
    namespace fs = std::filesystem;
    // The folder as the job's file names have it (a trailing separator or not).
    const fs::path master = (choices.masterDir / "x").parent_path();
    const UpdateJob job = buildUpdateJob(choices);
    std::vector<std::string> missing;
    for (const auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (const JobOperation& op : *list) {
            const fs::path file = util::pathFromUtf8(op.Ope_FileName);
            const std::string name = util::utf8Of(file.filename());
            if (file.parent_path() == master && !readableFile(file) &&
                std::find(missing.begin(), missing.end(), name) == missing.end()) {
                missing.push_back(name);
            }
        }
    }
    return missing;
}

std::string FileProblem::message() const {
    std::string text = list + " " + std::to_string(number) + " (" + list + "/" + startAddress +
                       "): " + util::utf8Of(file);
    if (kind == Kind::Empty) {
        text += " is empty (0 bytes); a file that was not copied whole looks like this, and it "
                "is never written into the device";
    } else {
        text += " has " + std::to_string(size) + " bytes, more than the " + std::to_string(room) +
                " bytes from " + startAddress + " to the next start address " + nextAddress +
                ", which it would overwrite";
    }
    return util::printable(text, std::string::npos);
}

std::optional<std::uint64_t> roomAt(const std::vector<JobOperation>& layout,
                                    const std::string& startAddress, std::string* next) {
    const auto start = parseHex(startAddress);
    if (!start) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> nearest;
    for (const JobOperation& op : layout) {
        const auto other = parseHex(op.Ope_Start_Address);
        if (other && *other > *start && (!nearest || *other < *nearest)) {
            nearest = other;
            if (next != nullptr) {
                *next = op.Ope_Start_Address;
            }
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    return std::uint64_t{*nearest} - *start;
}

std::vector<FileProblem> fileProblems(const UpdateJob& job, const UpdateJob& layout) {
    std::vector<FileProblem> out;
    auto look = [&](const char* list, const std::vector<JobOperation>& ops,
                    const std::vector<JobOperation>& bounds) {
        int number = 0;
        for (const JobOperation& op : ops) {
            ++number;
            std::error_code ec;
            const std::filesystem::path file = util::pathFromUtf8(op.Ope_FileName);
            if (!std::filesystem::is_regular_file(file, ec)) {
                continue;
            }
            const std::uint64_t size = std::filesystem::file_size(file, ec);
            if (ec) {
                continue;
            }
            FileProblem p;
            p.list = list;
            p.number = number;
            p.file = file;
            p.size = size;
            p.startAddress = op.Ope_Start_Address;
            if (size == 0) {
                p.kind = FileProblem::Kind::Empty;
                out.push_back(std::move(p));
                continue;
            }
            std::string next;
            const auto room = roomAt(bounds, op.Ope_Start_Address, &next);
            if (room && size > *room) {
                p.kind = FileProblem::Kind::TooLarge;
                p.room = *room;
                p.nextAddress = next;
                out.push_back(std::move(p));
            }
        }
    };
    look("main", job.Operations, layout.Operations);
    look("esp32", job.ESP32_Operations, layout.ESP32_Operations);
    return out;
}

UpdateJob flashLayout(JobChoices choices) {
    choices.option = UpdateOption::FirmwareAndConfiguration;
    return buildUpdateJob(choices);
}

} // namespace update
