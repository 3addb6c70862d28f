/*
 * Runs one TFTP write or read from the first request to the stored result, on the caller's thread.
 * Both directions start the overall time bound, negotiate options, then loop: step waits for a
 * packet or a time event, the send or receive window decides what goes out next, and learn feeds
 * the measured times to the retransmission timer. The outcome builds up in m_result, which the
 * failure helpers fill even where their return value is dropped. Negotiation has to come first,
 * because it locks the session to the server's answering port and fixes the block and window sizes
 * that both loops rely on.
 */
#include "tftp/Transfer.h"

#include "tftp/ReceiveWindow.h"
#include "tftp/SendWindow.h"
#include "util/Convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace tftp {

namespace {

constexpr int kProgressEveryMs = 50;
// Sends of the last window without an answer after which the write's end counts as
// unconfirmed: the server may have ended its side after an acknowledgement that was lost.
constexpr int kEndRetries = 4;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Accepts plain decimal digits only: no sign, no spaces, no empty text. The limit of 18 digits
// keeps the sum inside a long long, since 999999999999999999 is below its maximum of about 9.2e18.
// `out` is left alone on failure.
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

// Applies the server's OACK; why not when it grants more than was asked.
std::optional<util::Failure> applyOack(const OptionList& granted, const Settings& s,
                                       bool sentOptions, Result& result) {
    // Start from the protocol's defaults, so an option missing from the OACK keeps its plain
    // value: an OACK with only blksize 1024 gives 1024-byte blocks and a window of 1.
    result.blockSize = 512;
    result.windowSize = 1;
    result.optionsAccepted = true;
    for (const auto& [key, value] : granted) {
        long long v = 0;
        if (key == "blksize") {
            // A grant may lower what was asked but not raise it: with 1428 asked, 8 to 1428 pass
            // and 1429 fails. Without options in the request, any blksize is refused. The range
            // tests come after parseNumber because v holds the value only once that succeeds.
            if (!sentOptions || !parseNumber(value, v) || v < 8 || v > s.blockSize) {
                return util::Failure{"the server granted blksize " + util::printable(value) +
                                     ", not asked for"};
            }
            result.blockSize = static_cast<int>(v);
        } else if (key == "windowsize") {
            if (!sentOptions || !parseNumber(value, v) || v < 1 || v > s.windowSize) {
                return util::Failure{"the server granted windowsize " + util::printable(value) +
                                     ", not asked for"};
            }
            result.windowSize = static_cast<int>(v);
        }
        // tsize and the options naming job values need nothing from this side.
    }
    return std::nullopt;
}

// An OACK that does not parse (no final zero byte, an odd number of strings), shown as sent.
bool isMalformedOack(std::span<const unsigned char> raw) {
    // Only the opcode is looked at, so this means "malformed" only for bytes that parse has
    // already rejected. The size test has to come first, as it guards the two reads.
    return raw.size() >= 2 && raw[0] == 0 && raw[1] == static_cast<unsigned char>(Opcode::Oack);
}

std::string shownBytes(std::span<const unsigned char> raw) {
    return util::printable(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

} // namespace

// The floor rules small transfers and the rate large ones. At 8192 bytes/s with a floor of 60000
// ms, 100000 bytes would need 12207 ms and get 60000, while 1000000 bytes get 122070 ms.
long long transferBoundMs(const Settings& s, std::uint64_t bytes) {
    const long long rate = std::max(1, s.boundRateBytesPerS);
    // The byte count is capped before it is multiplied by 1000, so that the product still fits a
    // long long. The rate was raised to at least 1 above, so a setting of 0 cannot divide by zero.
    const long long byRate = static_cast<long long>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<long long>::max() / 1000) * 1000 / rate);
    return std::max<long long>(s.boundFloorMs, byRate);
}

