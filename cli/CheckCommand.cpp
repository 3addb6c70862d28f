#include "CheckCommand.h"

#include "CheckBuild.h"
#include "CheckDali.h"

#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "util/Identity.h"

#include <iostream>
#include <string>

namespace cli {

namespace {

// The communication parameters, read and checked as the Set Communication dialog does on OK.
int checkParGen(const lang::StringTable& table, const std::filesystem::path& configDir) {
    const comm::ParGenEntries entries = comm::readParGenEntries(configDir / identity::kParGenFile);
    if (entries.error) {
        std::cerr << lang::fileErrorText(table, *entries.error) << '\n';
        return 2;
    }
    if (const auto failed = comm::Controllo_Dati(comm::dialogValues(entries))) {
        std::cout << lang::messageText(table, *failed) << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int checkCommand(const std::filesystem::path& configDir) {
    std::error_code ec;
    lang::StringTable table;
    table.Fill_English_Table();
    if (!std::filesystem::is_directory(configDir, ec)) {
        std::cerr << table.text(lang::added::kConfigurationFolderMissing) << configDir.string()
                  << '\n';
        return 2;
    }

    // Each document's checks in turn; the first that fails or cannot read its document ends
    // the command with its result.
    if (const int result = checkParGen(table, configDir); result != 0) {
        return result;
    }
    // Then the DALI tables, as the DALI Access dialog checks them on OK.
    if (const int result = checkDali(table, configDir); result != 0) {
        return result;
    }
    // Last, what the build itself refuses (limits of the device's tables, for one).
    return checkBuild(table, configDir);
}

} // namespace cli
