#include "dali/DaliGrids.h"

namespace dali {

Grid makeDeviceGrid() {
    return Grid(kDeviceCount + 1, dev::kColumns);
}
Grid makeFunctionsGrid() {
    return Grid(kFunctionRows + 1, fun::kColumns);
}
Grid makeRulesGrid() {
    return Grid(kRuleRows + 1, rule::kColumns);
}
void setDeviceGridTexts(Grid&, const lang::StringTable&) {}
void setFunctionsGridTexts(Grid&, const lang::StringTable&) {}
void setRulesGridTexts(Grid&, const lang::StringTable&) {}
std::vector<std::string> rulesHints(const lang::StringTable&) {
    return {};
}
std::vector<std::string> functionsHints(const lang::StringTable&) {
    return {};
}
void putDevices(const DeviceTable&, Grid&) {}
void putFunctions(const FunctionTable&, Grid&) {}
void putRules(const RuleTable&, Grid&) {}
DeviceTable takeDevices(const Grid&) {
    return {};
}
FunctionTable takeFunctions(const Grid&) {
    return {};
}
RuleTable takeRules(const Grid&) {
    return {};
}
void SetConditionOnEvent(Grid&, const std::string&, int) {}
std::vector<std::string> Compile_Function(const Grid&) {
    return {};
}

} // namespace dali
