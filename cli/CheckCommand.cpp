#include "CheckCommand.h"

#include "CheckBuild.h"
#include "CheckDali.h"

#include "app/AppState.h"
#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"
#include "lang/AddedTexts.h"

#include <iostream>
#include <string>

namespace cli {

namespace {

// The communication parameters, read and checked as the Set Communication dialog does on OK.
int checkParGen(const app::AppState& state) {
    std::string error;
    const comm::ParGenEntries entries = comm::readParGenEntries(state.File_ParGen, error);
    if (entries.load == comm::ParGenLoad::Unreadable) {
        std::cerr << comm::fileErrorText(state, lang::added::kParGenNotRead, state.File_ParGen,
                                         error)
                  << '\n';
        return 2;
    }
    if (const std::optional<int> failed = comm::Controllo_Dati(comm::dialogValues(entries))) {
        std::cout << state.str(*failed) << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int checkCommand(const std::filesystem::path& configDir) {
    std::error_code ec;
    app::AppState state;
    state.String_Table.Fill_English_Table();
    if (!std::filesystem::is_directory(configDir, ec)) {
        std::cerr << state.str(lang::added::kConfigurationFolderMissing) << configDir.string()
                  << '\n';
        return 2;
    }
    state.Project_Dir = configDir;
    app::Set_Files(state);

    // Each document's checks in turn; the first that fails or cannot read its document ends
    // the command with its result.
    if (const int result = checkParGen(state); result != 0) {
        return result;
    }
    // Then the DALI tables, as the DALI Access dialog checks them on OK.
    if (const int result = checkDali(configDir); result >= 0) {
        return result;
    }
    // Last, what the build itself refuses (limits of the device's tables, for one).
    if (const int result = checkBuild(state); result >= 0) {
        return result;
    }
    return 0;
}

} // namespace cli
