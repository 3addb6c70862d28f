#include "tftp/TftpClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tftp {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollSliceMs = 50; // the cancel flag is looked at least this often
constexpr int kProgressEveryMs = 50;
constexpr std::size_t kMaxPacket = 65536;
constexpr int kEndRetries = 4; // sends of the last window before the size is asked for

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Retransmission time-out from the measured round trip (RFC 6298), within the settings'
// bounds, doubled for every time-out in a row.
class Rto {
public:
    explicit Rto(const Settings& s)
        : m_min(s.minTimeoutMs), m_max(s.maxTimeoutMs), m_base(s.requestTimeoutMs) {}

    void sample(double ms) {
        if (!m_sampled) {
            m_srtt = ms;
            m_rttvar = ms / 2;
            m_sampled = true;
        } else {
            m_rttvar = 0.75 * m_rttvar + 0.25 * std::abs(m_srtt - ms);
            m_srtt = 0.875 * m_srtt + 0.125 * ms;
        }
        m_base = static_cast<int>(std::ceil(m_srtt + std::max(1.0, 4 * m_rttvar)));
    }
    int timeoutMs() const {
        const long long base = std::clamp<long long>(m_base, m_min, m_max);
        return static_cast<int>(std::min<long long>(base << std::min(m_backoff, 16), m_max));
    }
    void backOff() { ++m_backoff; }
    void reset() { m_backoff = 0; }

private:
    int m_min;
    int m_max;
    int m_base;
    int m_backoff = 0;
    bool m_sampled = false;
    double m_srtt = 0;
    double m_rttvar = 0;
};

enum class Wait { Packet, Timeout, Cancelled, Unreachable, SocketError };

// One UDP socket talking to one server: the request goes to the server's port, the transfer
// to the port the server answers from (its transfer ID), which is locked on the first answer.
class Session {
public:
    explicit Session(const std::atomic<bool>* cancel) : m_cancel(cancel), m_buffer(kMaxPacket) {}
    ~Session() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool open(const std::string& host, std::uint16_t port, std::string& error) {
        in_addr addr{};
        if (::inet_pton(AF_INET, host.c_str(), &addr) != 1) {
            error = "not an IPv4 address: " + host;
            return false;
        }
        m_server.sin_family = AF_INET;
        m_server.sin_addr = addr;
        m_server.sin_port = htons(port);
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
            return false;
        }
        // Port-unreachable reports arrive on the socket, so that a closed port is known at
        // once instead of after every time-out.
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        const int buffer = 1 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        return true;
    }

    void close() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
        m_locked = false;
        m_unreachable = false;
    }

    bool locked() const { return m_locked; }
    void lock(std::uint16_t tid) {
        m_locked = true;
        m_tid = tid;
    }

    // Sends to the transfer ID once locked, else to the server's port.
    bool send(std::span<const unsigned char> packet) {
        sockaddr_in to = m_server;
        if (m_locked) {
            to.sin_port = htons(m_tid);
        }
        const ssize_t n = ::sendto(m_fd, packet.data(), packet.size(), 0,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return n == static_cast<ssize_t>(packet.size()) || errno == ECONNREFUSED ||
               errno == EAGAIN || errno == ENOBUFS;
    }

    // Waits until `deadline` for a packet of this transfer. Packets from other hosts are
    // dropped; once locked, packets from another port of the server get an ERROR
    // "Unknown transfer ID" and are dropped too (RFC 1350).
    Wait receive(Clock::time_point deadline, std::span<const unsigned char>& packet,
                 std::uint16_t& fromPort) {
        for (;;) {
            if (m_cancel && m_cancel->load()) {
                return Wait::Cancelled;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                return Wait::Timeout;
            }
            pollfd p{m_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPollSliceMs)));
            if (r < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return Wait::SocketError;
            }
            if (r == 0) {
                continue;
            }
            // A closed-port report counts only once every packet that came before it has
            // been read: a server's ERROR is often followed by one.
            if ((p.revents & POLLERR) && drainErrors()) {
                m_unreachable = true;
            }
            if (!(p.revents & POLLIN)) {
                if (m_unreachable) {
                    m_unreachable = false;
                    return Wait::Unreachable;
                }
                continue;
            }
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                    continue;
                }
                if (errno == ECONNREFUSED) {
                    continue; // its report is read from the error queue above
                }
                return Wait::SocketError;
            }
            if (from.sin_addr.s_addr != m_server.sin_addr.s_addr) {
                continue;
            }
            const std::uint16_t port = ntohs(from.sin_port);
            if (m_locked && port != m_tid) {
                const Bytes error = makeError(kErrorUnknownTid, "Unknown transfer ID");
                ::sendto(m_fd, error.data(), error.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         len);
                continue;
            }
            packet = std::span<const unsigned char>(m_buffer.data(), static_cast<std::size_t>(n));
            fromPort = port;
            return Wait::Packet;
        }
    }

