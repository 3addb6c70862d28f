/*
 * Cuts a dotted address into four checked texts and joins such texts again.
 */
#include "update/DeviceAddress.h"

#include "util/Convert.h"

namespace update {

std::optional<AddressFields> splitDeviceAddress(std::string_view text) {
    std::string rest = util::trimmed(text);
    if (rest.find('.') == std::string::npos) {
        return std::nullopt;
    }
    AddressFields parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            return std::nullopt; // fewer than four parts
        }
        // The part is stored as a string of its own before erase() changes the text under the
        // view.
        parts[i] = util::trimmed(std::string_view(rest).substr(0, dot));
        rest.erase(0, dot + 1);
    }
    // The rest is kept whole: "1.2.3.4.5" leaves "4.5" here, for the number check below to judge.
    parts[3] = util::trimmed(rest);
    for (const std::string& part : parts) {
        const std::optional<int> value = util::parseInt(part);
        if (!value || *value < 0 || *value > 255) {
            return std::nullopt;
        }
    }
    return parts;
}

std::string joinDeviceAddress(const AddressFields& fields) {
    return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

} // namespace update
