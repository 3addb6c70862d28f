// The Windows form of platform/SetSteps.h. Windows cannot flush a folder's entries; the
// documents themselves are written through (platform/windows/AtomicFile.cpp), and a set a stop
// left behind is found by its record and completed, as on POSIX (docs/windows.md).
#include "platform/SetSteps.h"

#include "platform/windows/SystemText.h"
#include "platform/windows/Temporaries.h"

#include <windows.h>

namespace platform {

void syncFolder(const std::filesystem::path&) {}

void removeStaleTemporariesOf(const std::filesystem::path& folder, const std::string& target) {
    windows::removeStaleTemporaries(folder, target);
}

std::optional<util::FileError> setDocumentRefusal(const std::filesystem::path& target,
                                                  bool removed) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt; // nothing there: made (or nothing to remove)
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::nullopt; // the link is replaced, never followed
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return util::FileError::notWritten(target, "Is a directory");
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return util::FileError::notWritten(target, "Is a special file");
    }
    if (!removed && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A write-protected document stays protected (see writeFileAtomic).
        return util::FileError::notWritten(target, windows::systemText(ERROR_ACCESS_DENIED));
    }
    return std::nullopt;
}

// Windows keeps no permission bits to carry over; read-only documents are refused before.
void copyPermissions(const std::filesystem::path&, const std::filesystem::path&) {}

} // namespace platform
