#pragma once

#include <filesystem>

namespace cli {

// check CONFIG_DIR: runs the dialogs' OK checks on the configuration's documents as they are
// on disk, then the build's own (what `build` would refuse). Prints the first failure's message
// (English) and returns 1; 0 when all pass; 2 when a document cannot be read (the reason goes to
// standard error).
int checkCommand(const std::filesystem::path& configDir);

} // namespace cli
