/*
 * Turns what is known of one gateway into an update job and holds the checks that can turn the
 * gateway down beforehand. From the parsers nullopt means the word is not known, but from the two
 * refusal functions it means nothing speaks against the gateway. gatewayJob runs none of these
 * checks itself, so its caller has to do so first; missingFirmware comes last, because it reads
 * the finished job. No state is kept between calls.
 */
#include "fleet/GatewayJob.h"

#include "comm/ParGenDocument.h"
#include "util/Convert.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <algorithm>

namespace fleet {

namespace {

// Bank type of the firmware and web files (the configuration images are "2").
constexpr const char* kFirmwareBank = "1";

} // namespace

// Empty text gives nullopt here, not a default as in parseReadBack, so a caller that lets the
// option be left out has to supply one.
std::optional<update::UpdateOption> parseOptionName(std::string_view text) {
    const std::string name = util::toLowerAscii(text);
    if (name == "configuration") {
        return update::UpdateOption::Configuration;
    }
    if (name == "firmware") {
        return update::UpdateOption::Firmware;
    }
    if (name == "all") {
        return update::UpdateOption::FirmwareAndConfiguration;
    }
    return std::nullopt;
}

std::optional<bool> parseReadBack(std::string_view text, bool defaultValue) {
    const std::string value = util::toLowerAscii(text);
    if (value.empty()) {
        return defaultValue;
    }
    for (const char* yes : {"1", "yes", "true", "on"}) {
        if (value == yes) {
            return true;
        }
    }
    for (const char* no : {"0", "no", "false", "off"}) {
        if (value == no) {
            return false;
        }
    }
    return std::nullopt;
}

util::Expected<update::AddressFields> parGenAddress(const std::filesystem::path& configDir) {
    const comm::ParGenEntries entries = comm::readParGenEntries(configDir / identity::kParGenFile);
    if (entries.error) {
        return util::Failure{util::utf8Of(entries.error->path) + ": " + entries.error->reason};
    }
    const comm::ParGenValues values = comm::dialogValues(entries);
    const std::string joined = update::joinDeviceAddress(
        {values.MTCPs_IP1, values.MTCPs_IP2, values.MTCPs_IP3, values.MTCPs_IP4});
    // The four values are joined and split again so that they pass the same test as a typed
    // address; a field of 300 ends in the failure below.
    auto fields = update::splitDeviceAddress(joined);
    if (!fields) {
        return util::Failure{"the address in ParGen.xml, \"" + util::printable(joined) +
                             "\", is not four numbers from 0 to 255"};
    }
    return *fields;
}

std::optional<util::Failure> deviceAddressRefusal(const platform::Ipv4Address& device) {
    const std::string text = platform::formatIpv4(device);
    if (device == platform::Ipv4Address{0, 0, 0, 0}) {
        return util::Failure{"the address " + text + " names no device"};
    }
    if (device == platform::Ipv4Address{255, 255, 255, 255}) {
        return util::Failure{"the address " + text + " is the broadcast address, not one device's"};
    }
    // The first four bits of a multicast address are 1110, so 224 to 239 all mask to 224 (239 &
    // 0xF0 = 224). 255 masks to 240, which is why the broadcast address needs its own test above.
    if ((device[0] & 0xF0) == 224) {
        return util::Failure{"the address " + text + " is a multicast address, not one device's"};
    }
    return std::nullopt;
}

std::optional<util::Failure> configurationFolderRefusal(const std::filesystem::path& configDir) {
    std::error_code ec;
    // With the error code nothing is thrown, and a folder whose status cannot be read also counts
    // as not a folder here.
    if (!std::filesystem::is_directory(configDir, ec)) {
        return std::nullopt;
    }
    for (const char* name :
         {identity::kParGenFile, identity::kDaliAccessFile, identity::kDali2AccessFile}) {
        // symlink_status does not follow links, so a link by one of these names counts as present
        // even when its target is gone.
        if (std::filesystem::exists(std::filesystem::symlink_status(configDir / name, ec))) {
            return std::nullopt;
        }
    }
    return util::Failure{util::utf8Of(configDir) +
                         " is not a configuration folder: it holds none of ParGen.xml, "
                         "DALI_Access.xml and DALI2_Access.xml"};
}

update::UpdateJob gatewayJob(const Gateway& gateway, const Workspace& workspace) {
    update::JobChoices choices;
    choices.option = gateway.option;
    choices.readBack = gateway.readBack;
    choices.deviceAddress = gateway.address;
    choices.masterDir = workspace.masterDir;
    choices.projectDir = gateway.configDir;
    update::UpdateJob job = update::buildUpdateJob(choices);
    if (workspace.port) {
        const std::string port = std::to_string(*workspace.port);
        // Both ports in both lists are replaced together; one left out would keep the job's own
        // port, and part of a dry run would not go to the chosen server.
        for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
            for (update::JobOperation& op : *list) {
                op.Ope_Port = port;
                op.Ope_Port_Sec = port;
            }
        }
    }
    return job;
}

std::vector<std::filesystem::path> missingFirmware(const update::UpdateJob& job) {
    std::vector<std::filesystem::path> out;
    for (const auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (const update::JobOperation& op : *list) {
            std::error_code ec;
            const std::filesystem::path file = util::pathFromUtf8(op.Ope_FileName);
            // Only firmware and web files are looked for, not the configuration images. A file
            // named by several operations is listed once, at its first place, and one whose status
            // cannot be read counts as missing.
            if (op.Ope_Bank_Type == kFirmwareBank && !std::filesystem::is_regular_file(file, ec) &&
                std::find(out.begin(), out.end(), file) == out.end()) {
                out.push_back(file);
            }
        }
    }
    return out;
}

} // namespace fleet
