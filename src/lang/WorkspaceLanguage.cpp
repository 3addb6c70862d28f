/*
 * Finds which language a workspace uses and fills the string table with it. The name comes from
 * the settings document, is turned into a path in the language folder, and that file is laid over
 * the built-in English texts. A name without a file falls back to English.
 */
#include "lang/WorkspaceLanguage.h"

#include "util/Convert.h"
#include "util/Document.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <pugixml.hpp>

namespace lang {

std::optional<std::string> settingsLanguage(const pugi::xml_node& settingsRoot) {
    const pugi::xml_node leaf = settingsRoot.child("lastlang").child("language");
    // pugixml allows child() on an empty node, so a missing lastlang also ends here.
    if (!leaf) {
        return std::nullopt;
    }
    return std::string(leaf.text().get());
}

std::string settingsFileLanguage(const std::filesystem::path& settingsFile) {
    const util::DocumentRead read = util::readDocument(settingsFile);
    const std::optional<std::string> name = settingsLanguage(read.root());
    return name ? *name : identity::kDefaultLanguage;
}

std::optional<std::filesystem::path> languageFile(const std::filesystem::path& languageDir,
                                                  const std::string& name) {
    if (!util::isPlainName(name)) {
        return std::nullopt;
    }
    std::filesystem::path file = languageDir / util::pathFromUtf8(name + ".lng");
    // With an error code, a failed status query counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<util::FileError>
loadLanguage(StringTable& table, const std::filesystem::path& languageDir, std::string& name) {
    table.Fill_English_Table();
    if (const auto file = languageFile(languageDir, name)) {
        return table.Load_Language_File(*file, {});
    }
    // The caller's name changes even when no English file exists.
    name = identity::kDefaultLanguage;
    if (const auto english = languageFile(languageDir, name)) {
        return table.Load_Language_File(*english, {});
    }
    return std::nullopt;
}

} // namespace lang
