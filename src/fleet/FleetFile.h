#pragma once

// The fleet file: one gateway per line, as a spreadsheet saves it.
//
//   configuration;address;option;read_back
//   Floor1;192.168.2.11;configuration;1
//   # the roof panel keeps its address from its own ParGen.xml
//   Roof;;all;
//
// UTF-8 with or without a byte-order mark; the separator is "," or ";", whichever the header
// line uses; fields may be quoted ("a;b", "say ""hi"""); blanks around a field are dropped.
// The header names the columns in any order and case: `configuration` (required), `address`,
// `option`, `read_back`. Blank lines and lines starting with "#" are skipped. At most
// kMaxGatewayLines lines besides those and the header, each at most kMaxLineBytes long.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

// The most gateway lines a fleet file may hold, and the longest line (a path of the system's
// longest): a file beyond them is refused before anything is checked, so that what a fleet
// holds in memory stays bounded by them.
inline constexpr std::size_t kMaxGatewayLines = 10000;
inline constexpr std::size_t kMaxLineBytes = 4096;

struct FleetLine {
    int lineNumber = 0;              // in the file, from 1
    std::string configuration;       // as written
    std::filesystem::path configDir; // a relative one taken from the fleet file's folder
    std::string address;             // empty: the one in the configuration's ParGen.xml
    std::string option;              // empty: configuration
    std::string readBack;            // empty: on
};

struct FleetProblem {
    int lineNumber = 0; // 0: the file as a whole
    std::string text;
};

struct FleetFile {
    char separator = ',';
    std::vector<FleetLine> lines;
    std::vector<FleetProblem> problems; // in the order of the file
};

// Parses the file's bytes; `folder` is the fleet file's folder.
FleetFile parseFleet(std::string_view bytes, const std::filesystem::path& folder);

// Reads and parses the fleet file (a regular file of bounded size). A file that cannot be read
// is one problem at line 0.
FleetFile readFleetFile(const std::filesystem::path& file);

// "line 3: the text" (or just the text for the whole file).
std::string problemText(const FleetProblem& problem);

} // namespace fleet
