#pragma once

// What `update` and every line of `fleet` check before anything is sent: the configuration
// passes `check` and builds, the address is four numbers from 0 to 255 (or ParGen.xml's), the
// option and the read-back choice are known, and the firmware files a firmware option needs
// are in MASTER.

#include "fleet/GatewayJob.h"
#include "image/ConfigurationSnapshot.h"
#include "platform/Ipv4Address.h"
#include "update/UpdateJob.h"
#include "util/Failure.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class StringTable;
}

namespace cli {

struct GatewayRequest {
    std::filesystem::path configDir;
    std::string address;  // empty: the address in the configuration's ParGen.xml
    std::string option;   // empty: configuration
    std::string readBack; // empty: on
};

struct CheckedGateway {
    std::vector<std::string> problems; // empty when the gateway can be updated
    fleet::Gateway gateway;
    update::UpdateJob job;
    platform::Ipv4Address device{};
    // The set the checks, the address and the job were taken from; the images are built from
    // it too. Null when the folder's lock was refused (a problem says so).
    std::shared_ptr<const image::ConfigurationSnapshot> snapshot;
};

// `snapshot`: the configuration's set read already (the fleet reads each folder once); null:
// read here.
CheckedGateway checkGateway(const lang::StringTable& table, const GatewayRequest& request,
                            const fleet::Workspace& workspace,
                            std::shared_ptr<const image::ConfigurationSnapshot> snapshot = nullptr);

// Writes the configuration's images into its bin folder as "Update Device UDP" does, from the
// set `snapshot` holds (null: the documents as they are now); the message when it cannot.
std::optional<util::Failure> writeImages(const lang::StringTable& table,
                                         const std::filesystem::path& configDir,
                                         const image::ConfigurationSnapshot* snapshot = nullptr);

// MASTER beside this program.
std::filesystem::path defaultMasterDir();

// The options the two commands share: --port N, --master DIR. True when `args[at]` was one
// (then `at` is moved past its value); `problem` is set when its value is wrong or missing.
bool sharedOption(const std::vector<std::string>& args, std::size_t& at,
                  fleet::Workspace& workspace, std::string& problem);

// Stops what runs when SIGINT or SIGTERM arrives: the flag is set, nothing else is done.
const std::atomic<bool>* stopOnSignals();

} // namespace cli
