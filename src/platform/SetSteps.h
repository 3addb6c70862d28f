#pragma once

#include "util/FileError.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The steps of a set of documents replaced as one (DocumentSet.cpp) that differ between
// systems; the rest of it is renames of std::filesystem.

// The folder's entries made durable: the renames before it are on the disk when it returns.
// Windows has no such call for a folder: there each move is written through instead.
void syncFolder(const std::filesystem::path& folder);

// Removes the temporaries of `target` in `folder` that no running writer holds (the record of a
// writer stopped while it wrote it).
void removeStaleTemporariesOf(const std::filesystem::path& folder, const std::string& target);

// Why the document `target` cannot take part in a set, found before anything changes: a folder
// or special file in its place, or (unless it is to be removed) a write-protected document.
std::optional<util::FileError> setDocumentRefusal(const std::filesystem::path& target,
                                                  bool removed);

// Gives `file` the permissions of `like`, when `like` exists.
void copyPermissions(const std::filesystem::path& like, const std::filesystem::path& file);

} // namespace platform
