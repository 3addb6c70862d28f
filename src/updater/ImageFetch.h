#pragma once

#include "image/ImageDiff.h"
#include "tftp/TftpClient.h"
#include "util/Failure.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reading the three configuration images back from a gateway, under the names the updater
// writes them to.
namespace updater {

// "main/0x66000", "esp32/0x09000", "esp32/0x310000".
std::string remoteImageName(image::ImageKind kind);

// One read request: the one place that talks to the TFTP client.
tftp::Result readRemoteFile(const tftp::Settings& settings, const std::string& host,
                            std::uint16_t port, const std::string& remoteName, tftp::Bytes& out,
                            std::uint64_t maxBytes);

using RemoteReader = std::function<tftp::Result(const std::string& host, std::uint16_t port,
                                                const std::string& remoteName, tftp::Bytes& out,
                                                std::uint64_t maxBytes)>;

struct FetchResult {
    image::ImageSet images; // all three when there is no `failure`
    std::optional<util::Failure> failure;
};

// Reads the three images from `host`, each on the first of `ports` that answers (a port that
// does not answer is not asked again), holding the device's lock throughout: when another
// program holds it, nothing is asked and `failure` names the holder. An image must have exactly its
// size: a longer one is read only up to one byte past it.
FetchResult fetchImages(const std::string& host, const std::vector<std::uint16_t>& ports,
                        const RemoteReader& read);

// Writes the three images into `binDir` as one set, as the build writes its bin folder.
std::optional<util::Failure> writeImageSet(const image::ImageSet& images,
                                           const std::filesystem::path& binDir);

// What refuses `binDir` as the target: its parent folder missing, or an entry that is not a
// real folder in its place.
std::optional<util::Failure> imageFolderRefusal(const std::filesystem::path& binDir);

} // namespace updater
