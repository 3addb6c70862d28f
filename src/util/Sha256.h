#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

// SHA-256 (FIPS 180-4) of `data`: the digest's 32 bytes.
std::array<std::uint8_t, 32> sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string sha256Hex(std::string_view data);

} // namespace util
