#include "tftp/RetransmitTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

void RetransmitTimer::unnecessaryRetransmission(double firstCopyMs, long long boundMs) {
    // Half again the pause seen, so that the next one of the same length does not fire. Only the
    // answers to two copies of a block sent again prove such a pause, and a device that erases
    // flash pauses as long each time: the floor follows it at once.
    const long long wanted = static_cast<long long>(std::ceil(std::max(0.0, firstCopyMs) * 1.5));
    const long long bound = std::max<long long>(m_floor, boundMs);
    m_floor = static_cast<int>(std::min<long long>(
        std::max<long long>(m_floor, std::min(wanted, bound)), std::numeric_limits<int>::max()));
    m_ceiling = std::max(m_ceiling, m_floor);
}

} // namespace tftp
