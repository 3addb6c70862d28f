#pragma once

// The updater's command line and its headless form, without the window: the Windows build,
// which has no Qt yet, is made of these alone.

#include "updater/UpdateRun.h"

#include <filesystem>
#include <optional>

namespace updater {

struct UpdaterArguments {
    std::filesystem::path jobFile; // empty: Ethernet_Update.xml beside the program
    ListChoice lists = ListChoice::Both;
    bool headless = false;
};

// Reads the arguments; an exit status when the program ends here (usage, help).
std::optional<int> parseArguments(int argc, char* argv[], UpdaterArguments& arguments);

// The job file named, or the one beside the program.
std::filesystem::path jobFileOf(const UpdaterArguments& arguments, const char* argv0);

// Runs the plan without a window: progress and log on standard error, one result line per
// operation on standard output; an interrupt or a request to terminate stops the transfer and
// tells the device.
int runHeadless(const std::vector<PlannedOperation>& plan);

// The whole headless program: the job read and planned, then runHeadless.
int headlessMain(const UpdaterArguments& arguments, const char* argv0);

} // namespace updater
