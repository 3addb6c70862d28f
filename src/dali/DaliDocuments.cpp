#include "dali/DaliDocuments.h"

namespace dali {

std::optional<DocumentError> readDaliAccess(const std::filesystem::path&, DeviceTable& out) {
    out = DeviceTable{};
    return std::nullopt;
}
std::optional<DocumentError> readDali2Access(const std::filesystem::path&, FunctionTable& functions,
                                             RuleTable& rules) {
    functions = FunctionTable{};
    rules = RuleTable{};
    return std::nullopt;
}
ReadReport readDaliDocuments(const std::filesystem::path& a, const std::filesystem::path& b,
                             DaliAccessValues& out) {
    ReadReport report;
    report.daliAccess = readDaliAccess(a, out.devices);
    report.dali2Access = readDali2Access(b, out.functions, out.rules);
    return report;
}
std::string daliAccessXml(const DeviceTable&) {
    return {};
}
std::string dali2AccessXml(const FunctionTable&, const RuleTable&) {
    return {};
}
WriteReport writeDaliDocuments(const std::filesystem::path&, const std::filesystem::path&,
                               const DaliAccessValues&) {
    return {};
}
std::string readErrorText(const lang::StringTable&, const DocumentError&) {
    return {};
}
std::string writeErrorText(const lang::StringTable&, const WriteReport&) {
    return {};
}

} // namespace dali
