#include "Commands.h"

#include "app/AppState.h"
#include "image/ImageBuilder.h"
#include "lang/AddedTexts.h"

#include <iostream>

namespace cli {

int buildCommand(const std::string& configDir) {
    app::AppState state;
    state.String_Table.Fill_English_Table();
    state.Project_Dir = configDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(state.Project_Dir, ec)) {
        std::cerr << state.str(lang::added::kNotAConfigurationFolder) << configDir << '\n';
        return 1;
    }
    app::Set_Files(state);
    if (const auto error = image::makeConfigurationImages(state)) {
        std::cerr << error->message(state.String_Table) << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
