#include "CheckCommand.h"
#include "Output.h"

#include "CheckBuild.h"
#include "CheckDali.h"

#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"
#include "dali/DaliChecks.h"
#include "image/ConfigurationSnapshot.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "util/Identity.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

#include <string>

namespace cli {

namespace {

// The communication parameters, read and checked as the Set Communication dialog does on OK.
CheckFinding checkParGen(const lang::StringTable& table, const std::filesystem::path& configDir) {
    const comm::ParGenEntries entries = comm::readParGenEntries(configDir / identity::kParGenFile);
    if (entries.error) {
        return {2, lang::fileErrorText(table, *entries.error)};
    }
    if (const auto failed = comm::Controllo_Dati(comm::dialogValues(entries))) {
        return {1, lang::messageText(table, *failed)};
    }
    return {};
}

} // namespace

CheckFinding checkConfiguration(const lang::StringTable& table,
                                const std::filesystem::path& configDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(configDir, ec)) {
        return {2, table.text(lang::added::kConfigurationFolderMissing) + util::utf8Of(configDir)};
    }
    // Each document's checks in turn; the first that fails or cannot read its document ends
    // the check with its result.
    if (CheckFinding found = checkParGen(table, configDir); found.status != 0) {
        return found;
    }
    // Then the DALI tables, as the DALI Access dialog checks them on OK.
    if (CheckFinding found = checkDali(table, configDir); found.status != 0) {
        return found;
    }
    // Last, what the build itself refuses (limits of the device's tables, for one).
    return checkBuild(table, configDir);
}

int checkCommand(const std::filesystem::path& configDir) {
    lang::StringTable table;
    table.Fill_English_Table();
    // The checks and the trial build see one whole set, read once under the folder's lock.
    const image::SnapshotRead read = image::readConfiguration(configDir);
    if (!read.snapshot) {
        cli::err() << util::printableLines(read.message(table)) << '\n';
        // A writer's leftover that cannot be settled is a folder that cannot be read; a folder
        // another program holds is not checked, as a check that fails.
        return read.error ? 2 : 1;
    }
    const util::HeldDocumentsScope held(read.snapshot->documents());
    const CheckFinding found = checkConfiguration(table, configDir);
    // Values the check lets through that reach the device as another list item: said, and
    // the exit status stays the check's.
    if (found.status != 2) {
        for (const std::string& line : dali::unlistedValueLines(configDir)) {
            cli::err() << "Warning: " << util::printableLines(line) << '\n';
        }
    }
    if (found.status != 0) {
        (found.status == 2 ? cli::err() : cli::out()) << util::printableLines(found.message) << '\n'
                                                      << std::flush;
    }
    return found.status;
}

} // namespace cli