private:
    // Reads the queued error reports; true when one says the peer's port is closed.
    bool drainErrors() {
        bool unreachable = false;
        for (;;) {
            unsigned char data[512];
            char control[512];
            sockaddr_in to{};
            iovec iov{data, sizeof data};
            msghdr msg{};
            msg.msg_name = &to;
            msg.msg_namelen = sizeof to;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            if (::recvmsg(m_fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
                break;
            }
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) {
                    continue;
                }
                sock_extended_err ee{};
                std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
                const std::uint16_t expected = m_locked ? m_tid : ntohs(m_server.sin_port);
                if (ee.ee_errno == ECONNREFUSED && to.sin_addr.s_addr == m_server.sin_addr.s_addr &&
                    ntohs(to.sin_port) == expected) {
                    unreachable = true;
                }
            }
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len); // clears the pending error
        return unreachable;
    }

    const std::atomic<bool>* m_cancel;
    int m_fd = -1;
    sockaddr_in m_server{};
    bool m_locked = false;
    bool m_unreachable = false;
    std::uint16_t m_tid = 0;
    std::vector<unsigned char> m_buffer;
};

bool parseNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 18) {
        return false;
    }
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Applies the server's OACK; false (with `error`) when it grants more than was asked.
bool applyOack(const OptionList& granted, const Settings& s, bool sentOptions, Result& result,
               std::string& error) {
    result.blockSize = 512;
    result.windowSize = 1;
    result.optionsAccepted = true;
    for (const auto& [key, value] : granted) {
        long long v = 0;
        if (key == "blksize") {
            if (!sentOptions || !parseNumber(value, v) || v < 8 || v > s.blockSize) {
                error = "the server granted blksize " + value + ", not asked for";
                return false;
            }
            result.blockSize = static_cast<int>(v);
        } else if (key == "windowsize") {
            if (!sentOptions || !parseNumber(value, v) || v < 1 || v > s.windowSize) {
                error = "the server granted windowsize " + value + ", not asked for";
                return false;
            }
            result.windowSize = static_cast<int>(v);
        }
        // tsize and the options naming job values need nothing from this side.
    }
    return true;
}

class Transfer {
public:
    Transfer(const Settings& s, ProgressFn progress, LogFn log, const std::atomic<bool>* cancel)
        : m_s(s), m_progress(std::move(progress)), m_log(std::move(log)), m_session(cancel),
          m_rto(s) {}

    Result write(const std::string& host, std::uint16_t port, const std::string& name,
                 std::span<const unsigned char> data);
    Result read(const std::string& host, std::uint16_t port, const std::string& name, Bytes& out,
                std::uint64_t maxBytes);
    // Asks for the size of `name` (RRQ with tsize alone) and ends the transfer at once.
    // Negative when the server does not say.
    long long remoteSize(const std::string& host, std::uint16_t port, const std::string& name);

    bool unconfirmedEnd() const { return m_unconfirmedEnd; }

private:
    OptionList requestOptions(std::uint64_t tsize) const {
        OptionList options;
        options.emplace_back("blksize", std::to_string(m_s.blockSize));
        if (m_s.askTransferSize) {
            options.emplace_back("tsize", std::to_string(tsize));
        }
        options.emplace_back("windowsize", std::to_string(m_s.windowSize));
        if (m_s.serverTimeoutS > 0) {
            options.emplace_back("timeout", std::to_string(m_s.serverTimeoutS));
        }
        options.insert(options.end(), m_s.extraOptions.begin(), m_s.extraOptions.end());
        return options;
    }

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

