#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The language files of `languageDir` (names with their ".lng"), sorted without regard to case.
// Only plain files are listed: a read-only file, a link or a folder is left out; a hidden file
// is kept. Names that are not UTF-8, or that leave no language name, are left out as well.
std::vector<std::string> languageFileNames(const std::filesystem::path& languageDir);

// The language's name: the file name without its ".lng".
std::string languageName(const std::string& fileName);

} // namespace app
