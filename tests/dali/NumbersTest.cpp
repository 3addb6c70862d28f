#include "dali/Numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TextToFloat, AcceptsEitherSeparatorWhateverTheLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},    {"1,5", true, 1.5},    {"3,5", true, 3.5}, {"-2.25", true, -2.25},
        {"+7", true, 7.0},     {"12", true, 12.0},    {".5", true, 0.5},  {"5.", true, 5.0},
        {"1e3", true, 1000.0}, {"1.000,5", false, 0}, {"", false, 0},     {"-", false, 0},
        {"abc", false, 0},     {"12abc", false, 0},   {" 1.5", false, 0}, {"1.5 ", false, 0},
        {"inf", false, 0},     {"nan", false, 0},     {"0x10", false, 0}, {"1e", false, 0},
        {"1e999", false, 0},   {",", false, 0},
    };
    for (char separator : {'.', ','}) {
        for (const Case& c : cases) {
            double value = -99;
            EXPECT_EQ(dali::Text_To_Float(c.text, separator, value), c.ok)
                << c.text << " with " << separator;
            if (c.ok) {
                EXPECT_DOUBLE_EQ(value, c.value) << c.text;
            }
        }
    }
}

// Restores one environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) {
            m_had = true;
            m_value = v;
        }
    }
    ~EnvGuard() {
        if (m_had) {
            setenv(m_name, m_value.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

TEST(DecimalSeparator, IsCommaOrPointFromTheUsersLocale) {
    EnvGuard all("LC_ALL");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(dali::Get_Decimal_Separator(), '.');
    // A locale that cannot be loaded falls back to ','.
    setenv("LC_ALL", "xx_NOT_A_LOCALE.UTF-8", 1);
    EXPECT_EQ(dali::Get_Decimal_Separator(), ',');
}

} // namespace
