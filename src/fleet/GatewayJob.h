#pragma once

// One gateway's update as the update dialog would ask for it: its configuration folder, the
// address typed into the four fields, the option and the read-back box; and the update job
// built from it exactly as the dialog writes it.

#include "platform/Ipv4Address.h"
#include "update/DeviceAddress.h"
#include "update/UpdateJob.h"
#include "util/Failure.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

// "configuration", "firmware" or "all" (firmware and configuration); nullopt otherwise.
std::optional<update::UpdateOption> parseOptionName(std::string_view text);

// A read-back choice: empty for the default (on), "1"/"0", "yes"/"no", "true"/"false",
// "on"/"off" in any case; nullopt otherwise.
std::optional<bool> parseReadBack(std::string_view text, bool defaultValue = true);

struct Gateway {
    std::filesystem::path configDir;
    std::string address; // the four fields joined with ".", as the dialog joins them
    update::UpdateOption option = update::UpdateOption::Configuration;
    bool readBack = true;
};

// Where the job's files and device lie beyond the configuration itself.
struct Workspace {
    std::filesystem::path masterDir; // the firmware and web files
    // The device's TFTP port in place of the job's first and second ports (a dry run against a
    // server of one's own); nullopt keeps the job's.
    std::optional<std::uint16_t> port;
};

// The address in the configuration's ParGen.xml as the Set Communication dialog shows it
// (defaults for what is missing), split as the update dialog splits it; why not when the
// document cannot be read or its address is not four numbers from 0 to 255.
util::Expected<update::AddressFields> parGenAddress(const std::filesystem::path& configDir);

// Why `device` cannot be one gateway's address: 0.0.0.0 (no host), 255.255.255.255 (every host
// of the network) and 224.0.0.0 to 239.255.255.255 (multicast groups) would send the update
// to no device or to many at once. nullopt for any other address.
std::optional<util::Failure> deviceAddressRefusal(const platform::Ipv4Address& device);

// Why an existing folder is not a configuration: it holds none of ParGen.xml, DALI_Access.xml
// and DALI2_Access.xml (most likely the wrong folder; its bin folder would be written into
// it). nullopt when it holds one of them, or when it is not a folder (said elsewhere).
std::optional<util::Failure> configurationFolderRefusal(const std::filesystem::path& configDir);

// The update job the dialog writes for this gateway.
update::UpdateJob gatewayJob(const Gateway& gateway, const Workspace& workspace);

// The firmware and web files the job names that are not regular files.
std::vector<std::filesystem::path> missingFirmware(const update::UpdateJob& job);

} // namespace fleet
