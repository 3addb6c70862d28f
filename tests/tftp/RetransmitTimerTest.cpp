#include "tftp/RetransmitTimer.h"

#include <gtest/gtest.h>

#include <string>

// Events in order, one letter each: 's' a round trip of `sampleMs`, 'b' a time-out, 'r' an
// answer to a packet sent again, 'u' an unnecessary resend whose first copy took `pauseMs`, in an
// operation bound to 30 s.
TEST(RetransmitTimer, FollowsItsEvents) {
    const struct {
        const char* events;
        double sampleMs;
        double pauseMs;
        int timeoutMs;
        int floorMs;
    } cases[] = {
        {"", 1, 0, 400, 20},             // nothing measured: the initial value
        {"s", 1, 0, 20, 20},             // a fast peer: the floor
        {"s", 100, 0, 300, 20},          // srtt + 4 * rttvar
        {"sb", 1, 0, 40, 20},            // a time-out doubles
        {"sbb", 1, 0, 80, 20},           // and again
        {"sbrb", 1, 0, 40, 20},          // an answer came after it: kept, not doubled (Karn)
        {"sbrbb", 1, 0, 80, 20},         // two in a row without an answer: doubled
        {"sbbs", 1, 0, 20, 20},          // a measured round trip ends the back-off
        {"sbbbbbbbbbb", 1, 0, 2000, 20}, // never past the ceiling
        {"su", 1, 60, 90, 90},           // raised at once to half again the pause
        {"suuu", 1, 60, 90, 90},         // the same pause again changes nothing
        {"su", 1, 1000, 1500, 1500},     // past the ceiling, which rises with it
        {"su", 1, 10, 20, 20},           // a pause below the floor leaves it
        {"sub", 1, 1000, 2000, 1500},    // backing off is bounded by the raised ceiling
        {"su", 1, 50000, 30000, 30000},  // never above the operation's bound
    };
    for (const auto& c : cases) {
        tftp::RetransmitTimer t(400, 20, 2000);
        for (const char* e = c.events; *e; ++e) {
            switch (*e) {
            case 's':
                t.sample(c.sampleMs);
                break;
            case 'b':
                t.backOff();
                break;
            case 'r':
                t.answeredResent();
                break;
            case 'u':
                t.unnecessaryRetransmission(c.pauseMs, 30000);
                break;
            }
        }
        EXPECT_EQ(t.timeoutMs(), c.timeoutMs) << c.events << " " << c.sampleMs;
        EXPECT_EQ(t.floorMs(), c.floorMs) << c.events << " " << c.sampleMs;
    }
}
