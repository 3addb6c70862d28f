#pragma once

#include "lang/StringTable.h"

#include <filesystem>
#include <string>

namespace cli {

// Loads the language `name` of the folder `languageDir` over `table` (English already in it),
// as the commands that write in a language do. A language that was `asked` for by name must be
// a file of the folder; one that cannot be read is refused. False, with the reason on standard
// error, when the command must stop (exit 2). `name` becomes "English" where the folder has no
// such language and none was asked for.
bool loadCommandLanguage(lang::StringTable& table, const std::filesystem::path& languageDir,
                         std::string& name, bool asked);

} // namespace cli
