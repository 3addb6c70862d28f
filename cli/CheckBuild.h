#pragma once

#include "CheckCommand.h"

#include <filesystem>

namespace cli {

// The build's part of `tessaron-cli check`: compiles the images as `build` would, writing
// nothing, so that check refuses what build refuses. Status 0 when the build would succeed,
// 1 when it refuses the documents, 2 when a document cannot be read.
CheckFinding checkBuild(const lang::StringTable& table, const std::filesystem::path& configDir);

} // namespace cli