    Result fail(Outcome outcome, std::string message) {
        m_result.outcome = outcome;
        m_result.message = std::move(message);
        return m_result;
    }
    Result cancelled() {
        if (m_session.locked()) {
            m_session.send(makeError(kErrorUndefined, "Cancelled by the user"));
        }
        return fail(Outcome::Cancelled, "cancelled");
    }
    Result timedOut() {
        if (m_session.locked()) {
            m_session.send(makeError(kErrorUndefined, "Transfer timed out"));
        }
        return fail(Outcome::TimedOut, "the server stopped answering (" +
                                           std::to_string(m_s.maxRetries) + " time-outs in a row)");
    }
    void progress(std::uint64_t done, std::uint64_t total, bool last) {
        if (!m_progress) {
            return;
        }
        if (last || msSince(m_lastProgress) >= kProgressEveryMs) {
            m_lastProgress = Clock::now();
            m_progress(done, total);
        }
    }
    void log(const std::string& text) {
        if (m_log) {
            m_log(text);
        }
    }

    const Settings& m_s;
    ProgressFn m_progress;
    LogFn m_log;
    Session m_session;
    Rto m_rto;
    Result m_result;
    Clock::time_point m_lastProgress{};
    bool m_unconfirmedEnd = false;
};

long long Transfer::remoteSize(const std::string& host, std::uint16_t port,
                               const std::string& name) {
    std::string error;
    if (!m_session.open(host, port, error)) {
        return -1;
    }
    Bytes first;
    if (!request(Opcode::Rrq, name, {{"tsize", "0"}}, first).ok()) {
        return -1;
    }
    const auto reply = parse(first);
    long long size = -1;
    if (reply->op == Opcode::Oack) {
        for (const auto& [key, value] : reply->options) {
            if (key == "tsize" && !parseNumber(value, size)) {
                size = -1;
            }
        }
    }
    if (reply->op != Opcode::Error) {
        m_session.send(makeError(kErrorUndefined, "Size query only"));
    }
    return size;
}

Result Transfer::request(Opcode op, const std::string& name, const OptionList& options,
                         Bytes& first) {
    const Bytes packet = makeRequest(op, name, options);
    int timeout = m_s.requestTimeoutMs;
    for (int attempt = 0; attempt < m_s.requestAttempts; ++attempt) {
        if (!m_session.send(packet)) {
            return fail(Outcome::Failed, std::string("cannot send: ") + std::strerror(errno));
        }
        const auto sent = Clock::now();
        const auto deadline = sent + std::chrono::milliseconds(timeout);
        for (;;) {
            std::span<const unsigned char> reply;
            std::uint16_t from = 0;
            const Wait w = m_session.receive(deadline, reply, from);
            if (w == Wait::Cancelled) {
                return cancelled();
            }
            if (w == Wait::Unreachable) {
                return fail(Outcome::NoAnswer, "port closed");
            }
            if (w == Wait::SocketError) {
                return fail(Outcome::Failed, std::string("socket error: ") + std::strerror(errno));
            }
            if (w == Wait::Timeout) {
                break;
            }
            const auto parsed = parse(reply);
            if (!parsed) {
                continue;
            }
            const bool answers =
                parsed->op == Opcode::Error || parsed->op == Opcode::Oack ||
                (op == Opcode::Wrq && parsed->op == Opcode::Ack && parsed->block == 0) ||
                (op == Opcode::Rrq && parsed->op == Opcode::Data && parsed->block == 1);
            if (!answers) {
                continue;
            }
            if (attempt == 0) {
                m_rto.sample(msSince(sent));
            }
            m_session.lock(from);
            first.assign(reply.begin(), reply.end());
            m_result.outcome = Outcome::Done;
            return m_result;
        }
        timeout = std::min(timeout * 2, std::max(m_s.maxTimeoutMs, m_s.requestTimeoutMs));
    }
    return fail(Outcome::NoAnswer, "no answer");
}

