#pragma once

#include <filesystem>
#include <string>

namespace lang {
class StringTable;
}

namespace cli {

// What one of the checks found: status 0 (passed), 1 (a check failed: the message is for
// standard output) or 2 (a document cannot be read: the message is for standard error).
struct CheckFinding {
    int status = 0;
    std::string message;
};

// The checks of `check`, in its order, up to the first that does not pass.
CheckFinding checkConfiguration(const lang::StringTable& table,
                                const std::filesystem::path& configDir);

// check CONFIG_DIR: runs the dialogs' OK checks on the configuration's documents as they are
// on disk, then the build's own (what `build` would refuse). Prints the first failure's message
// (English) and returns 1; 0 when all pass; 2 when a document cannot be read (the reason goes to
// standard error).
int checkCommand(const std::filesystem::path& configDir);

} // namespace cli
