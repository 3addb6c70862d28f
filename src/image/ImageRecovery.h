#pragma once

#include "comm/ParGenDocument.h"
#include "dali/DaliDocuments.h"
#include "image/ImageDiff.h"
#include "util/Failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class StringTable;
}

// From the three images of one build back to the documents that build them: the way to a
// configuration when only a gateway (or its bin folder) is left.
namespace image {

// The three images of a bin folder, each of its image's size.
struct BinFolderRead {
    ImageSet images;
    std::optional<util::Failure> unreadable; // a file missing or not readable
    std::optional<util::Failure> wrongSize;  // a file that is no image of its name
};
BinFolderRead readBinFolder(const std::filesystem::path& binDir, const lang::StringTable& table);

struct RecoveredConfiguration {
    std::optional<comm::ParGenValues> parGen; // none: the images were built without ParGen.xml
    dali::DaliAccessValues dali;
    dali::ReaderOnlyValues readerOnly; // dimming modes and rule events the dialog does not write
    // What the images do not hold and was recovered as the dialogs' defaults, one line each.
    std::vector<std::string> notHeld;
    // A value written in a form other than the dialogs' lists give, and what the dialog shows
    // for it, one line each.
    std::vector<std::string> otherForms;
};

// The configuration, or why not, naming the image and the field.
using Recovery = util::Expected<RecoveredConfiguration>;

// The documents whose build gives exactly `images` (all three present). Where the dialogs' lists
// have a text for a value it is written; otherwise the other form the build reads (a number, an
// attribute or element the dialog does not write), said in `otherForms`. Refused when a
// checksum is wrong, when the images disagree where they carry the same sections, and when no
// document at all builds the same bytes (a reserved field, a code no text gives), naming the
// field. `separator` is the one the build of the recovered documents will use.
Recovery recoverConfiguration(const ImageSet& images, char separator);

// The documents' texts, as the dialogs write them: ParGen.xml (when recovered),
// DALI_Access.xml and DALI2_Access.xml, by file name.
std::vector<std::pair<std::string, std::string>>
recoveredDocuments(const RecoveredConfiguration& configuration);

// What refuses `configDir` as the target of a recovery: it must be a folder that is new or
// empty, or, with `force`, a folder whose documents may be replaced.
std::optional<util::Failure> recoveryTargetRefusal(const std::filesystem::path& configDir,
                                                   bool force);

// Writes the documents into `configDir` (made when missing) as one set (platform::
// writeDocumentSet), under the folder's lock taken exclusively: a stop at any moment leaves the
// old documents or the recovered ones, never some of each. A ParGen.xml there is removed with
// the set when none was recovered. The error on failure, or the holder of the folder's lock.
std::optional<util::Failure>
writeRecoveredConfiguration(const RecoveredConfiguration& configuration,
                            const std::filesystem::path& configDir);

} // namespace image
