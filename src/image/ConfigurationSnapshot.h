#pragma once

#include "image/ImageError.h"
#include "platform/OwnerLock.h"
#include "util/Document.h"
#include "util/FileError.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lang {
class StringTable;
}

namespace image {

// The three documents of a configuration folder (ParGen.xml, DALI_Access.xml,
// DALI2_Access.xml) read once, as bytes, under the folder's lock taken shared: one whole set,
// never half of one a writer is replacing. Whatever works from one set (the checks, the build,
// the address of the device) reads them from here, in a util::HeldDocumentsScope, so that it
// sees the same set however the files change meanwhile.
class ConfigurationSnapshot {
public:
    ConfigurationSnapshot(std::filesystem::path folder, util::HeldDocuments documents)
        : m_folder(std::move(folder)), m_documents(std::move(documents)) {}

    const std::filesystem::path& folder() const { return m_folder; }
    const util::HeldDocuments& documents() const { return m_documents; }
    // A digest of the whole set (each document's name, whether it is there and its bytes): two
    // reads of a folder give the same digest only when they read the same set.
    std::string digest() const;

private:
    std::filesystem::path m_folder;
    util::HeldDocuments m_documents;
};

struct SnapshotRead {
    std::filesystem::path folder;
    std::shared_ptr<const ConfigurationSnapshot> snapshot; // null when refused
    std::optional<platform::LockRefusal> refusal;          // a writer holds the folder, or no lock
    std::optional<util::FileError> error; // a stopped writer's leftover not settled

    // The user's text for a refusal or an error: what is held and by whom.
    std::string message(const lang::StringTable& table) const;
    // The same as the image compiler's error (InUse, or Document for the leftover).
    ImageError imageError() const;
};

// Reads the set of `folder`. Taking the lock never waits: a writer at work is a refusal,
// naming it. What a stopped writer left is settled first (platform::settleDocumentSet, under
// the lock taken exclusively for the moment it takes). The lock is released before this
// returns: the snapshot holds the bytes.
SnapshotRead readConfiguration(const std::filesystem::path& folder);

} // namespace image
