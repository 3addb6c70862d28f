#pragma once

#include "app/AppState.h"

#include "util/FileError.h"

#include <optional>
#include <string>

namespace app {

// Reads Tessaron.xml into the state: each group on its own, defaults for what is missing.
// A file that is missing, cannot be read or is not well-formed gives all defaults; the last two
// return the error.
std::optional<util::FileError> readSettings(AppState& state, const std::filesystem::path& file);

// The settings document as written (exact element names and nesting).
std::string settingsDocument(const AppState& state);

// Save_Setting: writes Exe_Dir/Tessaron.xml atomically. On failure returns why.
[[nodiscard]] std::optional<util::FileError> Save_Setting(const AppState& state);

} // namespace app
