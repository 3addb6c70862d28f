/*
 * Pins the string helpers of util/Convert.h: strict decimal parsing, where the whole text must be
 * a number that fits 32 bits, and trimming. One table drives both parsing calls.
 */
#include "util/Convert.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(ConvertTest, ParseIntTakesDecimalDigitsWithinThirtyTwoBits) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"-0", 0},
        {"007", 7},
        {"00000000000000000001", 1}, // leading zeros are no part of the bound
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1a", std::nullopt},
        {"--1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::parseInt(c.text), c.value) << '"' << c.text << '"';
        // The fallback -5 is the value of no case in the table, so a refused text cannot be
        // mistaken for a parsed one.
        EXPECT_EQ(util::toIntOr(c.text, -5), c.value.value_or(-5)) << '"' << c.text << '"';
    }
}

TEST(ConvertTest, TrimmedViewIsWhatTrimmedCopies) {
    for (const char* text : {"", " ", "a", " a ", "\t\r\n a b \x01", "\x7F x"}) {
        EXPECT_EQ(util::trimmedView(text), util::trimmed(text)) << '"' << text << '"';
    }
    // The loop above only shows that the two functions agree; this fixes what is cut and that
    // inner spaces stay.
    EXPECT_EQ(util::trimmedView("\t 12 - Toggle \n"), "12 - Toggle");
}

} // namespace