Result Transfer::negotiate(Opcode op, const std::string& host, std::uint16_t port,
                           const std::string& name, OptionList& options, bool onlyIfAsked,
                           const std::string& without, Bytes& first, Packet& reply) {
    std::string error;
    if (!m_session.open(host, port, error)) {
        return fail(Outcome::Failed, error);
    }
    Result r = request(op, name, options, first);
    if (!r.ok()) {
        return r;
    }
    reply = *parse(first);
    if (reply.op == Opcode::Error && reply.errorCode == kErrorOptions &&
        (!onlyIfAsked || !options.empty())) {
        // The server refuses the options: once more without any.
        log("the server refused the options (" + reply.errorText + "); " + without);
        m_session.close();
        if (!m_session.open(host, port, error)) {
            return fail(Outcome::Failed, error);
        }
        options.clear();
        r = request(op, name, options, first);
        if (!r.ok()) {
            return r;
        }
        reply = *parse(first);
    }
    if (reply.op == Opcode::Error) {
        return fail(Outcome::ServerError, reply.errorText);
    }
    if (reply.op == Opcode::Oack &&
        !applyOack(reply.options, m_s, !options.empty(), m_result, error)) {
        m_session.send(makeError(kErrorOptions, error));
        return fail(Outcome::Failed, error);
    }
    return r;
}

Result Transfer::write(const std::string& host, std::uint16_t port, const std::string& name,
                       std::span<const unsigned char> data) {
    OptionList options = requestOptions(data.size());
    Bytes first;
    Packet reply;
    if (const Result r = negotiate(Opcode::Wrq, host, port, name, options, true,
                                   "sending without them", first, reply);
        !r.ok()) {
        return r;
    }
    if (reply.op != Opcode::Oack) {
        m_result.blockSize = 512;
        m_result.windowSize = 1;
        m_result.optionsAccepted = false;
        if (!options.empty()) {
            log("the server ignored the options: 512-byte blocks, one at a time");
        }
    }

    const std::uint64_t size = data.size();
    const std::uint64_t B = static_cast<std::uint64_t>(m_result.blockSize);
    const std::uint64_t W = static_cast<std::uint64_t>(m_result.windowSize);
    const std::uint64_t blocks = size / B + 1; // the last is shorter than B, maybe empty
    std::vector<Clock::time_point> sentAt(blocks + 1);
    std::vector<unsigned char> sends(blocks + 1, 0);
    std::vector<unsigned char> packet(4 + B);

    std::uint64_t acked = 0;   // every block up to here is acknowledged
    std::uint64_t next = 1;    // the next block to send
    std::uint64_t highest = 0; // the highest block sent so far
    int retries = 0;
    auto timerStart = Clock::now();
    progress(0, size, false);

    while (acked < blocks) {
        while (next <= blocks && next <= acked + W) {
            const std::uint64_t offset = (next - 1) * B;
            const std::size_t len = static_cast<std::size_t>(std::min(B, size - offset));
            putDataHeader(packet.data(), static_cast<std::uint16_t>(next & 0xFFFF));
            if (len > 0) {
                std::memcpy(packet.data() + 4, data.data() + offset, len);
            }
            if (!m_session.send(std::span<const unsigned char>(packet.data(), 4 + len))) {
                return fail(Outcome::Failed, std::string("cannot send: ") + std::strerror(errno));
            }
            sentAt[next] = Clock::now();
            if (sends[next] < 255) {
                ++sends[next];
            }
            highest = std::max(highest, next);
            ++next;
        }

        const auto deadline = timerStart + std::chrono::milliseconds(m_rto.timeoutMs());
        std::span<const unsigned char> in;
        std::uint16_t from = 0;
        const Wait w = m_session.receive(deadline, in, from);
        if (w == Wait::Cancelled) {
            return cancelled();
        }
        if (w == Wait::SocketError) {
            return fail(Outcome::Failed, std::string("socket error: ") + std::strerror(errno));
        }
        // Every block went out at least once and the server is gone or silent: its last
        // acknowledgement may be what was lost (servers need not wait for a repeat).
        const bool allSent = highest == blocks;
        if (w == Wait::Unreachable) {
            if (allSent) {
                m_unconfirmedEnd = true;
            }
            return fail(Outcome::Failed, "the server closed the transfer");
        }
        if (w == Wait::Timeout) {
            if (allSent && retries + 1 >= kEndRetries) {
                m_unconfirmedEnd = true;
                return fail(Outcome::TimedOut, "the server did not acknowledge the last block");
            }
            if (++retries > m_s.maxRetries) {
                return timedOut();
            }
            m_rto.backOff();
            m_result.retransmissions += static_cast<int>(next - acked - 1);
            next = acked + 1; // go back to the first unacknowledged block
            timerStart = Clock::now();
            if (retries >= 3) {
                log(std::to_string(retries) + " time-outs in a row at block " +
                    std::to_string(acked + 1));
            }
            continue;
        }
        const auto p = parse(in);
        if (!p) {
            continue;
        }
        if (p->op == Opcode::Error) {
            return fail(Outcome::ServerError, p->errorText);
        }
        if (p->op != Opcode::Ack) {
            continue; // a repeated OACK or a stray packet
        }
        // Which block this number stands for: one after `acked`, at most the highest sent.
        // Anything else is a late or repeated acknowledgement and changes nothing, so that a
        // duplicate never sets off a resend (Sorcerer's Apprentice).
        const std::uint64_t delta = static_cast<std::uint16_t>(p->block - (acked & 0xFFFF));
        if (delta == 0 || acked + delta > highest) {
            continue;
        }
        const std::uint64_t idx = acked + delta;
        if (sends[idx] == 1) {
            m_rto.sample(
                std::chrono::duration<double, std::milli>(Clock::now() - sentAt[idx]).count());
        }
        acked = idx;
        retries = 0;
        m_rto.reset();
        timerStart = Clock::now();
        if (acked + 1 < next && acked < blocks) {
            // The server names a gap: send again from the block after the one acknowledged.
            m_result.retransmissions += static_cast<int>(next - acked - 1);
            next = acked + 1;
        } else if (next <= acked) {
            next = acked + 1;
        }
        const std::uint64_t done = std::min(size, acked * B);
        progress(done, size, acked == blocks);
    }
    m_result.bytes = size;
    m_result.outcome = Outcome::Done;
    return m_result;
}

