/*
 * Feeds hand-written byte arrays to tftp::parse and checks that malformed ones give an empty
 * optional, while a bare OACK, an OACK with one option and an ERROR built by makeError come back
 * with their fields filled in.
 */
#include "tftp/TftpPacket.h"

#include <gtest/gtest.h>

TEST(TftpPacket, MalformedPacketsAreRejected) {
    struct Case {
        const char* what;
        tftp::Bytes bytes;
    };
    const Case cases[] = {
        {"too short", {0, 4, 0}},
        {"unknown opcode", {0, 9, 0, 1}},
        {"ACK with trailing bytes", {0, 4, 0, 1, 0}},
        {"OACK value without terminator", {0, 6, 'b', 0, '1'}},
        {"request opcode from a server", {0, 2, 'x', 0, 'o', 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(tftp::parse(c.bytes).has_value()) << c.what;
    }
    const auto empty = tftp::parse(tftp::Bytes{0, 6});
    ASSERT_TRUE(empty.has_value()) << "an OACK granting nothing";
    EXPECT_TRUE(empty->options.empty());
    // The name arrives as BlkSize and is read back as blksize: parse folds option names to lower
    // case.
    const auto oack = tftp::parse(tftp::Bytes{0, 6, 'B', 'l', 'k', 'S', 'i', 'z', 'e', 0, '8', 0});
    ASSERT_TRUE(oack.has_value());
    ASSERT_EQ(oack->options.size(), 1u);
    EXPECT_EQ(oack->options[0].first, "blksize");
    const auto error = tftp::parse(tftp::makeError(2, "Access violation"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorText, "Access violation");
}
