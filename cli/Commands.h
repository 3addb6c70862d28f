#pragma once

#include <string>
#include <vector>

namespace cli {

// tessaron-cli build CONFIG_DIR: the images of "Update Device UDP", written into CONFIG_DIR/bin.
int buildCommand(const std::string& configDir);

// tessaron-cli decode FILE: what a bank file holds, in words.
int decodeCommand(const std::string& file);

// tessaron-cli lang-check FILE: the table the program shows with a language file, and what a
// translator should fix in it.
int langCheckCommand(const std::string& file);

// tessaron-cli update CONFIG_DIR [ADDRESS] [--option ...] [--no-read-back]: one gateway.
int updateCommand(const std::vector<std::string>& args);

// tessaron-cli fleet FLEET.csv [--parallel N] [--report FILE.csv]: many gateways.
int fleetCommand(const std::vector<std::string>& args);

// tessaron-cli export [--language NAME] [--separator ;|,] CONFIG_DIR OUT_DIR: the DALI tables
// as devices.csv, rules.csv and functions.csv.
int exportCommand(const std::vector<std::string>& args);

// tessaron-cli import CONFIG_DIR FILE.csv...: those files back into the DALI documents.
int importCommand(const std::vector<std::string>& args);

} // namespace cli
