/*
 * Checks the files of an update job before they are written: which master files are missing, and
 * which files are empty or too long for their place in flash. The job is built from the same
 * choices as the real one, so the checks follow its operation tables. fileProblems measures each
 * file against the addresses of a second job, the layout, for which flashLayout supplies the full
 * map.
 */
#include "update/FirmwareFiles.h"

#include "util/Convert.h"
#include "util/RegularFile.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace update {

namespace {

// The size of `file` when it is a regular file that can be opened for reading (opened without
// waiting, so that a pipe or device in its place is refused, never waited on); nothing else.
std::optional<std::uint64_t> readableSize(const std::filesystem::path& file) {
    util::RegularFile opened;
    std::size_t size = 0;
    // open returns an error when it fails, so a true result means there is no size to report. The
    // maximum as limit lets a file of any size through.
    if (opened.open(file, std::numeric_limits<std::size_t>::max(), size)) {
        return std::nullopt;
    }
    return size;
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
            // Comparing the folder first leaves the configuration's files out without opening
            // them. The search in `missing` is needed because web_files_dali.bin is in both
            // operation lists.
            if (file.parent_path() == master && !readableSize(file) &&
                std::find(missing.begin(), missing.end(), name) == missing.end()) {
                missing.push_back(name);
            }
        }
    }
    return missing;
}

// A message starts like "main 1 (main/0x8000): ", followed by the file and the reason.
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

// The list need not be sorted. From 0x8000 with 0xC0000 and then 0x66000 in the list, the nearest
// is first 0xC0000, then 0x66000, and the room is 0x5E000, or 385024 bytes. `next` is left
// untouched when nothing is returned.
std::optional<std::uint64_t> roomAt(const std::vector<JobOperation>& layout,
                                    const std::string& startAddress, std::string* next) {
    const auto start = parseHex(startAddress);
    if (!start) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> nearest;
    for (const JobOperation& op : layout) {
        const auto other = parseHex(op.Ope_Start_Address);
        // Strictly greater, so the operation's own entry and others at the same address do not
        // count as a bound.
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
            // Counted before a file can be skipped, so the number stays the operation's place in
            // the list.
            ++number;
            const std::filesystem::path file = util::pathFromUtf8(op.Ope_FileName);
            const std::optional<std::uint64_t> readable = readableSize(file);
            if (!readable) {
                continue; // missing or unreadable: said by the check of missing files
            }
            const std::uint64_t size = *readable;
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
            // A file that fills the room exactly is accepted. Without a higher address there is no
            // bound, and the size is not checked.
            if (room && size > *room) {
                p.kind = FileProblem::Kind::TooLarge;
                p.room = *room;
                p.nextAddress = next;
                out.push_back(std::move(p));
            }
        }
    };
    // Each list is measured against its own processor's layout only, as the two use separate
    // address ranges.
    look("main", job.Operations, layout.Operations);
    look("esp32", job.ESP32_Operations, layout.ESP32_Operations);
    return out;
}

// The option is changed in a copy of the choices. For a firmware-only job this matters: by its own
// addresses 0x8000 would have 753664 bytes up to 0xC0000, but bank.bin at 0x66000 cuts that to
// 385024.
UpdateJob flashLayout(JobChoices choices) {
    choices.option = UpdateOption::FirmwareAndConfiguration;
    return buildUpdateJob(choices);
}

} // namespace update
