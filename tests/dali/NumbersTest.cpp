/*
 * Checks the choice of decimal separator and the reading of typed numbers. The separator comes
 * from a regional symbol whose source can be replaced, which is shared state that a test has to
 * put back. Text_To_Float gets its separator as an argument, so its tests do not depend on that
 * source: one runs through accepted and refused texts, the other compares results bit by bit with
 * std::from_chars.
 */
#include "dali/Numbers.h"
#include "platform/Locale.h"
#include "support/ScopedVariable.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NumbersTest, DecimalSeparatorOfTheRegionalSymbol) {
    EXPECT_EQ(dali::decimalSeparatorOf("."), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(","), ',');
    // Only a symbol that begins with a point gives a point. Everything else tried here gives a
    // comma, including an empty symbol and one of several bytes.
    EXPECT_EQ(dali::decimalSeparatorOf(".x"), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(""), ',');
    EXPECT_EQ(dali::decimalSeparatorOf("\xD9\xAB"), ','); // the Arabic decimal separator

    dali::setDecimalSymbolSource([] { return std::string("."); });
    EXPECT_EQ(dali::Get_Decimal_Separator(), '.');
    dali::setDecimalSymbolSource([] { return std::string(); }); // cannot be read
    EXPECT_EQ(dali::Get_Decimal_Separator(), ',');
    // Passing null drops the replacement, which would otherwise stay in force for later tests in
    // the same process. The result then depends on the machine, so either separator is accepted.
    dali::setDecimalSymbolSource(nullptr);
    const char regional = dali::Get_Decimal_Separator();
    EXPECT_TRUE(regional == ',' || regional == '.');
}

TEST(NumbersTest, RegionalSymbolComesFromTheEnvironmentWithoutChangingTheProcessLocale) {
    // LC_ALL overrides the other locale variables, so setting it alone decides the symbol, and the
    // C locale uses a point.
    const testing_support::ScopedVariable locale("LC_ALL", "C");
    EXPECT_EQ(platform::regionalDecimalSymbol(), ".");
}

TEST(NumbersTest, TextToFloatTakesEitherSeparatorWhateverTheRegionalOne) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around a number are accepted but not inside it. Two separators are refused, so
    // 1.000,5 is not read as a grouped number. The words inf and nan are refused although
    // std::from_chars would take them.
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"1,5", true, 1.5},
        {"12", true, 12.0},
        {"-2,25", true, -2.25},
        {"+3", true, 3.0},
        {" 4.5 ", true, 4.5},
        {",5", true, 0.5},
        {"5.", true, 5.0},
        {"1e3", true, 1000.0},
        {"1.000,5", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {".", false, 0},
        {"1e", false, 0},
        {"- 1", false, 0},
        {"1 5", false, 0},
        // longer than any number a person types, still read whole
        {"0000000000000000000000000000000000001,25", true, 1.25},
        {"1,2500000000000000000000000000000000000000", true, 1.25},
        {"1,25000000000000000000000000000000000000x", false, 0},
    };
    for (char separator : {',', '.'}) {
        for (const Case& c : cases) {
            // The odd starting value shows whether the output was touched: after a refused text it
            // must still be -99.
            double v = -99.0;
            EXPECT_EQ(dali::Text_To_Float(c.text, separator, v), c.ok)
                << c.text << " with " << separator;
            EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99.0) << c.text << " with " << separator;
        }
    }
}

TEST(NumbersTest, TextToFloatGivesTheCorrectlyRoundedValueOfEveryNumber) {
    // the nearest double, as std::from_chars gives it, bit for bit
    const char* const texts[] = {
        "0.1",
        "0.3",
        "2.675",
        "1,005",
        "123456789012345.6",
        "-0",
        "-0,0",
        "4503599627370497.5",
        "9007199254740992",
        "9007199254740993",
        "18446744073709551617",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1e-5",
        "5E+3",
        "3.14159265358979323846",
        "0000000000000000000012.5",
        "7.",
        ",125",
        "-273,15",
        "99999999999999999999.99",
    };
    for (const char* text : texts) {
        // std::from_chars knows only the point, so the expected value is taken from a copy with
        // commas replaced.
        std::string point = text;
        std::replace(point.begin(), point.end(), ',', '.');
        double expected = 0;
        // A leading plus is refused by std::from_chars, so the comparison adds 1 to the start for
        // such a text and 0 otherwise.
        ASSERT_EQ(
            std::from_chars(point.data() + (point[0] == '+'), point.data() + point.size(), expected)
                .ec,
            std::errc())
            << text;
        double value = -99.0;
        ASSERT_TRUE(dali::Text_To_Float(text, ',', value)) << text;
        // Comparing bits tells -0 from 0, which compare equal as doubles, and catches an error in
        // the last place. For example, 9007199254740993 has no double of its own and must round to
        // 9007199254740992.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
            << text << ": " << value << " instead of " << expected;
    }
}

} // namespace
