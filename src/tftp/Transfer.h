#pragma once

#include "tftp/RetransmitTimer.h"
#include "tftp/Session.h"
#include "tftp/TftpClient.h"

#include <optional>

namespace tftp {

// One read or one write, from the request to the last packet.
class Transfer {
public:
    Transfer(const Settings& s, ProgressFn progress, LogFn log, const std::atomic<bool>* cancel);

    Result write(const std::string& host, std::uint16_t port, const std::string& name,
                 std::span<const unsigned char> data);
    Result read(const std::string& host, std::uint16_t port, const std::string& name, Bytes& out,
                std::uint64_t maxBytes);

private:
    // What one wait for the server's next packet brought.
    enum class Step {
        Packet,  // `packet` holds it (DATA, ACK, ERROR or OACK)
        Timeout, // nothing within the retransmission time-out
        Wake,    // nothing by `wakeAtMs`, before the time-out
        Closed,  // the server's port is closed
        Stop,    // the transfer ends: cancelled, a socket error or its bound; m_result says
    };
    // The receive step of both directions: waits from `timerStart` for one retransmission
    // time-out (never past the transfer's bound) for a packet that parses.
    // Returns Wake when nothing came by `wakeAtMs` (milliseconds since the transfer's start).
    Step step(Clock::time_point timerStart, Packet& packet,
              std::optional<double> wakeAtMs = std::nullopt);

    OptionList requestOptions(std::uint64_t tsize) const;
    // Sends the request until the server answers; `first` is its answer. Done on success.
    Result request(Opcode op, const std::string& name, const OptionList& options, Bytes& first);
    // Opens the session and sends the request with `options`. Where the server refuses the
    // options (always, or only when some were asked for: `onlyIfAsked`), logs so with
    // `without` and asks once more without any. An error answer fails; an OACK is applied.
    // Done on success, with `first` the server's first answer, `reply` it parsed (pointing
    // into `first`) and `options` what was asked.
    Result negotiate(Opcode op, const std::string& host, std::uint16_t port,
                     const std::string& name, OptionList& options, bool onlyIfAsked,
                     const std::string& without, Bytes& first, Packet& reply);
    void startBound(std::uint64_t bytes);

    Result fail(Outcome outcome, std::string message);
    Result failAndTell(Outcome outcome, std::string message, std::uint16_t code,
                       const std::string& told);
    Result cancelled();
    Result timedOut();
    Result serverError(const Packet& p);
    Result done(std::uint64_t bytes);
    void progress(std::uint64_t done, std::uint64_t total, bool last);
    void log(const std::string& text);
    // Milliseconds since the transfer began: the windows' time.
    double nowMs() const;
    // What an acknowledgement or a block taught: a round trip (negative: none), an answer to a
    // packet sent again, a pause proven by the answers to two copies (negative: none).
    void learn(double roundTripMs, bool answeredResent, double pauseMs);

    const Settings& m_s;
    ProgressFn m_progress;
    LogFn m_log;
    Session m_session;
    RetransmitTimer m_timer;
    Result m_result;
    Clock::time_point m_lastProgress{};
    Clock::time_point m_deadline{};
    long long m_boundMs = 0;
    Clock::time_point m_start;
};

} // namespace tftp
