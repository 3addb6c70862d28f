// The windows of both directions driven by sequences of packets and time-outs, with the time
// given: no sockets, no clocks.
#include "tftp/ReceiveWindow.h"
#include "tftp/SendWindow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Runs `script` against a window of `blocks` blocks, `window` at a time, on a link whose round
// trip is `srtt` ms. Steps, separated by blanks:
//   "@T"   the time is now T ms; every block the window lets out goes at once
//   "aN"   an acknowledgement numbered N comes
//   "t"    a retransmission time-out
//   "w"    the time the window asked to be woken at comes (the time moves there)
// Returns the blocks sent, in order, as "1-16 17 3-5", and the window's state after the script
// in `window`.
std::string sendScript(tftp::SendWindow& w, const std::string& script, double srtt) {
    double now = 0;
    std::string sentText;
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;
    auto flushRun = [&] {
        if (runStart == 0) {
            return;
        }
        sentText += (sentText.empty() ? "" : " ") + std::to_string(runStart);
        if (runEnd != runStart) {
            sentText += "-" + std::to_string(runEnd);
        }
        runStart = runEnd = 0;
    };
    auto sendAll = [&] {
        for (std::uint64_t b = w.nextToSend(); b != 0; b = w.nextToSend()) {
            if (runStart != 0 && b == runEnd + 1) {
                runEnd = b;
            } else {
                flushRun();
                runStart = runEnd = b;
            }
            w.sent(b, now);
        }
    };
    sendAll();
    std::istringstream in(script);
    for (std::string step; in >> step;) {
        switch (step[0]) {
        case '@':
            now = std::stod(step.substr(1));
            break;
        case 'a':
            w.onAck(static_cast<std::uint16_t>(std::stoul(step.substr(1))), now, srtt);
            break;
        case 't':
            w.onTimeout(now);
            break;
        case 'w':
            if (const auto at = w.wakeAtMs(srtt)) {
                now = *at;
                w.onWake(now, srtt);
            }
            break;
        }
        flushRun();
        sendAll();
    }
    flushRun();
    return sentText;
}

} // namespace

// What goes out after each acknowledgement and time-out, against servers that acknowledge each
// window's end and name a gap once (RFC 7440), on a link with a 2 ms round trip.
TEST(SendWindow, SendsWhatEachSequenceCallsFor) {
    const struct {
        const char* what;
        std::uint64_t blocks;
        std::uint64_t window;
        const char* script;
        const char* sent;
        std::uint64_t acked;
        int retransmissions;
    } cases[] = {
        {"clean windows", 40, 16, "@2 a16 @4 a32 @6 a40", "1-16 17-32 33-40", 40, 0},
        {"lock-step", 3, 1, "@2 a1 @4 a2 @6 a3", "1 2 3", 3, 0},
        {"a gap named in the window goes back at once", 40, 16, "@2 a16 @4 a21", "1-16 17-32 22-37",
         21, 11},
        {"a copy of the window's acknowledgement right after it waits", 40, 16,
         "@2 a16 @2.1 a16 @4 a32", "1-16 17-32 33-40", 32, 0},
        {"the third copy of an acknowledgement is a loss", 40, 16, "@2 a16 @2.1 a16 @2.2 a16",
         "1-16 17-32 17-32", 16, 16},
        {"a repeat long after the window went out is a loss", 40, 16, "@2 a16 @4.5 a16",
         "1-16 17-32 17-32", 16, 16},
        {"a repeat with no answer in a round trip and a half is a loss", 40, 16,
         "@2 a16 @2.1 a16 w", "1-16 17-32 17-32", 16, 16},
        {"a repeat followed by progress costs nothing (the wake is then a probe)", 40, 16,
         "@2 a16 @2.1 a16 @4 a32 w", "1-16 17-32 33-40 40", 32, 1},
        {"the window goes once for each repeat", 40, 16, "@2 a16 @2.1 a16 @2.2 a16 @2.3 a16",
         "1-16 17-32 17-32", 16, 16},
        {"an unanswered window gets its last block as a probe", 40, 16, "@2 a16 w", "1-16 17-32 32",
         16, 1},
        {"one probe, then the time-out sends the window", 40, 16, "@2 a16 w w @30 t",
         "1-16 17-32 32 17-32", 16, 17},
        {"a time-out sends the window again", 20, 16, "@25 t", "1-16 1-16", 0, 16},
        {"two in a row reach one window further", 40, 16, "@25 t @75 t", "1-16 1-16 1-32", 0, 32},
        {"an acknowledgement after a time-out may answer a duplicate: progress", 40, 16,
         "@2 a16 @25 t @26 a20", "1-16 17-32 17-32 33-36", 20, 16},
        {"...but names a gap when no progress follows in a round trip and a half", 40, 16,
         "@2 a16 @25 t @26 a20 w", "1-16 17-32 17-32 33-36 21-36", 20, 32},
        {"a late acknowledgement changes nothing", 40, 16, "@2 a16 @3 a10", "1-16 17-32", 16, 0},
        {"block by block in a window is progress", 20, 16, "@2 a1 @2.1 a2 @2.2 a3", "1-16 17 18 19",
         3, 0},
    };
    for (const auto& c : cases) {
        tftp::SendWindow w(c.blocks, c.window);
        EXPECT_EQ(sendScript(w, c.script, 2), c.sent) << c.what;
        EXPECT_EQ(w.acked(), c.acked) << c.what;
        EXPECT_EQ(w.retransmissions(), c.retransmissions) << c.what;
    }
}

