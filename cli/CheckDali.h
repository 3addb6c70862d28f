#pragma once

#include <filesystem>

// The DALI documents' part of `tessaron-cli check CONFIG_DIR`: -1 when every check passes,
// otherwise the exit code (1: a check failed, its message on standard output; 2: a document
// could not be read, its message on standard error).
int checkDali(const std::filesystem::path& configDir);
