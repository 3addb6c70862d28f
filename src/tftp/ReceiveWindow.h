#pragma once

#include <cstdint>
#include <optional>

namespace tftp {

// The receiving side of a read: which block is wanted, when to acknowledge, and what the
// retransmission timer is to learn. It sends nothing and reads no clock: times are
// milliseconds from any fixed point, given by the caller.
class ReceiveWindow {
public:
    explicit ReceiveWindow(std::uint64_t window);

    // The acknowledgement of the options (block 0), sent at `nowMs`.
    void optionsAcknowledged(double nowMs);

    // Whether a DATA packet numbered `number` is the block wanted next.
    bool isExpected(std::uint16_t number) const {
        return number == static_cast<std::uint16_t>(m_expected & 0xFFFF);
    }

    struct DataEffect {
        bool take = false;     // the block wanted: its bytes follow those taken
        bool finished = false; // it was the last (shorter than a block)
        // Send this acknowledgement now (at the time given).
        std::optional<std::uint64_t> ack;
        double roundTripMs = -1;     // the last acknowledgement, sent once, was answered
        bool answeredResent = false; // the last acknowledgement went more than once
        // In lock-step, a block came again after an acknowledgement sent again was answered:
        // both copies were answered, the first after this long (negative: no such proof).
        double pauseMs = -1;
    };
    // A DATA packet numbered `number` came at `nowMs`; `last` when it is shorter than a block.
    DataEffect onData(std::uint16_t number, bool last, double nowMs);
    // A retransmission time-out at `nowMs`: the acknowledgement to send again (RFC 1350), so that
    // a server that answers a repeated acknowledgement goes on at once.
    std::uint64_t onTimeout(double nowMs);

    std::uint64_t taken() const { return m_expected - 1; }
    int timeoutsInARow() const { return m_timeoutsInARow; }

private:
    void acknowledge(double nowMs, bool fresh);

    std::uint64_t m_window;
    std::uint64_t m_expected = 1; // the next block wanted
    std::uint64_t m_inWindow = 0; // blocks taken since the last acknowledgement
    bool m_gapReported = false;   // the current gap was already answered with an acknowledgement
    int m_timeoutsInARow = 0;
    // The last acknowledgement went once: the next block times the round trip.
    bool m_ackFresh = false;
    double m_ackSentAt = 0;
    // The last acknowledgement went again on a time-out; when it first went.
    bool m_ackResent = false;
    double m_firstAckAt = 0;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    // In lock-step, the first block taken after an acknowledgement sent again: a second copy of
    // it shows that the first acknowledgement was answered and the resend was not needed.
    std::uint64_t m_answeredResent = kNone;
    double m_answeredResentMs = 0;
};

} // namespace tftp