// What the timer is told: round trips of blocks sent once, answers to copies, and the pause a
// lock-step device proves by answering two copies of one block.
TEST(SendWindow, TellsTheTimerWhatTheAnswersProve) {
    {
        tftp::SendWindow w(3, 1);
        w.sent(1, 0);
        const auto e = w.onAck(1, 3, 2);
        EXPECT_DOUBLE_EQ(e.roundTripMs, 3);
        EXPECT_FALSE(e.answeredResent);
        EXPECT_LT(w.onAck(1, 3.1, 2).pauseMs, 0) << "a copy of the answer to a block sent once";
    }
    {
        // A flash erase: block 1 answered after a second, its copies too.
        tftp::SendWindow w(3, 1);
        w.sent(1, 0);
        w.onTimeout(20);
        w.sent(w.nextToSend(), 20);
        const auto first = w.onAck(1, 1000, 2);
        EXPECT_LT(first.roundTripMs, 0) << "Karn: no round trip from a block sent twice";
        EXPECT_TRUE(first.answeredResent);
        EXPECT_DOUBLE_EQ(w.onAck(1, 1001, 2).pauseMs, 1000);
        EXPECT_EQ(w.copies(1), 2);
    }
}

// Every block numbered from 1 and past 65535: the numbers wrap, the window does not.
TEST(SendWindow, BlockNumbersWrap) {
    const std::uint64_t blocks = 70000;
    tftp::SendWindow w(blocks, 16);
    double now = 0;
    while (!w.done()) {
        std::uint64_t last = 0;
        for (std::uint64_t b = w.nextToSend(); b != 0; b = w.nextToSend()) {
            w.sent(b, now);
            last = b;
        }
        now += 2;
        ASSERT_TRUE(w.onAck(static_cast<std::uint16_t>(last & 0xFFFF), now, 2).progress) << last;
    }
    EXPECT_EQ(w.acked(), blocks);
    EXPECT_EQ(w.retransmissions(), 0);
}

// The reader: which acknowledgements go, for which blocks, and what the timer is told.
// Steps: "dN" DATA numbered N of a full block, "lN" the last (short) one, "t" a time-out,
// "@T" the time. Returns the acknowledgements sent, as "0 16 32 t16".
TEST(ReceiveWindow, AcknowledgesWhatEachSequenceCallsFor) {
    const struct {
        const char* what;
        std::uint64_t window;
        const char* script;
        const char* acks;
        std::uint64_t taken;
    } cases[] = {
        {"each window's end and the last block", 4, "d1 d2 d3 d4 d5 l6", "4 6", 6},
        {"a gap is named once", 4, "d1 d3 d4 d2 d3 d4 d5", "1 5", 5},
        {"a block far ahead names no gap", 4, "d1 d9", "", 1},
        {"a time-out sends the last acknowledgement again", 4, "d1 d2 t t d3", "t2 t2", 3},
        {"lock-step", 1, "d1 d2 l3", "1 2 3", 3},
        {"a repeated block is not taken twice", 1, "d1 d1 d2", "1 2", 2},
    };
    for (const auto& c : cases) {
        tftp::ReceiveWindow w(c.window);
        std::string acks;
        double now = 0;
        std::istringstream in(c.script);
        for (std::string step; in >> step;) {
            std::optional<std::uint64_t> ack;
            bool onTimeout = false;
            if (step[0] == '@') {
                now = std::stod(step.substr(1));
                continue;
            }
            if (step[0] == 't') {
                ack = w.onTimeout(now);
                onTimeout = true;
            } else {
                ack = w.onData(static_cast<std::uint16_t>(std::stoul(step.substr(1))),
                               step[0] == 'l', now)
                          .ack;
            }
            if (ack) {
                acks += (acks.empty() ? "" : " ") + std::string(onTimeout ? "t" : "") +
                        std::to_string(*ack);
            }
        }
        EXPECT_EQ(acks, c.acks) << c.what;
        EXPECT_EQ(w.taken(), c.taken) << c.what;
    }
}

// In lock-step, a block that comes twice after an acknowledgement sent again proves that the
// first acknowledgement was answered, after how long.
TEST(ReceiveWindow, ProvesThePauseOfASlowServer) {
    tftp::ReceiveWindow w(1);
    w.optionsAcknowledged(0);
    EXPECT_DOUBLE_EQ(w.onData(1, false, 2).roundTripMs, 2);
    EXPECT_EQ(w.onTimeout(22), 1u);
    EXPECT_EQ(w.onTimeout(62), 1u);
    const auto first = w.onData(2, false, 900);
    EXPECT_TRUE(first.take);
    EXPECT_LT(first.roundTripMs, 0);
    EXPECT_TRUE(first.answeredResent);
    const auto copy = w.onData(2, false, 901);
    EXPECT_FALSE(copy.take);
    EXPECT_DOUBLE_EQ(copy.pauseMs, 898);
}
