#pragma once

#include <string>
#include <vector>

// The commands for what a gateway holds: read its images back, compare two sets of images,
// recover a configuration from them. `args` are the command's own arguments.
namespace cli {

// fetch ADDRESS BIN_DIR [--port N]: 0 read and written, 1 the device refused, failed, did not
// answer or sent a wrong size, 2 usage or BIN_DIR unusable.
int fetchCommand(const std::vector<std::string>& args);

// recover BIN_DIR CONFIG_DIR [--force]: 0 recovered, 1 refused, 2 unreadable input or
// unusable CONFIG_DIR.
int recoverCommand(const std::vector<std::string>& args);

// diff A B: 0 the same, 1 different, 2 unreadable or not comparable.
int diffCommand(const std::vector<std::string>& args);

} // namespace cli
