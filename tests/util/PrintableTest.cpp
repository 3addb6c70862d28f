#include "util/Convert.h"

#include <gtest/gtest.h>

TEST(Printable, EscapesControlsAndShortens) {
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"Disk full", 200, "Disk full"},
        {"a\nOK b\r\tc", 200, "a\\nOK b\\r\\tc"},
        {"\x1b[2J\x7f", 200, "\\x1B[2J\\x7F"},
        {"\xc2\x9b"
         "31m",
         200, "\\xC2\\x9B31m"},                         // a C1 control in UTF-8
        {"caf\xc3\xa9 \xff", 200, "caf\xc3\xa9 \\xFF"}, // UTF-8 kept, a stray byte escaped
        {std::string("a\0b", 3), 200, "a\\x00b"},
        {"abcdefghij", 8, "abcde..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 6, "\xc3\xa9..."}, // never inside a character
        {"ab\xc3\xa9\xc3\xa9", 6, "ab\xc3\xa9\xc3\xa9"},
        {"back\\slash", 200, "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::printable(c.in, c.max), c.out) << c.in;
        // Applied again it changes nothing.
        EXPECT_EQ(util::printable(c.out, c.max), c.out) << c.in;
    }
}
