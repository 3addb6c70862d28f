#pragma once

#include "lang/StringTable.h"
#include "util/FileError.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pugi {
class xml_node;
}

// The language of a workspace: the name the settings document keeps, and its file in the
// LANGUAGE folder.
namespace lang {

inline constexpr const char* kLanguageFolder = "LANGUAGE";
inline constexpr const char* kSettingsFile = "Tessaron.xml";

// The language name the settings document keeps (lastlang/language under its root), nothing
// when it keeps none.
std::optional<std::string> settingsLanguage(const pugi::xml_node& settingsRoot);

// The same from the settings file itself; "English" when there is none, or it cannot be read
// or keeps no language.
std::string settingsFileLanguage(const std::filesystem::path& settingsFile);

// The language file of `name` in `languageDir`; nothing when `name` is not one plain file name
// or there is no regular file of that name.
std::optional<std::filesystem::path> languageFile(const std::filesystem::path& languageDir,
                                                  const std::string& name);

// Load_Language: the English table, then the language file of `name` when it exists; otherwise
// `name` becomes "English" and English.lng is applied when present. Entries a file does not
// name stay English. A language file that exists but cannot be read (too large, unreadable)
// leaves the table English and is returned with its reason; nothing when the file was applied
// or there was none.
[[nodiscard]] std::optional<util::FileError>
loadLanguage(StringTable& table, const std::filesystem::path& languageDir, std::string& name);

} // namespace lang
