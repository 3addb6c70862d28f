#pragma once

#include <filesystem>

namespace lang {
class StringTable;
}

namespace cli {

// The DALI documents' part of `tessaron-cli check CONFIG_DIR`, with the exit code of the
// command: 0 when every check passes, 1 when a check failed (its message on standard output),
// 2 when a document could not be read (its message on standard error).
int checkDali(const lang::StringTable& table, const std::filesystem::path& configDir);

} // namespace cli
