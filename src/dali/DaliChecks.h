#pragma once

#include "dali/DaliDocuments.h"
#include "lang/Message.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class StringTable;
}

namespace dali {

inline constexpr int kMaxPosition = 1440;

// Controllo_dati: every check of the Functions and Set Access tables in order; nothing when all
// pass. `separator` is the decimal separator numbers are read with (Get_Decimal_Separator).
std::optional<lang::Message> Controllo_dati(const FunctionTable& functions, const RuleTable& rules,
                                            char separator);
// The same with the user's decimal separator.
std::optional<lang::Message> Controllo_dati(const FunctionTable& functions, const RuleTable& rules);

// The cell a failed check is about: the table (Functions or Set Access), its row and column in
// the dialog's grid.
struct CheckedCell {
    bool functions = false;
    int row = 0;
    int column = 0;
    friend bool operator==(const CheckedCell&, const CheckedCell&) = default;
};
// Nothing for a message that is not one of Controllo_dati's.
std::optional<CheckedCell> failingCell(const lang::Message& failure);

// Saving: the written cell of DALI2_Access.xml whose text takes the most room in it, when the
// document would be larger than its own reader takes (util::kMaxFileSize); nothing when it
// fits. Escaping can make a document several times larger than the texts in it.
std::optional<CheckedCell> oversizeCell(const FunctionTable& functions, const RuleTable& rules);

// N: the number of functions, the rows in use from row 1 down.
int functionCount(const FunctionTable& functions);

// The DALI documents of a configuration folder read as the dialog reads them, then checked.
struct DocumentsCheck {
    enum class Outcome { Passed, Failed, Unreadable };
    Outcome outcome = Outcome::Passed;
    std::string message; // the failure's or the read error's text; empty when passed
};
DocumentsCheck checkDocuments(const std::filesystem::path& configDir,
                              const lang::StringTable& table, char separator);

// A Functions cell the check lets through whose text is none of its list's (a Channel
// "Kitchen ceiling"), and what the device gets for it (DALI Channel 0).
struct UnlistedValue {
    int row = 0; // the function's number
    std::string_view column;
    std::string text;
    std::string deviceGets;
};
std::vector<UnlistedValue> unlistedValues(const std::vector<FunctionRow>& functions);
// The same for the DALI2_Access.xml of a configuration folder, read as the image compiler reads
// it, one line each; nothing when it cannot be read (the check and the build say why).
std::vector<std::string> unlistedValueLines(const std::filesystem::path& configDir);

} // namespace dali
