#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The device address as the update dialog's four fields hold it.
namespace update {

using AddressFields = std::array<std::string, 4>;

// Splits a stored address text into the four field texts: blanks around the text and around
// each part are removed; the parts are cut at the first three "." and the fourth is everything
// after the third. Valid only when every part is a decimal integer from 0 to 255; the parts
// are returned as cut ("010" stays "010"). nullopt when not valid.
std::optional<AddressFields> splitDeviceAddress(std::string_view text);

// The four field texts joined with ".", unconverted: the address that is pinged, stored and
// written into the job.
std::string joinDeviceAddress(const AddressFields& fields);

} // namespace update
