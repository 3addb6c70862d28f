/*
 * Turns the outcome of the DALI document checks into a CheckFinding: 0 when they pass, 1 when one
 * fails, 2 when a document is unreadable.
 */
#include "CheckDali.h"

#include "dali/DaliChecks.h"
#include "dali/Numbers.h"
#include "lang/StringTable.h"

namespace cli {

CheckFinding checkDali(const lang::StringTable& table, const std::filesystem::path& configDir) {
    const dali::DocumentsCheck check =
        dali::checkDocuments(configDir, table, dali::Get_Decimal_Separator());
    switch (check.outcome) {
    case dali::DocumentsCheck::Outcome::Passed:
        return {};
    case dali::DocumentsCheck::Outcome::Failed:
        return {1, check.message};
    case dali::DocumentsCheck::Outcome::Unreadable:
        return {2, check.message};
    }
    // Only an outcome outside the three cases gets here; it counts as unreadable, so it cannot
    // pass for 0.
    return {2, check.message};
}

} // namespace cli
