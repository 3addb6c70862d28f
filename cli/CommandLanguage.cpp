/*
 * Lays a language over the English table for a command that writes in one, turning each failure
 * into a message on standard error and false.
 */
#include "CommandLanguage.h"

#include "Output.h"

#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/WorkspaceLanguage.h"
#include "util/Convert.h"
#include "util/Printable.h"

namespace cli {

bool loadCommandLanguage(lang::StringTable& table, const std::filesystem::path& languageDir,
                         std::string& name, bool asked) {
    // Checked before loading, since loading an unknown name can end in English, which would hide a
    // mistyped name.
    if (asked && !lang::languageFile(languageDir, name)) {
        cli::err() << table.text(lang::added::kReportNoLanguage)
                   << util::printable(name, util::kPrintableOutputMax) << '\n';
        return false;
    }
    if (const auto unusable = lang::loadLanguage(table, languageDir, name)) {
        cli::err() << util::printableLines(lang::fileErrorText(table, *unusable)) << '\n';
        return false;
    }
    return true;
}

} // namespace cli