double Transfer::earlyRoundTripMs() const {
    // The window decides before its time-out that an answer should have come (a repeated
    // acknowledgement, a window with no answer) from the round trip. On loopback that is a tenth
    // of a millisecond, and a delay of the scheduler would pass for a loss, each window sent
    // again drawing answers that send the next one again: it decides by the round trip and four
    // times its variation, the margin a time-out leaves above the round trip (RFC 6298), which
    // grows with the delays the transfer has seen.
    const double srtt = m_timer.srttMs();
    // With a round trip of 0.1 ms and a variation of 0.05 ms this gives 0.3 ms. A value of zero or
    // less is passed on unchanged, without a margin, so that the window does not take it for a
    // measurement.
    return srtt > 0 ? srtt + 4 * m_timer.rttvarMs() : srtt;
}

Transfer::Transfer(const Settings& s, ProgressFn progress, LogFn log,
                   const std::atomic<bool>* cancel)
    : m_s(s), m_progress(std::move(progress)), m_log(std::move(log)), m_session(cancel),
      m_timer(s.requestTimeoutMs, s.minTimeoutMs, s.maxTimeoutMs), m_start(Clock::now()) {
    // No bound applies until startBound is called; the largest time point makes the minimum taken
    // in step fall on the retransmission timer.
    m_deadline = Clock::time_point::max();
}

// For a write, tsize tells the server the size of the data; for a read it is 0, which asks the
// server to fill in the file's size (RFC 2349).
OptionList Transfer::requestOptions(std::uint64_t tsize) const {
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

// Called before the negotiation, so the time spent there counts against the bound, although only
// step checks it. A read passes its maxBytes, since the real size is not known yet.
void Transfer::startBound(std::uint64_t bytes) {
    m_boundMs = transferBoundMs(m_s, bytes);
    m_deadline = Clock::now() + std::chrono::milliseconds(m_boundMs);
}

// Sets only the outcome, message and timer floor; counters and marks such as tooLarge keep their
// values. The return is a copy, so a field changed afterwards shows only if the caller returns
// m_result itself.
Result Transfer::fail(Outcome outcome, std::string message) {
    m_result.outcome = outcome;
    m_result.message = std::move(message);
    m_result.timeoutFloorMs = m_timer.floorMs();
    return m_result;
}

// The server is told only once its transfer port is locked; before that, send would aim at the
// request port. The ERROR is sent once and its loss changes nothing here, as the local result is
// the same.
Result Transfer::failAndTell(Outcome outcome, std::string message, std::uint16_t code,
                             const std::string& told) {
    if (m_session.locked()) {
        m_session.send(makeError(code, told));
    }
    return fail(outcome, std::move(message));
}

Result Transfer::cancelled() {
    return failAndTell(Outcome::Cancelled, "cancelled", kErrorUndefined, "Cancelled by the user");
}

Result Transfer::timedOut() {
    return failAndTell(Outcome::TimedOut,
                       "the server stopped answering (" + std::to_string(m_s.maxRetries) +
                           " time-outs in a row)",
                       kErrorUndefined, "Transfer timed out");
}

Result Transfer::serverError(const Packet& p) {
    return fail(Outcome::ServerError, util::printable(p.errorText));
}

Result Transfer::done(std::uint64_t bytes) {
    m_result.bytes = bytes;
    m_result.outcome = Outcome::Done;
    m_result.message.clear();
    m_result.timeoutFloorMs = m_timer.floorMs();
    return m_result;
}

void Transfer::progress(std::uint64_t done, std::uint64_t total, bool last) {
    if (!m_progress) {
        return;
    }
    // The last report skips the spacing, so the caller sees the final count even when it comes 5
    // ms after the one before.
    if (last || msSince(m_lastProgress) >= kProgressEveryMs) {
        m_lastProgress = Clock::now();
        m_progress(done, total);
    }
}

// The windows get their times on this scale, milliseconds since m_start; step turns a wake time
// back into a clock time with the same origin, so the two must stay in line.
double Transfer::nowMs() const {
    return msSince(m_start);
}

// Negative times mean that nothing was measured. A real round trip takes precedence over the mere
// news that a resent block was answered. A pause of zero or more reports a needless resend and may
// raise the timer's floor, which is logged only if it really rose.
void Transfer::learn(double roundTripMs, bool answeredResent, double pauseMs) {
    if (roundTripMs >= 0) {
        m_timer.sample(roundTripMs);
    } else if (answeredResent) {
        m_timer.answeredResent();
    }
    if (pauseMs >= 0) {
        const int before = m_timer.floorMs();
        m_timer.unnecessaryRetransmission(pauseMs, m_boundMs);
        if (m_timer.floorMs() > before) {
            log("the server answered a block sent again " +
                std::to_string(static_cast<long long>(pauseMs)) +
                " ms after its first copy: the time-out is now at least " +
                std::to_string(m_timer.floorMs()) + " ms (it was " + std::to_string(before) +
                " ms)");
        }
    }
}

void Transfer::log(const std::string& text) {
    if (m_log) {
        m_log(text);
    }
}

// Waits for one event. On Stop the reason is already in m_result and the caller just returns it;
// `packet` is filled only for Step::Packet. Its payload still points into the session's receive
// buffer, so it must be used before the next call.
Transfer::Step Transfer::step(Clock::time_point timerStart, Packet& packet,
                              std::optional<double> wakeAtMs) {
    // Counted from the caller's timerStart rather than from now, so repeated calls after wakes or
    // useless packets do not push the time-out back.
    const auto timerEnd =
        std::min(m_deadline, timerStart + std::chrono::milliseconds(m_timer.timeoutMs()));
    auto deadline = timerEnd;
    if (wakeAtMs) {
        const auto wake = m_start + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double, std::milli>(*wakeAtMs));
        deadline = std::min(deadline, wake);
    }
    for (;;) {
        std::span<const unsigned char> in;
        std::uint16_t from = 0;
        const Wait w = m_session.receive(deadline, in, from);
        switch (w) {
        case Wait::Cancelled:
            cancelled();
            return Step::Stop;
        case Wait::SocketError:
            fail(Outcome::Failed, std::string("socket error: ") + std::strerror(errno));
            return Step::Stop;
        case Wait::Unreachable:
            return Step::Closed;
        case Wait::Timeout:
            // An earlier deadline can only be the window's wake time. With the timer ending at 40
            // ms, a wake at 12 ms returns Wake, while one at 55 ms has no effect and the wait ends
            // as a time-out.
            if (deadline < timerEnd) {
                return Step::Wake;
            }
            // timerEnd may be the overall bound instead of the retransmission timer, so the bound
            // is tested before an ordinary time-out is reported; otherwise the caller would go on
            // resending.
            if (Clock::now() >= m_deadline) {
                failAndTell(Outcome::TimedOut,
                            "not done within the bound of " + std::to_string(m_boundMs / 1000) +
                                " s",
                            kErrorUndefined, "Transfer took too long");
                return Step::Stop;
            }
            return Step::Timeout;
        case Wait::Packet:
            break;
        }
        // A packet that does not parse is dropped, and the loop waits on with the same deadline.
        if (auto p = parse(in)) {
            packet = std::move(*p);
            return Step::Packet;
        }
    }
}

