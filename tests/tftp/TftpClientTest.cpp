#include "tftp/TftpClient.h"
#include "support/AtftpdServer.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace testing_support;

namespace {

tftp::Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    tftp::Bytes out(n);
    for (auto& b : out) {
        b = static_cast<unsigned char>(rng());
    }
    return out;
}

// What the server wrote. It acknowledges the last block before it closes the file, so the
// file is read until it holds what was sent, for up to 3 s.
tftp::Bytes fileBytes(const std::filesystem::path& p, const tftp::Bytes& expected) {
    tftp::Bytes got;
    for (int i = 0; i < 300; ++i) {
        const std::string s = readFile(p);
        got.assign(s.begin(), s.end());
        if (got == expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

tftp::Settings testSettings() {
    tftp::Settings s;
    s.requestAttempts = 3;
    s.requestTimeoutMs = 200;
    return s;
}

// For the tests that count time-outs: a floor of the client's time-out that no scheduling delay
// of a loopback peer reaches, and a server time-out that outlasts the client's first two.
constexpr int kQuietFloorMs = 1000;
constexpr int kServerSilenceS = 10;

#define REQUIRE_ATFTPD()                                                                           \
    if (!haveAtftpd()) {                                                                           \
        GTEST_SKIP() << "atftpd is not installed (scripts/install-deps.sh)";                       \
    }

} // namespace

// Write, then read back, against the server with each set of options switched off.
TEST(TftpClient, WriteAndReadBackAgainstEveryServerVariant) {
    REQUIRE_ATFTPD();
    struct Case {
        std::vector<std::string> serverArgs;
        int blockSize;
        int windowSize;
    };
    const Case cases[] = {
        {{}, 1428, 16},
        {{"--no-windowsize"}, 1428, 1},
        {{"--no-windowsize", "--no-blksize", "--no-tsize"}, 512, 1},
    };
    // Sizes around the block boundaries: empty, one short block, exact multiples.
    const std::size_t sizes[] = {0, 100, 512, 1428 * 16, 1428 * 16 * 3 + 7, 200000};
    for (const auto& c : cases) {
        TempDir dir;
        AtftpdServer server(dir / "root", c.serverArgs);
        ASSERT_TRUE(server.running());
        for (std::size_t size : sizes) {
            const auto data = randomBytes(size, static_cast<std::uint32_t>(size));
            const std::string name = "main/0x" + std::to_string(size);
            tftp::Client client(testSettings());
            const auto w = client.write("127.0.0.1", server.port(), name, data);
            ASSERT_TRUE(w.ok()) << size << ": " << w.message;
            EXPECT_EQ(w.blockSize, c.blockSize);
            EXPECT_EQ(w.windowSize, c.windowSize);
            EXPECT_EQ(fileBytes(dir / "root" / name, data), data) << "size " << size;

            tftp::Bytes back;
            const auto r = client.read("127.0.0.1", server.port(), name, back, size + 1);
            ASSERT_TRUE(r.ok()) << r.message;
            EXPECT_EQ(back, data) << "size " << size;
        }
    }
}

// Loss, duplication and reordering on both ways never change what lands or what is read. When
// the last acknowledgement is what was lost, the write ends unconfirmed (the updater then reads
// the copy back, as this test does anyway), never as a failure of a block in the middle.
TEST(TftpClient, FaultyLinkStillDeliversEveryByte) {
    REQUIRE_ATFTPD();
    TempDir dir;
    AtftpdServer server(dir / "root");
    ASSERT_TRUE(server.running());
    const LinkFaults faults{0.05, 0.05, 0.05, 200};
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        UdpFaultProxy proxy(server.port(), faults, faults, seed);
        const auto data = randomBytes(300000 + seed, seed);
        const std::string name = "esp32/0x" + std::to_string(seed);
        tftp::Client client(testSettings());
        const auto w = client.write("127.0.0.1", proxy.port(), name, data);
        ASSERT_TRUE(w.ok() || w.unconfirmed) << "seed " << seed << ": " << w.message;
        EXPECT_EQ(fileBytes(dir / "root" / name, data), data) << "seed " << seed;
        tftp::Bytes back;
        const auto r = client.read("127.0.0.1", proxy.port(), name, back, data.size());
        ASSERT_TRUE(r.ok()) << "seed " << seed << ": " << r.message;
        EXPECT_EQ(back, data) << "seed " << seed;
        EXPECT_GT(proxy.dropped(), 0);
    }
}

// A block lost in a window: the server names the gap, counts its next window from there, and
// answers a window sent again only once that window is full. Its acknowledgement naming the
// gap, and the one answering the window sent again, are lost too in some cases. Each case costs
// at most two time-outs (one back-off), never the server's own second-long time-out; the copy
// lands whole, and no block past the file's end ever goes out.
TEST(TftpClient, LostGapAcknowledgementsCostAtMostOneBackOff) {
    REQUIRE_ATFTPD();
    struct Case {
        const char* what;
        std::size_t size;
        int block; // the data block lost
        int acks;  // the acknowledgements lost after it
        int mostTimeoutsInARow;
    };
    const Case cases[] = {
        {"the gap named", 1428 * 100, 22, 0, 0},
        {"its acknowledgement lost", 1428 * 100, 22, 1, 2},
        {"that and the answer to the window sent again lost", 1428 * 100, 22, 2, 2},
        {"the same where one more window passes the end", 1428 * 39 + 7, 22, 2, 2},
        {"the same in the first window", 1428 * 100, 6, 2, 2},
    };
    TempDir dir;
    AtftpdServer server(dir / "root");
    ASSERT_TRUE(server.running());
    for (const auto& c : cases) {
        UdpFaultProxy proxy(server.port(), LinkFaults{}, LinkFaults{});
        proxy.dropDataAndNextAcks(c.block, c.acks);
        proxy.startTrace();
        const auto data = randomBytes(c.size, static_cast<std::uint32_t>(c.size));
        const std::string name = "main/0x" + std::to_string(c.block) + std::to_string(c.size);
        // A time-out floor far above any delay a loaded machine puts on a loopback peer, so that
        // only the losses set off time-outs; the server's own time-out far above the client's
        // two, so that only the client can end the silence.
        tftp::Settings s = testSettings();
        s.minTimeoutMs = kQuietFloorMs;
        s.serverTimeoutS = kServerSilenceS;
        tftp::Client client(s);
        const auto w = client.write("127.0.0.1", proxy.port(), name, data);
        ASSERT_TRUE(w.ok()) << c.what << ": " << w.message;
        EXPECT_EQ(w.windowSize, 16);
        EXPECT_EQ(fileBytes(dir / "root" / name, data), data) << c.what;
        EXPECT_LE(w.mostTimeoutsInARow, c.mostTimeoutsInARow) << c.what;
        EXPECT_EQ(w.timeouts, w.mostTimeoutsInARow) << c.what;
        const auto dropped = proxy.droppedAcks();
        ASSERT_EQ(dropped.size(), static_cast<std::size_t>(c.acks)) << c.what;
        if (c.acks > 0) {
            EXPECT_EQ(dropped[0], c.block - 1) << c.what << ": the gap's acknowledgement";
        }
        const int blocks = static_cast<int>(c.size / 1428) + 1;
        for (const TracedPacket& t : proxy.trace()) {
            if (t.toServer && t.opcode == 3) {
                ASSERT_LE(t.block, blocks) << c.what << "\n" << traceText(proxy.trace());
            }
        }
    }
}

// A lock-step peer (tftpd-hpa with every option refused) losing the same packets: no block goes
// past the one unacknowledged, and each loss costs one time-out, as tftpd-hpa answers every
// block sent again.
TEST(TftpClient, LostBlockAndAcknowledgementsInLockStep) {
    if (!haveTftpdHpa()) {
        GTEST_SKIP() << "tftpd-hpa is not unpacked (scripts/install-deps.sh)";
    }
    TempDir dir;
    // Its own time-out (in microseconds) far above the client's, as in the windowed case.
    TftpdHpaServer server(dir / "root",
                          {"--create", "--refuse", "blksize", "--refuse", "tsize", "--refuse",
                           "timeout", "--retransmit", std::to_string(kServerSilenceS * 1000000)});
    ASSERT_TRUE(server.running());
    UdpFaultProxy proxy(server.port(), LinkFaults{}, LinkFaults{});
    proxy.dropDataAndNextAcks(22, 2);
    proxy.startTrace();
    const auto data = randomBytes(512 * 40 + 3, 22);
    tftp::Settings s = testSettings();
    s.minTimeoutMs = kQuietFloorMs;
    tftp::Client client(s);
    const auto w = client.write("127.0.0.1", proxy.port(), "main/0x22", data);
    ASSERT_TRUE(w.ok()) << w.message;
    EXPECT_EQ(w.windowSize, 1);
    EXPECT_EQ(fileBytes(dir / "root/main/0x22", data), data);
    EXPECT_EQ(proxy.droppedAcks(), (std::vector<int>{22, 22}));
    EXPECT_LE(w.mostTimeoutsInARow, 3);
    // Lock-step: a block goes out only once the one before it is acknowledged.
    int acked = 0;
    for (const TracedPacket& t : proxy.trace()) {
        if (!t.toServer && t.opcode == 4 && !t.dropped) {
            acked = std::max(acked, t.block);
        } else if (t.toServer && t.opcode == 3) {
            ASSERT_LE(t.block, acked + 1) << traceText(proxy.trace());
        }
    }
}

// Every packet doubled: no acknowledgement, however often it comes, sets off a resend.
TEST(TftpClient, DuplicatesDoNotMultiplyTraffic) {
    REQUIRE_ATFTPD();
    TempDir dir;
    AtftpdServer server(dir / "root", {"--no-windowsize"});
    ASSERT_TRUE(server.running());
    UdpFaultProxy proxy(server.port(), LinkFaults{0, 1.0, 0, 0}, LinkFaults{0, 1.0, 0, 0});
    const auto data = randomBytes(1428 * 200, 7);
    // Nothing is lost: with a floor no scheduling delay reaches, no time-out sends a block again.
    tftp::Settings s = testSettings();
    s.minTimeoutMs = kQuietFloorMs;
    tftp::Client client(s);
    const auto w = client.write("127.0.0.1", proxy.port(), "main/0x8000", data);
    ASSERT_TRUE(w.ok()) << w.message;
    EXPECT_EQ(fileBytes(dir / "root/main/0x8000", data), data);
    // One request and 201 blocks; a resend storm would be several times that.
    EXPECT_LT(proxy.packetsFromClients(), 201 + 1 + 40);
}

TEST(TftpClient, ServerErrorTextIsTheMessage) {
    REQUIRE_ATFTPD();
    TempDir dir;
    AtftpdServer server(dir / "root");
    ASSERT_TRUE(server.running());
    std::filesystem::permissions(dir / "root/main", std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
    if (::getuid() != 0) {
        std::filesystem::permissions(dir / "root/main", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    tftp::Client client(testSettings());
    const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", randomBytes(10, 1));
    EXPECT_EQ(w.outcome, tftp::Outcome::ServerError);
    EXPECT_FALSE(w.message.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "root/main/0x66000"));

    tftp::Bytes back;
    const auto r = client.read("127.0.0.1", server.port(), "main/missing", back, 100);
    EXPECT_EQ(r.outcome, tftp::Outcome::ServerError);
    EXPECT_FALSE(r.message.empty());
}

TEST(TftpClient, ClosedAndSilentPortsAreNoAnswer) {
    // Nothing bound: the port-unreachable report ends the request at once.
    tftp::Client client(testSettings());
    auto w = client.write("127.0.0.1", freeUdpPort(), "main/0x66000", randomBytes(10, 1));
    EXPECT_EQ(w.outcome, tftp::Outcome::NoAnswer);

    // Bound, but never answering: every attempt times out.
    std::uint16_t silentPort = 0;
    const int fd = bindLoopback(SOCK_DGRAM, silentPort);
    w = client.write("127.0.0.1", silentPort, "main/0x66000", randomBytes(10, 1));
    EXPECT_EQ(w.outcome, tftp::Outcome::NoAnswer);
    ::close(fd);

    w = client.write("300.1.1.1", 69, "main/0x66000", randomBytes(10, 1));
    EXPECT_EQ(w.outcome, tftp::Outcome::Failed);
}

// A cancel in the middle stops the transfer and tells the server with an ERROR packet.
TEST(TftpClient, CancelStopsAndTellsTheServer) {
    REQUIRE_ATFTPD();
    TempDir dir;
    AtftpdServer server(dir / "root", {"--no-windowsize"});
    ASSERT_TRUE(server.running());
    // 2 ms each way and one block per round trip: 4 MiB would take many seconds.
    UdpFaultProxy proxy(server.port(), LinkFaults{0, 0, 0, 2000}, LinkFaults{0, 0, 0, 2000});
    std::atomic<bool> cancel{false};
    std::uint64_t lastDone = 0;
    tftp::Client client(testSettings());
    client.setCancelFlag(&cancel);
    client.setProgress([&](std::uint64_t done, std::uint64_t) {
        lastDone = done;
        if (done > 50000) {
            cancel = true;
        }
    });
    const auto data = randomBytes(4 << 20, 3);
    const auto w = client.write("127.0.0.1", proxy.port(), "main/0x8000", data);
    EXPECT_EQ(w.outcome, tftp::Outcome::Cancelled);
    EXPECT_LT(lastDone, data.size());
    // The proxy reads the last packet on a thread of its own.
    std::vector<unsigned char> last;
    for (int i = 0; i < 200 && (last.size() < 4 || last[1] != 5); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        last = proxy.lastFromClient();
    }
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(last[1], 5) << "the last packet to the server is an ERROR";
}
