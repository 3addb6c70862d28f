#include "dali/Numbers.h"
#include "platform/Locale.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace {

TEST(NumbersTest, DecimalSeparatorOfTheRegionalSymbol) {
    EXPECT_EQ(dali::decimalSeparatorOf("."), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(","), ',');
    EXPECT_EQ(dali::decimalSeparatorOf(".x"), '.');
    EXPECT_EQ(dali::decimalSeparatorOf(""), ',');
    EXPECT_EQ(dali::decimalSeparatorOf("\xD9\xAB"), ','); // the Arabic decimal separator

    dali::setDecimalSymbolSource([] { return std::string("."); });
    EXPECT_EQ(dali::Get_Decimal_Separator(), '.');
    dali::setDecimalSymbolSource([] { return std::string(); }); // cannot be read
    EXPECT_EQ(dali::Get_Decimal_Separator(), ',');
    dali::setDecimalSymbolSource(nullptr);
    const char regional = dali::Get_Decimal_Separator();
    EXPECT_TRUE(regional == ',' || regional == '.');
}

TEST(NumbersTest, RegionalSymbolComesFromTheEnvironmentWithoutChangingTheProcessLocale) {
    const char* old = std::getenv("LC_ALL");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(platform::regionalDecimalSymbol(), ".");
    if (saved) {
        setenv("LC_ALL", saved->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST(NumbersTest, TextToFloatTakesEitherSeparatorWhateverTheRegionalOne) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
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
            double v = -99.0;
            EXPECT_EQ(dali::Text_To_Float(c.text, separator, v), c.ok)
                << c.text << " with " << separator;
            EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99.0) << c.text << " with " << separator;
        }
    }
}

} // namespace
