#pragma once

#include "app/AppState.h"

#include <string>

namespace app {

// Reads Tessaron.xml into the state: each group on its own, defaults for what is missing.
// A file that is missing or cannot be parsed gives all defaults.
void readSettings(AppState& state, const std::filesystem::path& file);

// The settings document as written (exact element names and nesting).
std::string settingsDocument(const AppState& state);

// Save_Setting: writes Exe_Dir/Tessaron.xml atomically. False with the reason on failure.
bool Save_Setting(const AppState& state, std::string& error);

} // namespace app
