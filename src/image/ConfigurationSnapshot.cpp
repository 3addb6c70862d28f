#include "image/ConfigurationSnapshot.h"

#include "util/Sha256.h"

#include "platform/DocumentSet.h"
#include "util/Identity.h"

namespace image {

std::string ConfigurationSnapshot::digest() const {
    std::string all;
    for (const util::HeldDocuments::Held& h : m_documents.all()) {
        const std::u8string name = h.path.filename().u8string();
        all += std::to_string(name.size()) + ':' + std::string(name.begin(), name.end());
        if (h.bytes) {
            all += '+' + std::to_string(h.bytes->size()) + ':' + *h.bytes;
        } else {
            all += h.error ? "!" : "-";
        }
    }
    return util::sha256Hex(all);
}

ImageError SnapshotRead::imageError() const {
    if (error) {
        return ImageError::of(*error);
    }
    ImageError e = ImageError::of(ImageError::Kind::InUse, folder);
    e.lock = refusal;
    return e;
}

std::string SnapshotRead::message(const lang::StringTable& table) const {
    return refusal || error ? imageError().message(table) : std::string();
}

SnapshotRead readConfiguration(const std::filesystem::path& folder) {
    SnapshotRead out;
    out.folder = folder;
    // A leftover is settled under the exclusive lock, then the set is read under the shared one;
    // a second leftover in between (another writer stopped in that moment) is settled again.
    for (int attempt = 0;; ++attempt) {
        platform::LockAttempt shared =
            platform::lockConfiguration(folder, platform::LockMode::Shared);
        if (shared.refusal) {
            out.refusal = std::move(shared.refusal);
            return out;
        }
        if (!platform::documentSetLeftover(folder)) {
            util::HeldDocuments documents;
            for (const char* name :
                 {identity::kParGenFile, identity::kDaliAccessFile, identity::kDali2AccessFile}) {
                documents.hold(folder / name);
            }
            out.snapshot =
                std::make_shared<const ConfigurationSnapshot>(folder, std::move(documents));
            return out;
        }
        shared.lock.release();
        if (attempt == 2) {
            out.error = util::FileError{folder, "Its documents are being replaced again and again"};
            return out;
        }
        platform::ConfigurationWrite settling = platform::lockConfigurationForWriting(folder);
        if (!settling.ready()) {
            out.refusal = std::move(settling.refusal);
            out.error = std::move(settling.error);
            return out;
        }
    }
}

} // namespace image
