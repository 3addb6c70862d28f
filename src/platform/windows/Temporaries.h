#pragma once

// The temporaries of the Windows writers: ".NAME.tmp" and digits beside the target, as on POSIX
// (platform/Temporaries.h). A writer holds its temporary open without sharing until it moves it,
// so a temporary that can be deleted is a leftover of a writer that was stopped.

#include <filesystem>
#include <string>

#include <windows.h>

namespace platform::windows {

// Creates a fresh temporary file of `target` in `folder`, open for writing and shared with no
// one; its path in `path`. INVALID_HANDLE_VALUE with GetLastError() set on failure.
HANDLE createTemporaryFile(const std::filesystem::path& folder, const std::string& target,
                           std::filesystem::path& path);

// Deletes the temporaries of `target` in `folder` that no running writer holds.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& target);

} // namespace platform::windows
