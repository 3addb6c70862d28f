#pragma once

#include "CheckCommand.h"

#include <filesystem>

namespace cli {

// The DALI documents' part of `tessaron-cli check CONFIG_DIR`: status 0 when every check
// passes, 1 when a check failed, 2 when a document could not be read.
CheckFinding checkDali(const lang::StringTable& table, const std::filesystem::path& configDir);

} // namespace cli
