#pragma once

// The updater's command line and its headless form, without the window: the Windows build,
// which has no Qt yet, is made of these alone.

#include "platform/OwnerLock.h"
#include "updater/UpdateRun.h"
#include "util/Failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace updater {

struct UpdaterArguments {
    std::filesystem::path jobFile; // empty: Ethernet_Update.xml beside the program
    ListChoice lists = ListChoice::Both;
    bool headless = false;
};

// Takes the lock that keeps a configurator from writing the job again while this updater runs:
// held from before the job is read until the program ends. A configurator holds it
// exclusively only while it writes the job, so a held lock is waited for a little; what still
// holds it then is named in the failure returned.
util::Expected<platform::OwnerLock> lockJob(const std::filesystem::path& jobFile);

// Reads the arguments; an exit status when the program ends here (usage, help).
std::optional<int> parseArguments(int argc, char* argv[], UpdaterArguments& arguments);

// The job file named, or the one beside the program.
std::filesystem::path jobFileOf(const UpdaterArguments& arguments, const char* argv0);

// Runs the plan without a window: progress and log on standard error, one result line per
// operation on standard output; an interrupt or a request to terminate stops the transfer and
// tells the device.
int runHeadless(const std::vector<PlannedOperation>& plan);

// The job of the arguments, its run lock taken and the job read and planned: `status` 0 when
// it can run; else kExitInUse or kExitUnusable, with the reason in `reason` (already said on
// standard error, "Ethernet_Update: nothing sent: ..."). The lock is held while this lives.
struct PreparedJob {
    util::Expected<platform::OwnerLock> lock = util::Failure{};
    update::UpdateJob job;
    std::vector<PlannedOperation> plan;
    int status = 0;
    std::string reason;
};
PreparedJob prepareJob(const UpdaterArguments& arguments, const char* argv0);

// The whole headless program: the job prepared, then runHeadless.
int headlessMain(const UpdaterArguments& arguments, const char* argv0);

} // namespace updater
