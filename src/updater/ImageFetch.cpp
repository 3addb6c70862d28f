#include "updater/ImageFetch.h"

#include "util/Convert.h"

#include "image/ImageBuilder.h"
#include "platform/FolderSet.h"
#include "updater/UpdateRun.h"
#include "util/Utf8Path.h"

namespace updater {

namespace fs = std::filesystem;

namespace {

// The folder and its name as replaceFolderFiles takes them: "a/b/" is b in a.
std::pair<fs::path, std::string> parentAndName(const fs::path& binDir) {
    fs::path p = fs::absolute(binDir).lexically_normal();
    if (p.filename().empty()) {
        p = p.parent_path();
    }
    return {p.parent_path(), util::utf8Of(p.filename())};
}

std::string portsText(const std::vector<std::uint16_t>& ports) {
    std::string s;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // No separator before the first, " or " before the last, a comma otherwise: 69, 70 and 71
        // give "69, 70 or 71", and a single port stands alone.
        s += i == 0 ? "" : i + 1 == ports.size() ? " or " : ", ";
        s += std::to_string(ports[i]);
    }
    return s;
}

} // namespace

std::string remoteImageName(image::ImageKind kind) {
    // The lists and start addresses of the update job's configuration operations.
    switch (kind) {
    case image::ImageKind::Bank:
        return remoteName("main", "0x66000");
    case image::ImageKind::Esp32First:
        return remoteName("esp32", "0x09000");
    case image::ImageKind::Esp32Second:
        break;
    }
    return remoteName("esp32", "0x310000");
}

tftp::Result readRemoteFile(const tftp::Settings& settings, const std::string& host,
                            std::uint16_t port, const std::string& remoteName, tftp::Bytes& out,
                            std::uint64_t maxBytes) {
    tftp::Client client(settings);
    return client.read(host, port, remoteName, out, maxBytes);
}

FetchResult fetchImages(const std::string& host, const std::vector<std::uint16_t>& ports,
                        const RemoteReader& read) {
    FetchResult result;
    // One program per device, from the first request to the last: keyed, as an update's, by
    // the address and the port asked first.
    const DeviceLocks locks =
        lockDevices({PlanDevice{host, ports.empty() ? std::uint16_t{0} : ports.front()}});
    if (locks.refusal) {
        result.failure = *locks.refusal;
        return result;
    }
    std::vector<std::uint16_t> left = ports;
    for (image::ImageKind kind : image::kImageKinds) {
        const std::string name = remoteImageName(kind);
        const std::size_t size = image::imageSizeOf(kind);
        tftp::Bytes data;
        tftp::Result r;
        r.outcome = tftp::Outcome::NoAnswer;
        while (!left.empty()) {
            data.clear();
            r = read(host, left.front(), name, data, size + 1);
            if (r.outcome != tftp::Outcome::NoAnswer) {
                break;
            }
            left.erase(left.begin()); // silent: the next port, for this image and the others
        }
        const std::string what = name + " (" + image::fileNameOf(kind) + ")";
        if (r.tooLarge || (r.ok() && data.size() != size)) {
            result.failure =
                util::Failure{what + ": the device sent " +
                              (r.tooLarge ? "more than " + std::to_string(size) + " bytes"
                                          : std::to_string(data.size()) + " bytes") +
                              ", where the image has " + std::to_string(size) + "."};
            return result;
        }
        if (!r.ok()) {
            result.failure = util::Failure{
                r.outcome == tftp::Outcome::NoAnswer
                    ? what + ": no answer from " + host + " on port " + portsText(ports) + "."
                : r.outcome == tftp::Outcome::ServerError
                    ? what + ": refused by the device: " + util::printable(r.message)
                    : what + ": " + tftp::outcomeText(r.outcome) +
                          (r.message.empty() ? "" : ": " + util::printable(r.message))};
            return result;
        }
        result.images.of(kind) = image::ImageBuffer(data.begin(), data.end());
    }
    return result;
}

std::optional<util::Failure> imageFolderRefusal(const fs::path& binDir) {
    const auto [parent, name] = parentAndName(binDir);
    std::error_code ec;
    if (!fs::is_directory(parent, ec)) {
        return util::Failure{util::utf8Of(parent) + ": no such folder."};
    }
    if (const auto e = platform::folderEntryRefusal(parent, name)) {
        return util::Failure{util::utf8Of(binDir) + ": not a folder" +
                             (e->reason.empty() ? "" : ": " + e->reason)};
    }
    return std::nullopt;
}

std::optional<util::Failure> writeImageSet(const image::ImageSet& images, const fs::path& binDir) {
    const auto [parent, name] = parentAndName(binDir);
    std::vector<platform::NamedFile> files;
    for (image::ImageKind kind : image::kImageKinds) {
        const image::ImageBuffer& b = *images.of(kind);
        files.push_back(
            {image::fileNameOf(kind), {reinterpret_cast<const char*>(b.data()), b.size()}});
    }
    if (const auto e = platform::replaceFolderFiles(parent, name, files)) {
        return util::Failure{util::utf8Of(e->path) + ": not written: " + e->reason};
    }
    return std::nullopt;
}

} // namespace updater