Result Transfer::read(const std::string& host, std::uint16_t port, const std::string& name,
                      Bytes& out, std::uint64_t maxBytes) {
    out.clear();
    OptionList options = requestOptions(0);
    Bytes first;
    Packet reply;
    if (const Result r = negotiate(Opcode::Rrq, host, port, name, options, false,
                                   "asking without them", first, reply);
        !r.ok()) {
        return r;
    }
    std::string error;
    std::uint64_t total = 0;
    if (reply.op == Opcode::Oack) {
        for (const auto& [key, value] : reply.options) {
            long long v = 0;
            if (key == "tsize" && parseNumber(value, v)) {
                total = static_cast<std::uint64_t>(v);
            }
        }
    } else {
        m_result.blockSize = 512;
        m_result.windowSize = 1;
        m_result.optionsAccepted = false;
    }
    const std::size_t B = static_cast<std::size_t>(m_result.blockSize);
    const std::uint64_t W = static_cast<std::uint64_t>(m_result.windowSize);

    std::uint64_t expected = 1; // the next block wanted
    std::uint64_t inWindow = 0; // blocks taken since the last acknowledgement
    bool gapReported = false;   // the current gap was already answered with an ACK
    int retries = 0;
    bool ackFresh = false; // the last ACK was sent once: the next data times the round trip
    auto ackSentAt = Clock::now();
    auto timerStart = Clock::now();

    auto sendAck = [&](std::uint64_t block, bool fresh) {
        m_session.send(makeAck(static_cast<std::uint16_t>(block & 0xFFFF)));
        ackSentAt = Clock::now();
        ackFresh = fresh;
    };
    // Takes one DATA packet; true when it was the last.
    auto take = [&](const Packet& d, bool& finished) -> bool {
        finished = false;
        const std::uint64_t delta = static_cast<std::uint16_t>(d.block - (expected & 0xFFFF));
        if (delta != 0) {
            if (delta <= W && !gapReported) {
                // A block was skipped: tell the server where to go on from (RFC 7440).
                sendAck(expected - 1, false);
                inWindow = 0;
                gapReported = true;
            }
            return true;
        }
        if (d.data.size() > B) {
            error = "the server sent a block longer than agreed";
            return false;
        }
        if (out.size() + d.data.size() > maxBytes) {
            // Keep what fits, so that the caller can compare up to there.
            out.insert(out.end(), d.data.begin(),
                       d.data.begin() + static_cast<std::ptrdiff_t>(maxBytes - out.size()));
            m_result.tooLarge = true;
            m_session.send(makeError(kErrorDiskFull, "File too large"));
            error = "the server's file is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        if (ackFresh) {
            m_rto.sample(msSince(ackSentAt));
            ackFresh = false;
        }
        out.insert(out.end(), d.data.begin(), d.data.end());
        ++expected;
        ++inWindow;
        gapReported = false;
        retries = 0;
        m_rto.reset();
        timerStart = Clock::now();
        if (d.data.size() < B) {
            sendAck(expected - 1, false);
            finished = true;
        } else if (inWindow >= W) {
            sendAck(expected - 1, true);
            inWindow = 0;
        }
        progress(out.size(), total, finished);
        return true;
    };

    bool finished = false;
    if (reply.op == Opcode::Oack) {
        sendAck(0, true);
    } else if (!take(reply, finished)) {
        return fail(Outcome::Failed, error);
    }
    while (!finished) {
        const auto deadline = timerStart + std::chrono::milliseconds(m_rto.timeoutMs());
        std::span<const unsigned char> in;
        std::uint16_t from = 0;
        const Wait w = m_session.receive(deadline, in, from);
        if (w == Wait::Cancelled) {
            return cancelled();
        }
        if (w == Wait::SocketError) {
            return fail(Outcome::Failed, std::string("socket error: ") + std::strerror(errno));
        }
        if (w == Wait::Unreachable) {
            return fail(Outcome::Failed, "the server closed the transfer");
        }
        if (w == Wait::Timeout) {
            if (++retries > m_s.maxRetries) {
                return timedOut();
            }
            m_rto.backOff();
            sendAck(expected - 1, false); // where to go on from
            inWindow = 0;
            timerStart = Clock::now();
            continue;
        }
        const auto p = parse(in);
        if (!p) {
            continue;
        }
        if (p->op == Opcode::Error) {
            return fail(Outcome::ServerError, p->errorText);
        }
        if (p->op != Opcode::Data) {
            continue;
        }
        if (!take(*p, finished)) {
            return fail(Outcome::Failed, error);
        }
    }
    m_result.bytes = out.size();
    m_result.outcome = Outcome::Done;
    return m_result;
}

} // namespace

