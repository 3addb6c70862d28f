#include "tftp/RetransmitTimer.h"

#include <algorithm>
#include <cmath>

namespace tftp {

RetransmitTimer::RetransmitTimer(int initialMs, int floorMs, int ceilingMs)
    : m_floor(std::max(1, floorMs)), m_ceiling(std::max(m_floor, ceilingMs)), m_base(initialMs) {}

int RetransmitTimer::timeoutMs() const {
    const long long base = std::clamp<long long>(m_base, m_floor, m_ceiling);
    return static_cast<int>(std::min<long long>(base << std::min(m_backoff, 16), m_ceiling));
}

void RetransmitTimer::sample(double ms) {
    ms = std::max(0.0, ms);
    if (!m_sampled) {
        m_srtt = ms;
        m_rttvar = ms / 2;
        m_sampled = true;
    } else {
        m_rttvar = 0.75 * m_rttvar + 0.25 * std::abs(m_srtt - ms);
        m_srtt = 0.875 * m_srtt + 0.125 * ms;
    }
    m_base = static_cast<int>(std::ceil(m_srtt + std::max(1.0, 4 * m_rttvar)));
    m_backoff = 0;
    m_answeredSince = false;
}

void RetransmitTimer::answeredResent() {
    m_answeredSince = true;
}

void RetransmitTimer::backOff() {
    // After an answer the time-out in force was long enough for something: it is kept, not
    // doubled again, until a measured round trip sets it anew.
    if (m_answeredSince && m_backoff > 0) {
        m_answeredSince = false;
        return;
    }
    m_answeredSince = false;
    if (timeoutMs() < m_ceiling) {
        ++m_backoff;
    }
}

void RetransmitTimer::unnecessaryRetransmission(double firstCopyMs) {
    // Half again the pause seen, so that the next one of the same length does not fire; at
    // most twice the floor at a time (a duplicated answer can pass for this proof), and never
    // above an eighth of the ceiling, so that a real loss still costs little.
    const int wanted = static_cast<int>(std::ceil(firstCopyMs * 1.5));
    const int bound = std::max(m_floor, std::min(2 * m_floor, m_ceiling / 8));
    m_floor = std::max(m_floor, std::min(wanted, bound));
}

} // namespace tftp
