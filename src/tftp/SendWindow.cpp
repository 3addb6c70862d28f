#include "tftp/SendWindow.h"

#include <algorithm>

namespace tftp {

SendWindow::SendWindow(std::uint64_t blocks, std::uint64_t window)
    : m_blocks(blocks), m_window(std::max<std::uint64_t>(1, window)), m_firstSentAt(blocks + 1),
      m_sentAt(blocks + 1), m_sends(blocks + 1, 0), m_reach(m_window) {}

std::uint64_t SendWindow::nextToSend() const {
    if (m_probe != 0) {
        return m_probe;
    }
    return m_next <= m_blocks && m_next <= m_acked + m_reach ? m_next : 0;
}

void SendWindow::sent(std::uint64_t block, double nowMs) {
    if (block == 0 || block > m_blocks) {
        return;
    }
    if (block == m_probe) {
        m_probe = 0;
        ++m_retransmissions;
        m_sentAt[block] = nowMs;
        if (m_sends[block] < 255) {
            ++m_sends[block];
        }
        return;
    }
    m_sentAt[block] = nowMs;
    if (m_sends[block] == 0) {
        m_firstSentAt[block] = nowMs;
    }
    if (m_sends[block] < 255) {
        ++m_sends[block];
    }
    m_highest = std::max(m_highest, block);
    m_next = std::max(m_next, block + 1);
}

bool SendWindow::mayAnswerDuplicate(std::uint64_t block) const {
    // An acknowledgement that may answer a duplicate names no gap: going back for it would send
    // duplicates again, and each window could go twice from then on.
    return block <= m_resentBlind || (m_nested && m_acked < m_recovering);
}

void SendWindow::goBack(std::uint64_t from) {
    m_retransmissions += static_cast<int>(m_next - from - 1);
    m_next = from + 1;
    m_resentFrom = from;
    m_nested = m_acked < m_recovering;
    m_recovering = std::max(m_recovering, std::min(m_blocks, from + m_window));
    m_suspect = false;
}

SendWindow::AckEffect SendWindow::onAck(std::uint16_t number, double nowMs, double srttMs) {
    AckEffect e;
    // Which block this number stands for: `m_acked` itself (a repeat), one after it, up to the
    // highest sent. Anything else is late and changes nothing.
    const std::uint64_t delta = static_cast<std::uint16_t>(number - (m_acked & 0xFFFF));
    if (delta == 0) {
        if (m_answeredResent == m_acked) {
            // The answer to the second copy: the first was answered, only slowly.
            e.pauseMs = m_answeredResentMs;
            m_answeredResent = kNone;
            return e;
        }
        if (m_window == 1 || m_acked >= m_highest || m_resentFrom == m_acked ||
            mayAnswerDuplicate(m_acked)) {
            // In lock-step a repeat changes nothing (Sorcerer's Apprentice); nor does one that
            // may answer a block sent again, or one already answered.
            return e;
        }
        // In a window, a repeated acknowledgement may name a gap right after it (RFC 7440), or
        // be a copy the link made of the one that moved the window. Only strong evidence sends
        // the window again, once for each such acknowledgement: the third copy, or one that came
        // when the block after it went out more than a round trip ago, so that the server has
        // had the time to take it. Otherwise it is looked at again once the window sent after
        // it should have been answered.
        ++m_repeats;
        const double age = nowMs - m_sentAt[m_acked + 1];
        if (m_repeats >= 2 || age > srttMs) {
            goBack(m_acked);
        } else {
            m_suspect = true;
        }
        return e;
    }
    if (m_acked + delta > m_highest) {
        return e;
    }
    const std::uint64_t idx = m_acked + delta;
    if (m_sends[idx] == 1) {
        e.roundTripMs = std::max(0.0, nowMs - m_sentAt[idx]);
        m_answeredResent = kNone;
    } else {
        e.answeredResent = true;
    }
    if (m_window == 1 && m_sends[idx] > 1) {
        m_answeredResent = idx;
        m_answeredResentMs = nowMs - m_firstSentAt[idx];
    }
    // An acknowledgement that moves the window on is progress. One from a windowed server before
    // the window's end, that cannot answer a duplicate, names a gap after it: the blocks sent
    // after it were dropped and go again (such a server names a gap once). Otherwise the blocks
    // after it are on their way.
    if (m_window > 1 && idx == m_acked + m_window && idx < m_blocks) {
        m_windowed = true;
    }
    const bool beforeTheEnd = m_windowed && idx < m_acked + m_window && idx < m_highest;
    const bool gap = beforeTheEnd && !mayAnswerDuplicate(idx);
    if (gap) {
        goBack(idx);
    } else if (m_next <= idx) {
        m_next = idx + 1;
    }
    m_acked = idx;
    m_timeoutsInARow = 0;
    m_reach = m_window;
    m_repeats = 0;
    m_probed = false;
    m_probe = 0;
    // One that may answer a duplicate may name a gap all the same: it is looked at again once
    // the blocks after it should have been answered.
    m_suspect = beforeTheEnd && !gap;
    e.progress = true;
    return e;
}

void SendWindow::onTimeout(double) {
    ++m_timeoutsInARow;
    m_retransmissions += static_cast<int>(m_next - m_acked - 1);
    m_next = m_acked + 1; // go back to the first unacknowledged block
    m_resentBlind = m_highest;
    if (m_window > 1 && m_timeoutsInARow >= 2) {
        // The same window went out again and the server kept silent: its window may start after
        // an acknowledgement naming a gap that was lost, and it speaks only once that window is
        // full. One more window reaches its end.
        m_reach = 2 * m_window;
    }
    m_resentFrom = kNone;
    m_answeredResent = kNone;
    m_suspect = false;
    m_probed = false;
    m_probe = 0;
}

std::optional<double> SendWindow::wakeAtMs(double srttMs) const {
    if (m_suspect) {
        return m_sentAt[m_highest] + 1.5 * srttMs;
    }
    if (m_window > 1 && srttMs > 0 && !m_probed && m_probe == 0 && m_highest > m_acked &&
        nextToSend() == 0) {
        return m_sentAt[m_highest] + 2 * srttMs;
    }
    return std::nullopt;
}

void SendWindow::onWake(double nowMs, double srttMs) {
    const auto at = wakeAtMs(srttMs);
    if (!at || nowMs < *at) {
        return;
    }
    if (m_suspect) {
        // The blocks sent after the acknowledgement in doubt brought no answer in a round trip
        // and a half: the server is waiting for the block after it.
        goBack(m_acked);
        return;
    }
    m_probed = true;
    m_probe = m_highest;
}

} // namespace tftp
