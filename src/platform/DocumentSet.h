#pragma once

#include "platform/OwnerLock.h"
#include "util/FileError.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Several documents of one folder replaced as one set: a stop at any moment (a kill, a power
// cut) leaves the whole old set or the whole new one, once whoever opens the folder next has
// settled it. Only renames of files and folders within the folder are used, so the same steps
// serve every system.
//
// The steps: the new documents are written into the folder ".documents.new" and flushed; a
// record of intent, ".documents.intent" (written whole, as any file is), names every document
// of the set; then each old document is moved into ".documents.old" and its new one moved into
// its place; last the record is removed and the two folders cleared. Up to the record, a stop
// leaves the old set untouched; from the record on, the set is the new one, and settling
// completes the moves the stop cut short.
//
// The caller holds the folder's lock exclusively (lockConfigurationForWriting): two writers,
// or a reader and a settling, never meet in one folder.

struct SetDocument {
    std::string name;                     // a plain file name inside the folder
    std::optional<std::string_view> data; // nothing: the document is removed from the set
};

// Writes `documents` into `folder` as one set, after settling what an earlier writer left. A
// missing folder is refused (NotWritten, naming the first document). A document that is a folder, a
// special file or write-protected is refused before anything changes (NotWritten, naming it); a
// symbolic link in its place is replaced, never followed. The new documents keep the permissions of
// those they replace. A failure before the record of intent leaves the old set; one after it
// (PartlyWritten) is completed by the next settling.
[[nodiscard]] std::optional<util::FileError>
writeDocumentSet(const std::filesystem::path& folder, std::span<const SetDocument> documents);

// True when `folder` holds what a stopped writer left: a record of intent or a staging folder.
bool documentSetLeftover(const std::filesystem::path& folder);

// Completes the set a stopped writer had recorded, or removes what it staged before its record:
// afterwards the folder holds one whole set and nothing of the writer. The caller holds the
// folder's lock exclusively. The error when a move or a removal fails (the record is kept, and
// the next settling tries again).
[[nodiscard]] std::optional<util::FileError> settleDocumentSet(const std::filesystem::path& folder);

// The folder's lock taken exclusively, for a writer of its documents, and what a stopped writer
// left settled. `refusal` when the lock is held or cannot be taken; `error` when the leftover
// could not be settled (the lock is then released).
struct ConfigurationWrite {
    OwnerLock lock;
    std::optional<LockRefusal> refusal;
    std::optional<util::FileError> error;
    bool ready() const { return !refusal && !error; }
};
[[nodiscard]] ConfigurationWrite lockConfigurationForWriting(const std::filesystem::path& folder);

// Before a window reads the folder's documents: what a stopped writer left is settled, when
// nobody else holds the folder (a writer at work finishes on its own).
void settleLeftoverWhenFree(const std::filesystem::path& folder);

// The file names of the steps, for tests and for the documentation.
inline constexpr const char* kSetIntentFile = ".documents.intent";
inline constexpr const char* kSetNewFolder = ".documents.new";
inline constexpr const char* kSetOldFolder = ".documents.old";

} // namespace platform
