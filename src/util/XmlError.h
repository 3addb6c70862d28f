#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace util {

// "line L, column C: description" for a parse error of the XML parser in `text`.
std::string describeParseError(std::string_view text, const pugi::xml_parse_result& result);

} // namespace util
