#pragma once

#include "update/UpdateJob.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace update {

// The files of MASTER (firmware and web files) that the job for `choices` would write and that
// are not there as readable regular files: their names, each once, in the job's order. Empty
// for the "Configuration" option, which needs none of them, and when every file is in place.
std::vector<std::string> missingMasterFiles(const JobChoices& choices);

// A file of a job that must not be written into the device: an empty one (a firmware that was
// not copied whole looks like that), or one larger than the room its start address leaves
// before the next start address of the same processor, which it would overwrite.
struct FileProblem {
    enum class Kind { Empty, TooLarge };
    Kind kind = Kind::Empty;
    std::string list; // "main" or "esp32"
    int number = 0;   // 1-based within its list
    std::filesystem::path file;
    std::uint64_t size = 0;
    std::string startAddress; // "0x8000"
    std::string nextAddress;  // TooLarge: the next start address, "0x66000"
    std::uint64_t room = 0;   // TooLarge: the bytes from the start address to the next

    // One English line naming the operation, the file and its size; printable.
    std::string message() const;
};

// The room an operation at `startAddress` of a list has: the bytes up to the next higher start
// address among `layout`'s operations of that list; nothing when none lies above it (or the
// address is not hexadecimal).
std::optional<std::uint64_t> roomAt(const std::vector<JobOperation>& layout,
                                    const std::string& startAddress, std::string* next = nullptr);

// The operations of `job` whose files must not be written, in the job's order, each bounded
// by the start addresses of `layout` (the job itself, or the whole flash map of the job's
// choices, where a firmware that would run into a configuration not written this time is
// refused too). A file that is missing or cannot be looked at is another check's concern.
std::vector<FileProblem> fileProblems(const UpdateJob& job, const UpdateJob& layout);

// The whole flash map of a job for `choices`: every operation of every option, so that each
// file is bounded by the next address in use on the device, whichever option writes it.
UpdateJob flashLayout(JobChoices choices);

} // namespace update
