#include "CheckDali.h"

#include "dali/DaliChecks.h"
#include "dali/Numbers.h"
#include "lang/StringTable.h"

#include <iostream>

namespace cli {

int checkDali(const lang::StringTable& table, const std::filesystem::path& configDir) {
    const dali::DocumentsCheck check =
        dali::checkDocuments(configDir, table, dali::Get_Decimal_Separator());
    switch (check.outcome) {
    case dali::DocumentsCheck::Outcome::Passed:
        return 0;
    case dali::DocumentsCheck::Outcome::Failed:
        std::cout << check.message << '\n' << std::flush;
        return 1;
    case dali::DocumentsCheck::Outcome::Unreadable:
        std::cerr << check.message << '\n' << std::flush;
        return 2;
    }
    return 2;
}

} // namespace cli
