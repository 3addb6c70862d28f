/*
 * Pins down how a dotted device address is cut into four text fields and joined again, with no
 * number conversion either way, so leading zeros survive.
 */
#include "update/DeviceAddress.h"

#include <gtest/gtest.h>

using update::AddressFields;

namespace {

TEST(DeviceAddressTest, StoredAddressSplitsIntoTheFourFieldsAsCut) {
    struct Case {
        const char* text;
        AddressFields fields;
    };
    const Case good[] = {
        {"192.168.1.20", {"192", "168", "1", "20"}},
        {"  192.168.1.20  ", {"192", "168", "1", "20"}},
        {"192 . 168 .1. 20", {"192", "168", "1", "20"}},
        {"010.0.00.255", {"010", "0", "00", "255"}}, // parts stay as they were cut
        {"0.0.0.0", {"0", "0", "0", "0"}},
    };
    for (const Case& c : good) {
        EXPECT_EQ(update::splitDeviceAddress(c.text), c.fields) << c.text;
    }
    // A field of 256 is above the range, "192.168..20" has an empty field, and "+20", "-1" and
    // "0x14" show that only plain decimal digits pass.
    for (const char* bad : {"", "   ", "192168120", "192.168.1", "192.168.1.256", "192.168.1.-1",
                            "192.168.1.20.5", "192.168..20", "a.b.c.d", "192.168.1.2x",
                            "192.168.1.0x14", "192.168.1.+20", ".168.1.20", "192.168.1."}) {
        EXPECT_FALSE(update::splitDeviceAddress(bad)) << '"' << bad << '"';
    }
}

TEST(DeviceAddressTest, FieldsAreJoinedUnconverted) {
    EXPECT_EQ(update::joinDeviceAddress({"192", "168", "0", "010"}), "192.168.0.010");
    // Joining checks nothing, so an empty, a lettered and a padded field come out as given.
    EXPECT_EQ(update::joinDeviceAddress({"", "a", " 1", "2"}), ".a. 1.2");
}

} // namespace