// Sends the request until a usable answer comes, then locks the session to the port it came from.
// A result of Done means only that the request was answered, and that answer may be an ERROR,
// which negotiate sorts out.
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
        // Packets that are no answer are skipped without a resend and without moving the deadline,
        // so stray traffic cannot stretch an attempt.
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
                if (isMalformedOack(reply)) {
                    // An answer, if not one that can be used: say what came, not "no answer".
                    const std::string shown = shownBytes(reply.subspan(2));
                    // The session is not locked yet, so the ERROR is addressed to the port the
                    // packet came from; failAndTell would send nothing here.
                    m_session.sendTo(from, makeError(kErrorOptions, "Malformed OACK"));
                    return fail(Outcome::Failed, "the server sent a malformed OACK (" +
                                                     std::to_string(reply.size()) + " bytes: \"" +
                                                     shown + "\")");
                }
                continue;
            }
            // An ERROR or OACK answers either request. Without options, a write is accepted by ACK
            // 0 and a read by DATA 1; an ACK 3, say, is ignored.
            const bool answers =
                parsed->op == Opcode::Error || parsed->op == Opcode::Oack ||
                (op == Opcode::Wrq && parsed->op == Opcode::Ack && parsed->block == 0) ||
                (op == Opcode::Rrq && parsed->op == Opcode::Data && parsed->block == 1);
            if (!answers) {
                continue;
            }
            // Once the request has been repeated, an answer could belong to any of its copies, so
            // only the first attempt gives a round trip that can be trusted as a measurement.
            if (attempt == 0) {
                m_timer.sample(msSince(sent));
            }
            m_session.lock(from);
            // Copied, because reply points into the session's buffer, which the next receive
            // overwrites.
            first.assign(reply.begin(), reply.end());
            m_result.outcome = Outcome::Done;
            return m_result;
        }
        // With the default settings the waits are 400, 800, 1600 and 2000 ms, so a silent server
        // is given up after 4.8 s. The cap never falls below the first wait.
        timeout = std::min(timeout * 2, std::max(m_s.maxTimeoutMs, m_s.requestTimeoutMs));
    }
    return fail(Outcome::NoAnswer, "no answer");
}

