/*
 * Creates, lists, finds and opens configurations, each one a folder directly below PROJECTS that
 * bears the configuration's name. Creating and opening both set Project_Name and Project_Dir and
 * then call Set_Files, so that the document paths follow. An index from Search_Open_Conf holds
 * only for the vector it was given, since a new listing may have another order.
 */
#include "app/Configurations.h"

#include "util/Convert.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

namespace app {

bool nameHasForbiddenCharacter(const std::string& name) {
    if (name == "." || name == "..") {
        return true;
    }
    // Windows drops blanks and dots at the end of a name, and the name would not reach the
    // settings as typed: leading and trailing blanks, and a final dot, are refused too.
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ' || name.back() == '.')) {
        return true;
    }
    for (const char ch : name) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would pass for
        // control characters below 32 without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) {
            return true;
        }
        switch (ch) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            break;
        }
    }
    return false;
}

int createConfiguration(AppState& state, const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) {
        return kMsgNameEmpty;
    }
    if (nameHasForbiddenCharacter(name)) {
        return kMsgNameInvalid;
    }
    const fs::path folder = state.Projects_Dir / util::pathFromUtf8(name);
    std::error_code ec;
    // exists follows a link, so a link whose target is gone looks absent; is_symlink catches that
    // case.
    if (fs::exists(folder, ec) || fs::is_symlink(folder, ec)) {
        return kMsgNameExists;
    }
    // create_directory returns false without an error when the folder is already there, for
    // example made since the check above; that is refused as well.
    if (!fs::create_directory(folder, ec) || ec) {
        return kMsgNameInvalid;
    }
    fs::create_directory(folder / identity::kBinFolder, ec);
    // The state changes only once the folder exists, so a refused name leaves the former
    // configuration open.
    state.Project_Name = name;
    state.Project_Dir = folder;
    Set_Files(state);
    return 0;
}

std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projectsDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and a failing step ends the loop with
    // the names found so far.
    for (fs::directory_iterator it(projectsDir, ec), end; !ec && it != end; it.increment(ec)) {
        // An error code of its own: an entry that cannot be examined is skipped and does not end
        // the loop through ec.
        std::error_code tec;
        if (!it->is_directory(tec)) {
            continue;
        }
        const std::string name = util::utf8Of(it->path().filename());
        if (name.empty() || name[0] == '.') {
            continue;
        }
        names.push_back(name);
    }
    return names;
}

// With {"Office", "Lab"}, the name "LAB" gives 1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (util::equalsIgnoreAsciiCase(names[i], name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string currentConfigurationName(const AppState& state) {
    if (state.Project_Dir.empty()) {
        return {};
    }
    // Works on the path text alone, without the disk: PROJECTS/Lab gives "Lab" even when the
    // folder is gone.
    const std::filesystem::path rel = state.Project_Dir.lexically_relative(state.Projects_Dir);
    return util::utf8Of(rel);
}

void openConfiguration(AppState& state, const std::string& name) {
    state.Project_Name = name;
    // An empty name must not be joined: the result would be PROJECTS itself, a path that is not
    // empty and so counts as an open configuration.
    if (name.empty()) {
        state.Project_Dir.clear();
    } else {
        state.Project_Dir = state.Projects_Dir / util::pathFromUtf8(name);
    }
    Set_Files(state);
}

} // namespace app
