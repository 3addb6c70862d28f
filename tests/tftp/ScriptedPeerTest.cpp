// The client against a scripted server, for what real servers do not do on demand.
#include "support/ScriptedTftpServer.h"
#include "support/UdpFaultProxy.h"
#include "tftp/TftpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using testing_support::LinkFaults;
using testing_support::ScriptedTftpServer;
using testing_support::ServerScript;
using testing_support::UdpFaultProxy;

namespace {

tftp::Bytes pattern(std::size_t n) {
    tftp::Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<unsigned char>((i * 29 + (i >> 9)) & 0xFF);
    }
    return out;
}

tftp::Settings quick() {
    tftp::Settings s;
    s.requestAttempts = 2;
    s.requestTimeoutMs = 100;
    return s;
}

// Copies the server took of each block after the first (the first teaches the timer).
double copiesPerBlockAfterTheFirst(const ScriptedTftpServer& server) {
    int blocks = 0;
    int copies = 0;
    for (const auto& [block, n] : server.dataPerBlock()) {
        if (block > 1) {
            ++blocks;
            copies += n;
        }
    }
    return blocks ? static_cast<double>(copies) / blocks : 0;
}

// The server thread counts what it read on its own time; this waits for it.
template <class F> void waitFor(F done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

// An OACK that does not parse is reported as what the server sent, at once, not as silence.
TEST(ScriptedPeer, MalformedOackIsReportedAsSent) {
    const std::vector<tftp::Bytes> answers = {
        {0, 6, 'b', 'l', 'k', 's', 'i', 'z', 'e'},          // no final zero byte
        {0, 6, 'b', 'l', 'k', 's', 'i', 'z', 'e', 0},       // a name without its value
        {0, 6, 't', 's', 'i', 'z', 'e', 0, '1', 0, 'x', 0}, // an odd number of strings
    };
    for (const auto& raw : answers) {
        ServerScript script;
        script.rawAnswer = raw;
        ScriptedTftpServer server(script);
        tftp::Client client(quick());
        const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", pattern(100));
        EXPECT_EQ(w.outcome, tftp::Outcome::Failed) << w.message;
        EXPECT_NE(w.message.find("malformed OACK"), std::string::npos) << w.message;
        EXPECT_NE(w.message.find("size"), std::string::npos) << w.message;
        EXPECT_EQ(server.requests(), 1) << "answered at the first request";
    }
}

// A read-back block longer than agreed fails the read and tells the server, as every other
// failure does.
TEST(ScriptedPeer, LongerBlockOnReadIsAnsweredWithAnError) {
    ServerScript script;
    script.longBlock = true;
    ScriptedTftpServer server(script);
    server.setFile("main/0x66000", pattern(3000));
    tftp::Client client(quick());
    tftp::Bytes back;
    const auto r = client.read("127.0.0.1", server.port(), "main/0x66000", back, 3001);
    EXPECT_EQ(r.outcome, tftp::Outcome::Failed);
    EXPECT_NE(r.message.find("longer than agreed"), std::string::npos) << r.message;
    waitFor([&] { return server.errorsReceived() > 0; });
    EXPECT_EQ(server.errorsReceived(), 1);
}

// A device slow to acknowledge (a flash commit) gets each block about once: the backed-off
// time-out is kept until a block sent once is answered (Karn's rule).
TEST(ScriptedPeer, SlowAcknowledgementsCostNoResends) {
    const struct {
        int delayMs;
        std::size_t blocks;
    } cases[] = {{30, 30}, {150, 10}, {1000, 4}};
    for (const auto& c : cases) {
        ServerScript script;
        script.grantBlock = 512;
        script.ackDelayMs = c.delayMs;
        script.ownTimeoutMs = 5000;
        ScriptedTftpServer server(script);
        const auto data = pattern(512 * c.blocks + 100);
        tftp::Client client(quick());
        const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", data);
        ASSERT_TRUE(w.ok()) << c.delayMs << " ms: " << w.message;
        EXPECT_EQ(server.file("main/0x66000"), data);
        EXPECT_LE(copiesPerBlockAfterTheFirst(server), 1.25) << c.delayMs << " ms";
    }
}

// A server that grants a window but acknowledges every block gets each block once: an
// acknowledgement that moves the window on is progress, not a gap.
TEST(ScriptedPeer, BlockByBlockAcknowledgementsInAWindowAreProgress) {
    ServerScript script;
    script.grantWindow = 16;
    script.ackEveryBlock = true;
    ScriptedTftpServer server(script);
    const auto data = pattern(1428 * 200 + 5);
    // Nothing is lost: with a floor no scheduling delay reaches, no time-out sends a window again.
    tftp::Settings s = quick();
    s.minTimeoutMs = 1000;
    tftp::Client client(s);
    const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", data);
    ASSERT_TRUE(w.ok()) << w.message;
    EXPECT_EQ(w.windowSize, 16);
    EXPECT_EQ(server.file("main/0x66000"), data);
    EXPECT_LE(copiesPerBlockAfterTheFirst(server), 1.05);
}

// Windowed servers that answer every block out of order (a gap or a duplicate), with their
// last acknowledgement again or with one of the last block in order (RFC 7440), and count their
// windows from their ends. A block is lost, then the first few answers to the blocks after it,
// or all of them: each time-out sends the window again, at most two in a row, and no more. (A
// client going back for every answer to a duplicate would send every later window twice.)
TEST(ScriptedPeer, LostGapAcknowledgementsInAWindowCostLittle) {
    for (const bool inOrder : {false, true}) {
        for (const int acks : {0, 2, 16}) {
            ServerScript script;
            script.grantWindow = 16;
            script.gapAckInOrder = inOrder;
            // The server's own time-out outlasts the client's first two (below).
            script.ownTimeoutMs = 10000;
            ScriptedTftpServer server(script);
            UdpFaultProxy proxy(server.port(), LinkFaults{}, LinkFaults{});
            proxy.dropDataAndNextAcks(22, acks);
            const auto data = pattern(1428 * 100 + 5);
            // A time-out floor that no scheduling delay of a loopback peer reaches: only the
            // losses set off time-outs.
            tftp::Settings s = quick();
            s.minTimeoutMs = 1000;
            tftp::Client client(s);
            const auto w = client.write("127.0.0.1", proxy.port(), "main/0x66000", data);
            const std::string what = std::string(inOrder ? "in order" : "last again") + ", " +
                                     std::to_string(acks) + " acknowledgements lost";
            ASSERT_TRUE(w.ok()) << what << ": " << w.message;
            EXPECT_EQ(server.file("main/0x66000"), data) << what;
            EXPECT_LE(w.mostTimeoutsInARow, 2) << what;
            EXPECT_LE(copiesPerBlockAfterTheFirst(server), 1 + 2 * 16 / 99.0) << what;
            EXPECT_EQ(proxy.droppedAcks().size(), static_cast<std::size_t>(acks)) << what;
        }
    }
}

// A device that pauses now and then longer than the time-out's floor: once a resend proved
// unnecessary, the floor rises and the later pauses cost nothing.
TEST(ScriptedPeer, UnnecessaryResendsRaiseTheFloor) {
    ServerScript script;
    script.grantBlock = 512;
    script.ackDelayMs = 60;
    for (int b = 5; b <= 80; b += 5) {
        script.slowBlocks.push_back(b);
    }
    script.ownTimeoutMs = 5000;
    ScriptedTftpServer server(script);
    const auto data = pattern(512 * 85);
    std::vector<std::string> log;
    tftp::Client client(quick());
    client.setLog([&](const std::string& line) { log.push_back(line); });
    const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", data);
    ASSERT_TRUE(w.ok()) << w.message;
    EXPECT_GE(w.timeoutFloorMs, 60);
    const auto copies = server.dataPerBlock();
    for (int b : {70, 75, 80}) {
        EXPECT_EQ(copies.at(b), 1) << "block " << b;
    }
    EXPECT_FALSE(log.empty());
}

// On its own time-out the reader sends its last ACK again: a server that answers it goes on
// at once, long before its own timer would have fired.
TEST(ScriptedPeer, ReaderRepeatsItsAcknowledgement) {
    ServerScript script;
    script.grantBlock = 512;
    script.loseDataPacket = 3;
    script.ownTimeoutMs = 5000;
    ScriptedTftpServer server(script);
    const auto data = pattern(512 * 10 + 1);
    server.setFile("main/0x66000", data);
    tftp::Client client(quick());
    tftp::Bytes back;
    const auto r = client.read("127.0.0.1", server.port(), "main/0x66000", back, data.size());
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(back, data);
    EXPECT_EQ(server.ownTimeouts(), 0);
}

// A server that makes progress at a trickle cannot hold the client past the bound.
TEST(ScriptedPeer, TrickleEndsAtTheBound) {
    ServerScript script;
    script.grantBlock = 8;
    script.ackDelayMs = 10;
    ScriptedTftpServer server(script);
    tftp::Settings s = quick();
    s.blockSize = 8;
    s.boundFloorMs = 300;
    s.boundRateBytesPerS = 1 << 30;
    tftp::Client client(s);
    const auto w = client.write("127.0.0.1", server.port(), "main/0x66000", pattern(20000));
    EXPECT_EQ(w.outcome, tftp::Outcome::TimedOut);
    EXPECT_NE(w.message.find("bound"), std::string::npos) << w.message;
    EXPECT_FALSE(w.unconfirmed);
}

// The last acknowledgement lost, to a device that answers a repeat of the last block: the
// client asks again and the write ends confirmed, with no read-back needed; in a window and in
// lock-step.
TEST(ScriptedPeer, LostFinalAcknowledgementIsAskedForAgain) {
    for (const int window : {1, 16}) {
        ServerScript script;
        script.grantWindow = window;
        // Far longer than any time-out of the client's: only the client decides.
        script.dallyMs = 10000;
        ScriptedTftpServer server(script);
        UdpFaultProxy proxy(server.port(), LinkFaults{}, LinkFaults{});
        proxy.dropFinalAcks(1);
        const auto data = pattern(1428 * 40 + 9);
        tftp::Client client(quick());
        const auto w = client.write("127.0.0.1", proxy.port(), "main/0x66000", data);
        ASSERT_TRUE(w.ok()) << "window " << window << ": " << w.message;
        EXPECT_FALSE(w.unconfirmed) << window;
        EXPECT_EQ(proxy.finalAcksDropped(), 1) << window;
        EXPECT_EQ(server.file("main/0x66000"), data) << window;
    }
}