// Makes one request, and a second without options if the server refuses them. `options` comes back
// empty in that case. The payload in `reply` points into `first`, so the caller must keep `first`
// alive and unchanged while using it.
Result Transfer::negotiate(Opcode op, const std::string& host, std::uint16_t port,
                           const std::string& name, OptionList& options, bool onlyIfAsked,
                           const std::string& without, Bytes& first, Packet& reply) {
    if (const auto failure = m_session.open(host, port)) {
        return fail(Outcome::Failed, failure->reason);
    }
    Result r = request(op, name, options, first);
    if (!r.ok()) {
        return r;
    }
    // request returns Done only for bytes that parse has accepted, so the value is present here.
    reply = *parse(first);
    if (reply.op == Opcode::Error && reply.errorCode == kErrorOptions &&
        (!onlyIfAsked || !options.empty())) {
        // The server refuses the options: once more without any.
        log("the server refused the options (" + util::printable(reply.errorText) + "); " +
            without);
        // Closing also drops the lock. Without that, the second request would go to the port that
        // sent the refusal instead of the server's request port.
        m_session.close();
        if (const auto failure = m_session.open(host, port)) {
            return fail(Outcome::Failed, failure->reason);
        }
        options.clear();
        r = request(op, name, options, first);
        if (!r.ok()) {
            return r;
        }
        reply = *parse(first);
    }
    if (reply.op == Opcode::Error) {
        return serverError(reply);
    }
    if (reply.op == Opcode::Oack) {
        // After the retry the options are empty, so an OACK that still grants a block or window
        // size is rejected and the server is told why.
        if (const auto failure = applyOack(reply.options, m_s, !options.empty(), m_result)) {
            return failAndTell(Outcome::Failed, failure->reason, kErrorOptions, failure->reason);
        }
    }
    return r;
}

