#pragma once

// The retransmission time-out of one transfer, learnt from its round trips (RFC 6298).
namespace tftp {

class RetransmitTimer {
public:
    // `initialMs` until the first round trip is measured; always within [floorMs, ceilingMs].
    RetransmitTimer(int initialMs, int floorMs, int ceilingMs);

    // The time-out now: from the smoothed round trip and its variation, within the bounds,
    // doubled for every back-off that no measured round trip has ended yet.
    int timeoutMs() const;

    // A round trip of a packet sent once. Only such an answer ends the back-off: an answer to a
    // packet sent again may answer either copy, so it neither measures nor resets (Karn's rule,
    // RFC 6298 section 5).
    void sample(double ms);
    // An answer to a packet sent more than once: no round trip, the back-off stays.
    void answeredResent();
    // A time-out: the next one waits twice as long, up to the ceiling; but when the last one
    // was followed by an answer (to a packet sent again), the time-out stays as it is.
    void backOff();
    // A packet was sent again although the answer to its first copy was on its way, `firstCopyMs`
    // after that copy: the peer sometimes takes that long (a flash erase). The floor rises to
    // half again that pause, for the rest of the transfer, however long it was, up to `boundMs`
    // (the operation's own bound); the ceiling rises with it.
    void unnecessaryRetransmission(double firstCopyMs, long long boundMs);
    // The smoothed round trip; 0 before the first was measured.
    double srttMs() const { return m_sampled ? m_srtt : 0; }

    int floorMs() const { return m_floor; }
    int backOffs() const { return m_backoff; }

private:
    int m_floor;
    int m_ceiling;
    int m_base;
    int m_backoff = 0;
    bool m_sampled = false;
    bool m_answeredSince = false;
    double m_srtt = 0;
    double m_rttvar = 0;
};

} // namespace tftp
