#pragma once

#include "lang/StringTable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lang {

// A thing a translator should fix, at a line of the language file.
struct LanguageProblem {
    int line = 0;
    std::string text;
};

struct LanguageCheck {
    std::optional<util::FileError> error; // why the file could not be read; nothing: it was read
    StringTable table; // the built-in English table with the file applied, as the program shows it
    std::vector<LanguageProblem> problems; // in line order
};

// Loads `file` over the built-in English table exactly as the program loads a language and
// lists what the translator should fix: lines that begin with "STR" but are not entries,
// indexes outside the table, a separator before "=" that is not a blank (the loader drops it,
// whatever it is), and entries whose "%d" count or blanks at the edges differ from English.
LanguageCheck checkLanguageFile(const std::filesystem::path& file);

} // namespace lang