// Each round sends all that the window allows, then waits for one event. An acknowledgement, a
// wake or a time-out changes the window's state, and the next round sends accordingly.
Result Transfer::write(const std::string& host, std::uint16_t port, const std::string& name,
                       std::span<const unsigned char> data) {
    startBound(data.size());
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
    // With 512-byte blocks, 1000 bytes make two blocks (512 and 488), 1024 bytes make three with
    // the last one empty, and no data at all still makes one empty block. The short block tells
    // the server where the file ends.
    SendWindow window(size / B + 1, W); // the last block is shorter than B, maybe empty
    std::vector<unsigned char> packet(4 + B);
    auto timerStart = Clock::now();
    progress(0, size, false);

    // Every block went out at least once and the end did not come as it should: the server may
    // hold it all (its last acknowledgement lost) or not. The caller reads it back.
    auto unconfirmed = [&](Outcome outcome, std::string message) {
        m_result.unconfirmed = window.allSent();
        m_result.retransmissions = window.retransmissions();
        return fail(outcome, std::move(message));
    };

    while (!window.done()) {
        // Blocks count from 1, which leaves 0 free to mean that nothing may be sent now. The
        // payload is found from the block number alone, so a block sent again needs no stored
        // copy.
        for (std::uint64_t b = window.nextToSend(); b != 0; b = window.nextToSend()) {
            const std::uint64_t offset = (b - 1) * B;
            const std::size_t len = static_cast<std::size_t>(std::min(B, size - offset));
            // Only the low 16 bits travel: block 65537 goes out as 1, while its offset still comes
            // from the full number (93585408 with 1428-byte blocks).
            putDataHeader(packet.data(), static_cast<std::uint16_t>(b & 0xFFFF));
            // The last block may be empty, and an empty span may hold a null pointer, which memcpy
            // must not be given even for zero bytes.
            if (len > 0) {
                std::memcpy(packet.data() + 4, data.data() + offset, len);
            }
            if (!m_session.send(std::span<const unsigned char>(packet.data(), 4 + len))) {
                return fail(Outcome::Failed, std::string("cannot send: ") + std::strerror(errno));
            }
            window.sent(b, nowMs());
        }

        Packet p;
        const Step st = step(timerStart, p, window.wakeAtMs(earlyRoundTripMs()));
        m_result.retransmissions = window.retransmissions();
        if (st == Step::Stop) {
            // step has already set the outcome. Only running out of the overall bound marks the
            // write as unconfirmed here; a cancel or a socket error does not.
            m_result.unconfirmed = window.allSent() && m_result.outcome == Outcome::TimedOut;
            return m_result;
        }
        if (st == Step::Closed) {
            return unconfirmed(Outcome::Failed, "the server closed the transfer");
        }
        // timerStart stays as it is: an early wake must not postpone the real time-out.
        if (st == Step::Wake) {
            window.onWake(nowMs(), earlyRoundTripMs());
            continue;
        }
        if (st == Step::Timeout) {
            // The window has not counted this time-out yet, hence the 1. With the defaults, the
            // transfer ends at the 11th in a row, or already at the 4th when only the end is
            // awaited.
            const int inARow = window.timeoutsInARow() + 1;
            ++m_result.timeouts;
            m_result.mostTimeoutsInARow = std::max(m_result.mostTimeoutsInARow, inARow);
            if (window.waitingForTheEnd() && inARow >= kEndRetries) {
                return unconfirmed(Outcome::TimedOut,
                                   "the server did not acknowledge the last block");
            }
            if (inARow > m_s.maxRetries) {
                timedOut();
                // Set after timedOut has filled the result, so m_result is returned rather than
                // the copy timedOut gave back.
                m_result.unconfirmed = window.allSent();
                return m_result;
            }
            m_timer.backOff();
            window.onTimeout(nowMs());
            timerStart = Clock::now();
            if (inARow >= 3) {
                log(std::to_string(inARow) + " time-outs in a row at block " +
                    std::to_string(window.acked() + 1));
            }
            continue;
        }
        if (p.op == Opcode::Error) {
            // After the last block, an ERROR may come from a server that has ended its side and
            // takes the repeated block for something new.
            if (window.allSent()) {
                m_result.unconfirmed = true;
            }
            return serverError(p);
        }
        if (p.op != Opcode::Ack) {
            continue; // a repeated OACK or a stray packet
        }
        const SendWindow::AckEffect e = window.onAck(p.block, nowMs(), earlyRoundTripMs());
        learn(e.roundTripMs, e.answeredResent, e.pauseMs);
        // Only an acknowledgement that moves the window forward restarts the timer; repeated ones
        // leave it running, so they cannot put off a time-out for ever.
        if (e.progress) {
            timerStart = Clock::now();
            // The last block counts as a full one in the product, so it is capped: 1000 bytes in
            // two 512-byte blocks would otherwise be reported as 1024.
            progress(std::min(size, window.acked() * B), size, window.done());
        }
    }
    m_result.retransmissions = window.retransmissions();
    return done(size);
}

