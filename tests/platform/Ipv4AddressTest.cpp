/*
 * Checks that dotted IPv4 text is read strictly, as four decimal fields with nothing around them,
 * and written back without padding.
 */
#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

namespace {

TEST(Ipv4AddressTest, FourDecimalFieldsFrom0To255) {
    struct Case {
        const char* text;
        platform::Ipv4Address address;
    };
    const Case good[] = {
        {"192.168.0.10", {192, 168, 0, 10}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"255.255.255.255", {255, 255, 255, 255}},
        // Leading zeros are decimal: 010 is ten, never octal eight; 0x is not a prefix here.
        {"010.008.000.0255", {10, 8, 0, 255}},
        {"127.000000000001.0.1", {127, 1, 0, 1}},
    };
    // The number of digits is not limited, as the long 1 shows; what counts is the value.
    for (const Case& c : good) {
        EXPECT_EQ(platform::parseIpv4(c.text), c.address) << c.text;
    }
    // The last text has a field beyond 64 bits, so a number that wraps around while being read
    // must not slip through as valid.
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "1.2.3.", ".1.2.3", "1..2.3", "256.1.1.1", "1.2.3.1000",
          " 1.2.3.4", "1.2.3.4 ", "1.2. 3.4", "+1.2.3.4", "-1.2.3.4", "0x1.2.3.4", "a.b.c.d",
          "localhost", "1.2.3.4\n", "1,2,3,4", "99999999999999999999.1.1.1"}) {
        EXPECT_FALSE(platform::parseIpv4(bad)) << '"' << bad << '"';
    }
    // The length 8 takes in the zero byte after the seven characters, which must be refused like
    // any other extra character.
    EXPECT_FALSE(platform::parseIpv4(std::string_view("1.2.3.4\0", 8)));
}

TEST(Ipv4AddressTest, FormatsPlainDecimal) {
    EXPECT_EQ(platform::formatIpv4({10, 0, 0, 255}), "10.0.0.255");
}

} // namespace
