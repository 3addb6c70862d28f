#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An IPv4 address as four bytes, most significant first (192.168.0.10 is {192, 168, 0, 10}).
using Ipv4Address = std::array<std::uint8_t, 4>;

// A dotted quad: exactly four fields separated by ".", each one or more decimal digits with a
// value from 0 to 255. Leading zeros are decimal ("010" is 10, never octal 8). Nothing else is
// accepted: no blanks, signs, hexadecimal, fewer or more fields, and never a host name.
std::optional<Ipv4Address> parseIpv4(std::string_view text);

// "a.b.c.d" with the fields in plain decimal.
std::string formatIpv4(const Ipv4Address& address);

} // namespace platform