// Appends blocks to `out` in order and acknowledges as the receive window says. After a failure
// `out` holds what had been taken until then; it is empty if the negotiation failed.
Result Transfer::read(const std::string& host, std::uint16_t port, const std::string& name,
                      Bytes& out, std::uint64_t maxBytes) {
    out.clear();
    startBound(maxBytes);
    OptionList options = requestOptions(0);
    Bytes first;
    Packet reply;
    if (const Result r = negotiate(Opcode::Rrq, host, port, name, options, false,
                                   "asking without them", first, reply);
        !r.ok()) {
        return r;
    }
    // Used for progress reports only; 0 stands for a size the server did not give or that did not
    // parse. The end of the file is known from a short block, not from this number.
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
    auto timerStart = Clock::now();

    ReceiveWindow window(W);
    bool finished = false;
    auto sendAck = [&](std::uint64_t block) {
        m_session.send(makeAck(static_cast<std::uint16_t>(block & 0xFFFF)));
    };
    // Takes one DATA packet; false (the transfer failed) when it cannot be taken.
    auto take = [&](const Packet& d) -> bool {
        // Both limits are tested before onData sees the block, so a block that is refused is not
        // acknowledged as received.
        if (window.isExpected(d.block)) {
            if (d.data.size() > B) {
                failAndTell(Outcome::Failed, "the server sent a block longer than agreed",
                            kErrorIllegal, "Block longer than agreed");
                return false;
            }
            // Room left is maxBytes - out.size(), which cannot go below zero because every earlier
            // block passed this test. With maxBytes 1000 and 512-byte blocks, the second block is
            // cut to 488 bytes.
            if (out.size() + d.data.size() > maxBytes) {
                // Keep what fits, so that the caller can compare up to there.
                out.insert(out.end(), d.data.begin(),
                           d.data.begin() + static_cast<std::ptrdiff_t>(maxBytes - out.size()));
                m_result.tooLarge = true;
                failAndTell(Outcome::Failed,
                            "the server's file is larger than " + std::to_string(maxBytes) +
                                " bytes",
                            kErrorDiskFull, "File too large");
                return false;
            }
        }
        // A payload shorter than the agreed size marks the last block, so a file of exactly 1024
        // bytes in 512-byte blocks ends with an empty third one.
        const ReceiveWindow::DataEffect e = window.onData(d.block, d.data.size() < B, nowMs());
        learn(e.roundTripMs, e.answeredResent, e.pauseMs);
        if (e.take) {
            out.insert(out.end(), d.data.begin(), d.data.end());
            // Only a block that is taken restarts the timer; repeated or unexpected ones leave it
            // running.
            timerStart = Clock::now();
        }
        if (e.ack) {
            sendAck(*e.ack);
        }
        if (e.take) {
            finished = e.finished;
            progress(out.size(), total, finished);
        }
        return true;
    };

    // An OACK carries no data: ACK 0 accepts it and lets the server start with block 1. Otherwise
    // the reply is already DATA 1 and goes through the same path as later blocks; if it is short,
    // the loop below is never entered.
    if (reply.op == Opcode::Oack) {
        sendAck(0);
        window.optionsAcknowledged(nowMs());
    } else if (!take(reply)) {
        return m_result;
    }
    while (!finished) {
        Packet p;
        // No wake time is passed: a read repeats its acknowledgement on a time-out, not before.
        const Step st = step(timerStart, p);
        if (st == Step::Stop) {
            return m_result;
        }
        if (st == Step::Closed) {
            return fail(Outcome::Failed, "the server closed the transfer");
        }
        if (st == Step::Timeout) {
            if (window.timeoutsInARow() + 1 > m_s.maxRetries) {
                return timedOut();
            }
            // Back off before the next step, which reads the timer's value anew and counts it from
            // the restarted timerStart.
            m_timer.backOff();
            // The last acknowledgement again (RFC 1350): a server that answers a repeated one
            // goes on at once instead of after its own time-out.
            sendAck(window.onTimeout(nowMs()));
            timerStart = Clock::now();
            continue;
        }
        if (p.op == Opcode::Error) {
            return serverError(p);
        }
        if (p.op != Opcode::Data) {
            continue;
        }
        if (!take(p)) {
            return m_result;
        }
    }
    return done(out.size());
}

} // namespace tftp
