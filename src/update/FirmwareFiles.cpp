/*
 * Lists the files of the master folder that an update job names but that cannot be opened.
 * missingMasterFiles() builds the job from the choices and walks both of its operation lists.
 */
#include "update/FirmwareFiles.h"

#include <algorithm>
#include <fstream>

namespace update {

namespace {

bool readableFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code overload, a failed lookup counts as unreadable instead of throwing.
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
            const fs::path file(op.Ope_FileName);
            const std::string name = file.filename().string();
            // Files in other folders are passed over, and a name used by several operations is
            // listed once, in order of first use.
            if (file.parent_path() == master && !readableFile(file) &&
                std::find(missing.begin(), missing.end(), name) == missing.end()) {
                missing.push_back(name);
            }
        }
    }
    return missing;
}

} // namespace update
