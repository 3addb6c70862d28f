/*
 * Words a pugixml parse failure for people, turning its byte offset into a line and column.
 */
#include "util/XmlError.h"

namespace util {

std::string describeParseError(std::string_view text, const pugi::xml_parse_result& result) {
    std::size_t line = 1;
    std::size_t column = 1;
    const auto end = static_cast<std::size_t>(result.offset);
    // Columns count bytes, not characters; an offset beyond the text stops at its end.
    for (std::size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           result.description();
}

} // namespace util
