#include "comm/ParGenChecks.h"

#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/Convert.h"
#include "util/Utf8Path.h"

#include <climits>

namespace comm {

namespace {

// One row of the table. The member pointers let a single loop read any text field and its optional
// flag.
struct Rule {
    std::string ParGenValues::*field;
    int min;
    int max;
    int message;
    bool ParGenValues::*onlyWhen = nullptr; // the rule applies only while this flag is set
    int excluded = INT_MIN;                 // a value inside the range that is refused
};

using V = ParGenValues;

// The row order decides which message the user sees when several fields are wrong.
const Rule kRules[] = {
    {&V::MTCPs_IP1, 0, 255, kMsgIp1},
    {&V::MTCPs_IP2, 0, 255, kMsgIp1 + 1},
    {&V::MTCPs_IP3, 0, 255, kMsgIp1 + 2},
    {&V::MTCPs_IP4, 0, 255, kMsgIp1 + 3},
    {&V::MTCPs_SUB1, 0, 255, kMsgSubnet1},
    {&V::MTCPs_SUB2, 0, 255, kMsgSubnet1 + 1},
    {&V::MTCPs_SUB3, 0, 255, kMsgSubnet1 + 2},
    {&V::MTCPs_SUB4, 0, 255, kMsgSubnet1 + 3},
    {&V::MTCPs_GAT1, 0, 255, kMsgGateway1, &V::MTCPs_EN_GAT},
    {&V::MTCPs_GAT2, 0, 255, kMsgGateway1 + 1, &V::MTCPs_EN_GAT},
    {&V::MTCPs_GAT3, 0, 255, kMsgGateway1 + 2, &V::MTCPs_EN_GAT},
    {&V::MTCPs_GAT4, 0, 255, kMsgGateway1 + 3, &V::MTCPs_EN_GAT},
    {&V::MODBUS_SLAVE_IDDEVICE, 1, 247, kMsgDeviceId},
    {&V::DALI_CONSOLE_PORT, 0, 65535, kMsgConsolePort, nullptr, 10000},
    {&V::DALI_TIMEOUT, 0, 3600000, kMsgTimeout, &V::DALI_SWITCH_OFF},
};

} // namespace

std::optional<lang::Message> Controllo_Dati(const ParGenValues& values) {
    for (const Rule& rule : kRules) {
        // With the flag off the field is not even parsed, so a gateway byte of 999 passes while
        // MTCPs_EN_GAT is false.
        if (rule.onlyWhen != nullptr && !(values.*rule.onlyWhen)) {
            continue;
        }
        const int v = util::toIntOrMinus1(values.*rule.field);
        // Every minimum is 0 or more, so the -1 of an empty text is refused. Port 10000 lies
        // within 0 to 65535 but is refused as the excluded value.
        if (v < rule.min || v > rule.max || v == rule.excluded) {
            return lang::Message{rule.message, {}};
        }
    }
    return std::nullopt;
}

std::string saveErrorText(const lang::StringTable& table, const util::FileError& error) {
    return table.text(lang::added::kParGenNotSaved) + util::utf8Of(error.path) +
           table.text(lang::added::kReasonSeparator) + error.reason;
}

} // namespace comm
