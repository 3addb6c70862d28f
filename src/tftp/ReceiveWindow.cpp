/*
 * Keeps one counter, the next block wanted, which moves only when exactly that block arrives. The
 * caller reports packets and time-outs and sends whatever acknowledgement comes back. Each passes
 * through acknowledge(), which notes its time and whether the next block may time the round trip,
 * so optionsAcknowledged() must precede the first block for that one to be timed.
 */
#include "tftp/ReceiveWindow.h"

#include <algorithm>

namespace tftp {

ReceiveWindow::ReceiveWindow(std::uint64_t window) : m_window(std::max<std::uint64_t>(1, window)) {}

void ReceiveWindow::acknowledge(double nowMs, bool fresh) {
    m_ackSentAt = nowMs;
    m_ackFresh = fresh;
}

void ReceiveWindow::optionsAcknowledged(double nowMs) {
    acknowledge(nowMs, true);
}

ReceiveWindow::DataEffect ReceiveWindow::onData(std::uint16_t number, bool last, double nowMs) {
    DataEffect e;
    // The difference wraps at 16 bits, so numbering may roll over: with block 65536 wanted, number
    // 0 gives 0, while a late 65535 gives 65535, not a small step ahead.
    const std::uint64_t delta = static_cast<std::uint16_t>(number - (m_expected & 0xFFFF));
    if (delta != 0) {
        if (m_answeredResent != kNone && number == (m_answeredResent & 0xFFFF)) {
            e.pauseMs = m_answeredResentMs;
            m_answeredResent = kNone;
        }
        if (delta <= m_window && !m_gapReported) {
            // A block was skipped: tell the server where to go on from (RFC 7440).
            e.ack = m_expected - 1;
            acknowledge(nowMs, false);
            m_inWindow = 0;
            m_gapReported = true;
        }
        return e;
    }
    if (m_ackFresh) {
        e.roundTripMs = std::max(0.0, nowMs - m_ackSentAt);
        m_ackFresh = false;
    } else {
        e.answeredResent = true;
        if (m_ackResent && m_window == 1) {
            m_answeredResent = m_expected;
            m_answeredResentMs = m_firstAckAt >= 0 ? nowMs - m_firstAckAt : 0;
        }
    }
    m_ackResent = false;
    e.take = true;
    ++m_expected;
    ++m_inWindow;
    m_gapReported = false;
    m_timeoutsInARow = 0;
    if (last) {
        e.ack = m_expected - 1;
        e.finished = true;
        acknowledge(nowMs, false);
    } else if (m_inWindow >= m_window) {
        e.ack = m_expected - 1;
        acknowledge(nowMs, true);
        m_inWindow = 0;
    }
    return e;
}

std::uint64_t ReceiveWindow::onTimeout(double nowMs) {
    ++m_timeoutsInARow;
    if (!m_ackResent) {
        // Later time-outs in a row leave this alone, or the pause would be measured from a resend.
        m_firstAckAt = m_ackSentAt;
        m_ackResent = true;
    }
    acknowledge(nowMs, false);
    m_inWindow = 0;
    m_answeredResent = kNone;
    return m_expected - 1;
}

} // namespace tftp
