#pragma once

#include "lang/StringTable.h"
#include "util/FileError.h"
#include "util/Identity.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

using identity::kDefaultIpAddress;
using identity::kDefaultLanguage;
using identity::kDocumentCode;
using identity::kSwCode;
using identity::kSwDesc;
using identity::kSwVersion;
using identity::kTitleText;

// The process-wide values every window reads. Created by main (tests make their own).
struct AppState {
    std::filesystem::path Exe_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;

    std::string Project_Name;
    std::filesystem::path Project_Dir; // empty: no configuration is open

    std::filesystem::path File_ParGen;
    std::filesystem::path File_DALI_Access;
    std::filesystem::path File_DALI2_Access;

    std::string Last_IP_Address = kDefaultIpAddress;
    std::string Language_Name = kDefaultLanguage;

    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    int Update_Option = 0;
    bool Read_Back = false;

    // Why Tessaron.xml could not be read at start-up (the defaults were taken instead).
    std::optional<util::FileError> Settings_Error;

    std::string Title_Text;
    std::string SW_Code;
    std::string SW_Desc;

    lang::StringTable String_Table;

    // Entry n of the string table.
    const std::string& str(int index) const { return String_Table.text(index); }

    bool configurationOpen() const { return !Project_Dir.empty(); }
};

// True when `name` is one plain folder name: not empty, no separator, not "." or "..".
bool isPlainName(const std::string& name);

// Folder paths of the workspace from Exe_Dir; creates a missing workspace folder (one level).
// Returns the folders that could not be created, empty when all is well.
std::vector<std::filesystem::path> prepareWorkspace(AppState& state,
                                                    const std::filesystem::path& exeDir);

// Load_Language: the English table, then the language file of Language_Name when it exists;
// otherwise Language_Name becomes "English" and English.lng is applied when present.
void Load_Language(AppState& state);

// Set_Files: the document paths from Project_Dir.
void Set_Files(AppState& state);

// The whole start-up of the state, in order: workspace, settings, identity, language, last
// configuration, document paths, Read_Back. Returns the folders that could not be created.
std::vector<std::filesystem::path> startUp(AppState& state, const std::filesystem::path& exeDir);

} // namespace app
