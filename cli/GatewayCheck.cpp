#include "GatewayCheck.h"
#include "util/Convert.h"

#include "CheckCommand.h"

#include "fleet/GatewayTransfer.h"
#include "image/ImageBuilder.h"
#include "lang/StringTable.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "update/DeviceAddress.h"
#include "update/FirmwareFiles.h"
#include "util/Utf8Path.h"

#include <atomic>

namespace cli {

namespace {

std::atomic<bool> g_stop{false};

} // namespace

CheckedGateway checkGateway(const lang::StringTable& table, const GatewayRequest& request,
                            const fleet::Workspace& workspace,
                            std::shared_ptr<const image::ConfigurationSnapshot> snapshot) {
    CheckedGateway out;
    out.gateway.configDir = request.configDir;
    if (auto refused = fleet::configurationFolderRefusal(request.configDir)) {
        out.problems.push_back(util::printable(refused->reason, 400));
        return out;
    }
    if (!snapshot) {
        const image::SnapshotRead read = image::readConfiguration(request.configDir);
        if (!read.snapshot) {
            out.problems.push_back(read.message(table));
            return out;
        }
        snapshot = read.snapshot;
    }
    out.snapshot = snapshot;
    // The checks, the address and the job all read the one set held.
    const util::HeldDocumentsScope held(snapshot->documents());
    const CheckFinding found = checkConfiguration(table, request.configDir);
    if (found.status != 0) {
        out.problems.push_back(found.message);
    }
    std::optional<update::AddressFields> fields;
    if (request.address.empty()) {
        if (auto fromParGen = fleet::parGenAddress(request.configDir)) {
            fields = *fromParGen;
        } else if (found.status != 2) {
            // A ParGen.xml that cannot be read is reported by the check above already.
            out.problems.push_back(fromParGen.failure().reason);
        }
    } else {
        fields = update::splitDeviceAddress(request.address);
        if (!fields) {
            out.problems.push_back("the address \"" + util::printable(request.address, 80) +
                                   "\" is not four numbers from 0 to 255");
        }
    }
    if (fields) {
        out.gateway.address = update::joinDeviceAddress(*fields);
        if (const auto device = platform::parseIpv4(out.gateway.address)) {
            out.device = *device;
            if (auto refused = fleet::deviceAddressRefusal(*device)) {
                out.problems.push_back(std::move(refused->reason));
            }
        }
    }
    const auto option = request.option.empty() ? update::UpdateOption::Configuration
                                               : fleet::parseOptionName(request.option);
    if (option) {
        out.gateway.option = *option;
    } else {
        out.problems.push_back("the option \"" + util::printable(request.option, 80) +
                               "\" is not configuration, firmware or all");
    }
    const auto readBack = fleet::parseReadBack(request.readBack);
    if (readBack) {
        out.gateway.readBack = *readBack;
    } else {
        out.problems.push_back("the read-back choice \"" + util::printable(request.readBack, 80) +
                               "\" is not 1 or 0 (yes or no)");
    }
    out.job = fleet::gatewayJob(out.gateway, workspace);
    const auto missing = fleet::missingFirmware(out.job);
    if (!missing.empty()) {
        std::string names;
        for (const auto& file : missing) {
            names += (names.empty() ? "" : ", ") + util::utf8Of(file.filename());
        }
        out.problems.push_back("the firmware files " + names + " are not in MASTER (" +
                               util::utf8Of(workspace.masterDir) +
                               "); the option configuration needs none");
    }
    // Bounded by the whole flash map, whichever option: a firmware must not run into the
    // configuration even when this update does not write it.
    fleet::Gateway whole = out.gateway;
    whole.option = update::UpdateOption::FirmwareAndConfiguration;
    for (const update::FileProblem& problem :
         update::fileProblems(out.job, fleet::gatewayJob(whole, workspace))) {
        out.problems.push_back(problem.message());
    }
    return out;
}

std::optional<util::Failure> writeImages(const lang::StringTable& table,
                                         const std::filesystem::path& configDir,
                                         const image::ConfigurationSnapshot* snapshot) {
    std::optional<util::HeldDocumentsScope> held;
    if (snapshot != nullptr) {
        held.emplace(snapshot->documents());
    }
    if (const auto error = image::buildAndWriteImages(image::sourcesIn(configDir), configDir)) {
        return util::Failure{error->message(table)};
    }
    return std::nullopt;
}

std::filesystem::path defaultMasterDir() {
    std::filesystem::path folder = platform::executableFolder();
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::current_path(ec);
    }
    return folder / "MASTER";
}

bool sharedOption(const std::vector<std::string>& args, std::size_t& at,
                  fleet::Workspace& workspace, std::string& problem) {
    const std::string& name = args[at];
    if (name != "--port" && name != "--master") {
        return false;
    }
    if (at + 1 >= args.size()) {
        problem = name + " needs a value";
        return true;
    }
    const std::string& value = args[++at];
    if (name == "--master") {
        workspace.masterDir = util::pathFromUtf8(value);
    } else if (const auto port = update::parsePort(value)) {
        workspace.port = *port;
    } else {
        problem = "--port takes a port from 1 to 65535, not \"" + util::printable(value, 80) + "\"";
    }
    return true;
}

const std::atomic<bool>* stopOnSignals() {
    platform::stopOnTermination(&g_stop);
    return &g_stop;
}

} // namespace cli
