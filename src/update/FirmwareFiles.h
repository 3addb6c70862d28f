#pragma once

#include "update/UpdateJob.h"

#include <string>
#include <vector>

namespace update {

// The files of MASTER (firmware and web files) that the job for `choices` would write and that
// are not there as readable regular files: their names, each once, in the job's order. Empty
// for the "Configuration" option, which needs none of them, and when every file is in place.
std::vector<std::string> missingMasterFiles(const JobChoices& choices);

} // namespace update
