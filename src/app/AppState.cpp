/*
 * Builds the program's state at start-up and derives the document paths from the open
 * configuration. startUp depends on its order: prepareWorkspace gives the folders, the settings
 * then give the language and configuration names, and only after that can the language be loaded
 * and the project folder be looked up. Set_Files comes after Project_Dir is settled and must run
 * again whenever that changes, or the three document paths point to the former configuration.
 */
#include "app/AppState.h"

#include "app/Settings.h"
#include "lang/WorkspaceLanguage.h"
#include "util/Convert.h"
#include "util/Utf8Path.h"

namespace app {

bool isPlainName(const std::string& name) {
    return util::isPlainName(name);
}

std::vector<std::filesystem::path> prepareWorkspace(AppState& state,
                                                    const std::filesystem::path& exeDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> failed;
    state.Exe_Dir = exeDir;
    struct Folder {
        const char* name;
        fs::path* field;
    };
    const Folder folders[] = {{"MASTER", &state.Master_Dir},
                              {"PROJECTS", &state.Projects_Dir},
                              {"LANGUAGE", &state.Language_Dir}};
    // Each path is stored in the state even when its folder cannot be made. A plain file with the
    // folder's name is no directory either, so its path ends up in the returned list too.
    for (const Folder& f : folders) {
        *f.field = exeDir / f.name;
        std::error_code ec;
        if (!fs::is_directory(*f.field, ec)) {
            fs::create_directory(*f.field, ec);
            if (ec || !fs::is_directory(*f.field)) {
                failed.push_back(*f.field);
            }
        }
    }
    return failed;
}

void Load_Language(AppState& state) {
    // A language file that cannot be read leaves the texts English, as a missing one does.
    (void)lang::loadLanguage(state.String_Table, state.Language_Dir, state.Language_Name);
}

void Set_Files(AppState& state) {
    // With an empty Project_Dir the joins below would give bare file names, which would be looked
    // up in the current directory.
    if (state.Project_Dir.empty()) {
        state.File_ParGen.clear();
        state.File_DALI_Access.clear();
        state.File_DALI2_Access.clear();
        return;
    }
    state.File_ParGen = state.Project_Dir / identity::kParGenFile;
    state.File_DALI_Access = state.Project_Dir / identity::kDaliAccessFile;
    state.File_DALI2_Access = state.Project_Dir / identity::kDali2AccessFile;
}

std::vector<std::filesystem::path> startUp(AppState& state, const std::filesystem::path& exeDir) {
    namespace fs = std::filesystem;
    state.String_Table = lang::StringTable();
    auto failed = prepareWorkspace(state, exeDir);

    // A failed read does not stop the start-up: the error is kept and the state goes on with the
    // defaults.
    state.Settings_Error = readSettings(state, state.Exe_Dir / "Tessaron.xml");

    state.Title_Text = kTitleText;
    state.SW_Code = kSwCode;
    state.SW_Desc = kSwDesc;

    Load_Language(state);

    // The name is remembered (and saved again) even when its folder is gone; a name that is
    // not one plain folder name is never turned into a path.
    state.Project_Dir.clear();
    std::error_code ec;
    // With ec passed, a folder that cannot be examined counts as absent instead of throwing, and
    // no configuration is open.
    if (isPlainName(state.Project_Name) &&
        fs::is_directory(state.Projects_Dir / util::pathFromUtf8(state.Project_Name), ec)) {
        state.Project_Dir = state.Projects_Dir / util::pathFromUtf8(state.Project_Name);
    }
    Set_Files(state);
    state.Read_Back = true;
    return failed;
}

} // namespace app
