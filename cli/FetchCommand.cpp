/*
 * Reads the configuration images from a gateway over TFTP and writes them into a folder. The
 * arguments, the address and the folder are checked before the device is contacted, and the files
 * are written only after the whole fetch has succeeded. A failure of the device gives 1; one on
 * this side gives 2.
 */
#include "GatewayImageCommands.h"
#include "Output.h"

#include "fleet/GatewayJob.h"
#include "platform/Ipv4Address.h"
#include "update/UpdateJob.h"
#include "updater/ImageFetch.h"
#include "updater/UpdateRun.h"
#include "util/Utf8Path.h"

namespace cli {

int fetchCommand(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<std::uint16_t> port;
    bool usage = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port") {
            // A "--port" that ends the line has no value and counts as a bad port.
            port = i + 1 < args.size() ? update::parsePort(args[i + 1]) : std::nullopt;
            // Once set, usage stays set: a good port later on the line does not excuse an earlier
            // bad one.
            usage = usage || !port;
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    const auto address = positional.size() == 2 ? platform::parseIpv4(positional[0]) : std::nullopt;
    if (usage || !address) {
        cli::err() << "Usage: tessaron-cli fetch ADDRESS BIN_DIR [--port N] (ADDRESS an IPv4 "
                      "address, N a port from 1 to 65535)\n";
        return 2;
    }
    if (const auto refused = fleet::deviceAddressRefusal(*address)) {
        cli::err() << "Nothing fetched: " << refused->reason << '\n';
        return 2;
    }
    const std::filesystem::path binDir = util::pathFromUtf8(positional[1]);
    // Asked before the transfer, so an unusable folder is reported without waiting for the device.
    if (const auto refused = updater::imageFolderRefusal(binDir)) {
        cli::err() << refused->reason << '\n';
        return 2;
    }
    // The update job's ports: the boot port, then the second one.
    const update::UpdateJob job;
    std::vector<std::uint16_t> ports;
    if (port) {
        // A port given by the user replaces both defaults and is the only one tried.
        ports.push_back(*port);
    } else {
        ports = {update::parsePort(job.Boot_Port).value(),
                 update::parsePort(job.Boot_Port_Sec).value()};
    }
    const tftp::Settings settings = updater::defaultTransferSettings();
    // fetchImages does its reading through this function, which adds the transfer settings. It
    // holds them by reference, which is enough because the call returns before settings goes away.
    const updater::FetchResult fetched = updater::fetchImages(
        platform::formatIpv4(*address), ports,
        [&settings](const std::string& host, std::uint16_t p, const std::string& name,
                    tftp::Bytes& out, std::uint64_t maxBytes) {
            return updater::readRemoteFile(settings, host, p, name, out, maxBytes);
        });
    if (fetched.failure) {
        cli::err() << fetched.failure->reason << '\n';
        return 1;
    }
    if (const auto error = updater::writeImageSet(fetched.images, binDir)) {
        cli::err() << error->reason << '\n';
        return 2;
    }
    return 0;
}

} // namespace cli
