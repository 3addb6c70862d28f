#pragma once

#include "app/AppState.h"

#include <string>
#include <vector>

namespace app {

// Messages of the New Configuration dialog.
inline constexpr int kMsgNameInvalid = 105;
inline constexpr int kMsgNameExists = 106;
inline constexpr int kMsgNameEmpty = 107;

// True when the name holds a character that a folder name cannot hold on a common system
// (< > : " / \ | ? * or a control character), is "." or "..", starts or ends with a blank, or
// ends with ".".
bool nameHasForbiddenCharacter(const std::string& name);

// Creates PROJECTS/<name> and its bin folder, the name exactly as typed. Returns 0 on success
// (the state then names the new configuration and its document paths), else the message.
int createConfiguration(AppState& state, const std::string& name);

// The configuration folders of PROJECTS in the order the file system returns them; hidden
// folders (a name starting with ".") and files are left out.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projectsDir);

// Index of the first entry equal to `name` ignoring the case of a to z, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

// The open configuration's name as the open list shows it: Project_Dir without Projects_Dir.
std::string currentConfigurationName(const AppState& state);

// Opens the named configuration (empty: none is open) and recomputes the document paths.
void openConfiguration(AppState& state, const std::string& name);

} // namespace app
