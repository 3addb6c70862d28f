/*
 * Builds the images of one configuration folder. The folder is checked, its documents are read as
 * one snapshot, and the build runs while that snapshot is held. A step that fails prints its
 * message to the error stream and returns 1, so no later step runs.
 */
#include "Commands.h"
#include "Output.h"

#include "image/ConfigurationSnapshot.h"
#include "image/ImageBuilder.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/HotPath.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace cli {

TESSARON_HOT int buildCommand(const std::string& configDirName) {
    const std::filesystem::path configDir = util::pathFromUtf8(configDirName);
    // With ec given, a failed query yields false instead of throwing, and ends in the same
    // refusal.
    std::error_code ec;
    if (!std::filesystem::is_directory(configDir, ec)) {
        cli::err() << lang::englishTable().text(lang::added::kNotAConfigurationFolder)
                   << util::printable(configDirName, util::kPrintableOutputMax) << '\n';
        return 1;
    }
    // One whole set, read once under the folder's lock: never half of one a writer replaces.
    const image::SnapshotRead read = image::readConfiguration(configDir);
    if (!read.snapshot) {
        cli::err() << util::printableLines(read.message(lang::englishTable())) << '\n';
        return 1;
    }
    // Named so that it lasts through the build; declared after read, it is destroyed before the
    // snapshot.
    const util::HeldDocumentsScope held(read.snapshot->documents());
    // An empty result means success.
    if (const auto error = image::buildAndWriteImages(image::sourcesIn(configDir), configDir)) {
        cli::err() << util::printableLines(error->message(lang::englishTable())) << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
