#include "dali/DaliChecks.h"

#include "dali/Numbers.h"

namespace dali {

std::optional<CheckFailure> Controllo_dati(const FunctionTable&, const RuleTable&, char) {
    return std::nullopt;
}
std::optional<CheckFailure> Controllo_dati(const FunctionTable& functions, const RuleTable& rules) {
    return Controllo_dati(functions, rules, Get_Decimal_Separator());
}
int functionCount(const FunctionTable&) {
    return 0;
}
std::string failureText(const lang::StringTable&, const CheckFailure&) {
    return {};
}
DocumentsCheck checkDocuments(const std::filesystem::path&, const lang::StringTable&, char) {
    return {};
}

} // namespace dali
