#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tftp {

// The sending side of a write: which blocks went out, which are acknowledged, and what goes out
// next, after every acknowledgement and time-out. It sends nothing and reads no clock: times are
// milliseconds from any fixed point, given by the caller, and what the retransmission timer is
// to learn comes back in the effects.
class SendWindow {
public:
    // `blocks` numbered from 1 (the last one shorter than a block, maybe empty), at most `window`
    // of them past the last acknowledged.
    SendWindow(std::uint64_t blocks, std::uint64_t window);

    // The block to send now; 0 when the window is full or every block went out.
    std::uint64_t nextToSend() const;
    // `block`, from nextToSend(), went out at `nowMs`.
    void sent(std::uint64_t block, double nowMs);

    struct AckEffect {
        bool progress = false; // the window moved on: the time-out starts again
        // A block sent once was answered: its round trip (negative: none measured).
        double roundTripMs = -1;
        // A block sent more than once was answered: no round trip, the back-off stays.
        bool answeredResent = false;
        // The answers to two copies of one block came: the first copy was answered after this
        // long, and sending it again was not needed (negative: no such proof).
        double pauseMs = -1;
    };
    // An acknowledgement numbered `number` came at `nowMs`; `srttMs` is the smoothed round trip
    // (0 when none was measured).
    AckEffect onAck(std::uint16_t number, double nowMs, double srttMs);
    // A retransmission time-out at `nowMs`: everything after the acknowledged goes again.
    void onTimeout(double nowMs);
    // When to look again before the time-out, `srttMs` being the smoothed round trip (0: none
    // measured): an acknowledgement that may name a gap or not (a repeated one, not yet taken
    // for a loss, or one that may answer a duplicate) is taken for a gap if no progress came by
    // then; a window sent whole and not answered in two round trips has its
    // last block sent again once, as a probe (the server that lacks it answers the window, the
    // one whose answer was lost answers again, the one that saw a gap names it again).
    std::optional<double> wakeAtMs(double srttMs) const;
    // That time came (at `nowMs`): what goes out next is set.
    void onWake(double nowMs, double srttMs);

    std::uint64_t blocks() const { return m_blocks; }
    std::uint64_t acked() const { return m_acked; }
    std::uint64_t highest() const { return m_highest; }
    bool done() const { return m_acked == m_blocks; }
    // Every block went out at least once.
    bool allSent() const { return m_highest == m_blocks; }
    // Every block went out and the unacknowledged ones fit in the last window: only the end's
    // acknowledgement is missing.
    bool waitingForTheEnd() const { return allSent() && m_acked + m_window >= m_blocks; }
    int timeoutsInARow() const { return m_timeoutsInARow; }
    // Blocks sent again, all told.
    int retransmissions() const { return m_retransmissions; }
    // Copies sent of `block` (at most 255).
    int copies(std::uint64_t block) const { return block <= m_blocks ? m_sends[block] : 0; }

private:
    bool mayAnswerDuplicate(std::uint64_t block) const;
    void goBack(std::uint64_t from);

    std::uint64_t m_blocks;
    std::uint64_t m_window;
    std::vector<double> m_firstSentAt;
    std::vector<double> m_sentAt;
    std::vector<unsigned char> m_sends;

    std::uint64_t m_acked = 0;   // every block up to here is acknowledged
    std::uint64_t m_next = 1;    // the next block to send
    std::uint64_t m_highest = 0; // the highest block sent so far
    // How far past `m_acked` blocks go out: one window; two after a second time-out in a row.
    std::uint64_t m_reach;
    int m_timeoutsInARow = 0;
    int m_retransmissions = 0;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    // A gap after this block was answered already.
    std::uint64_t m_resentFrom = kNone;
    // The server acknowledged a whole window at its end. Such a server (RFC 7440) starts its
    // next window at every acknowledgement it sends: at a window's end, at a gap (the last block
    // in order; it drops the blocks after the gap), and when a duplicate comes. So an
    // acknowledgement before the window's end names a gap, or answers a duplicate. Until then,
    // as for a server that acknowledges block by block, such one is progress.
    bool m_windowed = false;
    // Blocks up to here went out again on a time-out, while the server may have held them.
    std::uint64_t m_resentBlind = 0;
    // After a return to a gap, the block whose acknowledgement ends it: until then the blocks
    // sent again may reach the server as duplicates, if it held them after all (a duplicated
    // packet can pass for a gap). A second gap within is still taken, a third not until the
    // recovery is over.
    std::uint64_t m_recovering = 0;
    bool m_nested = false;
    // Copies of the acknowledgement of `m_acked` after the one that moved the window there.
    int m_repeats = 0;
    // An acknowledgement that may name a gap, or not, came last: if no progress comes a round
    // trip and a half after the last block went out, it is taken for a gap.
    bool m_suspect = false;
    // The window's last block went out again as a probe since the last progress or time-out;
    // `m_probe` is the block to send as one (0: none).
    bool m_probed = false;
    std::uint64_t m_probe = 0;
    // In lock-step, a block sent again whose acknowledgement came, and how long after its first
    // copy: when a second acknowledgement of it follows, both copies were answered.
    std::uint64_t m_answeredResent = kNone;
    double m_answeredResentMs = 0;
};

} // namespace tftp
