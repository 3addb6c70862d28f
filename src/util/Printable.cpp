/*
 * Escapes a message piece by piece through printable() and puts the line feeds back between the
 * pieces.
 */
#include "util/Printable.h"

namespace util {

std::string printableLines(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += printable(text.substr(start, end == std::string_view::npos ? end : end - start),
                         text.size() * 4 + 4); // every byte escaped still fits
        // A text ending in a line feed still yields a last, empty piece, so that feed is kept.
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

} // namespace util