Result Client::write(const std::string& host, std::uint16_t port, const std::string& remoteName,
                     std::span<const unsigned char> data) {
    Transfer t(m_settings, m_progress, m_log, m_cancel);
    Result r = t.write(host, port, remoteName, data);
    if (t.unconfirmedEnd() && !(m_cancel && m_cancel->load())) {
        Transfer query(m_settings, nullptr, nullptr, m_cancel);
        const long long size = query.remoteSize(host, port, remoteName);
        if (size >= 0 && static_cast<std::uint64_t>(size) == data.size()) {
            if (m_log) {
                m_log("the last acknowledgement did not come; the server holds all " +
                      std::to_string(size) + " bytes");
            }
            r.outcome = Outcome::Done;
            r.message.clear();
            r.bytes = data.size();
            if (m_progress) {
                m_progress(data.size(), data.size());
            }
        }
    }
    return r;
}

Result Client::read(const std::string& host, std::uint16_t port, const std::string& remoteName,
                    Bytes& out, std::uint64_t maxBytes) {
    Transfer t(m_settings, m_progress, m_log, m_cancel);
    return t.read(host, port, remoteName, out, maxBytes);
}

const char* outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::NoAnswer:
        return "no answer";
    case Outcome::ServerError:
        return "refused by the server";
    case Outcome::TimedOut:
        return "timed out";
    case Outcome::Cancelled:
        return "cancelled";
    case Outcome::Failed:
        return "failed";
    }
    return "failed";
}

} // namespace tftp
