/*
 * Turns dotted text into four address bytes and back; the parser moves one position left to right
 * and gives up at the first character that does not fit.
 */
#include "platform/Ipv4Address.h"

namespace platform {

std::optional<Ipv4Address> parseIpv4(std::string_view text) {
    Ipv4Address out{};
    std::size_t pos = 0;
    for (std::size_t field = 0; field < 4; ++field) {
        if (field > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
        const std::size_t first = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            // Tested after each digit, so value never passes 255 * 10 + 9 = 2559 and a long run of
            // digits cannot overflow it.
            if (value > 255) {
                return std::nullopt;
            }
            ++pos;
        }
        // No digit was read: an empty field, as in "1..2.3", or an empty text.
        if (pos == first) {
            return std::nullopt;
        }
        out[field] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return out;
}

std::string formatIpv4(const Ipv4Address& address) {
    std::string out;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            out += '.';
        }
        out += std::to_string(address[i]);
    }
    return out;
}

} // namespace platform
