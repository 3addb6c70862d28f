#include "CheckDali.h"

#include "dali/DaliChecks.h"
#include "dali/Numbers.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"

#include <iostream>

int checkDali(const std::filesystem::path& configDir) {
    lang::StringTable table;
    table.Fill_English_Table();
    std::error_code ec;
    if (!std::filesystem::is_directory(configDir, ec)) {
        std::cerr << table.text(lang::added::kConfigurationFolderMissing) << configDir.string()
                  << '\n'
                  << std::flush;
        return 2;
    }
    const dali::DocumentsCheck check =
        dali::checkDocuments(configDir, table, dali::Get_Decimal_Separator());
    switch (check.outcome) {
    case dali::DocumentsCheck::Outcome::Passed:
        return -1;
    case dali::DocumentsCheck::Outcome::Failed:
        std::cout << check.message << '\n' << std::flush;
        return 1;
    case dali::DocumentsCheck::Outcome::Unreadable:
        std::cerr << check.message << '\n' << std::flush;
        return 2;
    }
    return 2;
}
