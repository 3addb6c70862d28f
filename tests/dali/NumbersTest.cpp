#include "dali/Numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(NumbersTest, DecimalSeparatorOfTheRegionalSymbol) {
    EXPECT_EQ(dali::decimalSeparatorOf("."), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(","), ',');
    EXPECT_EQ(dali::decimalSeparatorOf(".x"), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(""), ',');
    EXPECT_EQ(dali::decimalSeparatorOf("\xD9\xAB"), ','); // the Arabic decimal separator
    const char regional = dali::Get_Decimal_Separator();
    EXPECT_TRUE(regional == ',' || regional == '.');
}

TEST(NumbersTest, TextToFloatTakesEitherSeparatorWhateverTheRegionalOne) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},    {"1,5", true, 1.5},    {"12", true, 12.0}, {"-2,25", true, -2.25},
        {"+3", true, 3.0},     {" 4.5 ", true, 4.5},  {",5", true, 0.5},  {"5.", true, 5.0},
        {"1e3", true, 1000.0}, {"1.000,5", false, 0}, {"", false, 0},     {"abc", false, 0},
        {"1.5x", false, 0},    {"inf", false, 0},     {"nan", false, 0},  {"0x10", false, 0},
        {".", false, 0},       {"1e", false, 0},      {"- 1", false, 0},  {"1 5", false, 0},
    };
    for (char separator : {',', '.'}) {
        for (const Case& c : cases) {
            double v = -99.0;
            EXPECT_EQ(dali::Text_To_Float(c.text, separator, v), c.ok)
                << c.text << " with " << separator;
            EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99.0) << c.text << " with " << separator;
        }
    }
}

} // namespace
