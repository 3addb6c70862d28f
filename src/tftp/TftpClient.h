#pragma once

#include "tftp/TftpPacket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// A TFTP client (RFC 1350) for octet-mode transfers, with option negotiation (RFC 2347),
// blksize (RFC 2348), tsize (RFC 2349) and windowsize (RFC 7440). It runs on the caller's
// thread and blocks until the transfer has ended; a cancel flag stops it within 50 ms.
namespace tftp {

struct Settings {
    int blockSize = 1428; // asked for; 512 when the server ignores options
    int windowSize = 16;  // asked for; 1 (lock-step) when the server ignores options
    bool askTransferSize = true;
    // Asked as "timeout" (RFC 2349, seconds; 0: not asked): how long the server waits before
    // it repeats its last packet. A server that drops repeated blocks without answering them
    // is only heard from again after that time.
    int serverTimeoutS = 1;
    OptionList extraOptions; // sent after the standard ones, in this order

    // The first request is sent this many times, its time-out doubling from the first value,
    // before the server is taken as not answering.
    int requestAttempts = 4;
    int requestTimeoutMs = 400;
    // Retransmission time-out: from the measured round trip (RFC 6298), kept within these
    // bounds, doubled on every time-out in a row.
    int minTimeoutMs = 20;
    int maxTimeoutMs = 2000;
    // Time-outs in a row after which the transfer fails; with the bounds above, about 8 s.
    int maxRetries = 10;
    // The longest a transfer may take, however it progresses: its size at this rate, but never
    // less than the floor. A server that trickles cannot hold the client for ever.
    int boundRateBytesPerS = 8192;
    int boundFloorMs = 60000;
};

// The bound of a transfer of `bytes` under `s`, in milliseconds.
long long transferBoundMs(const Settings& s, std::uint64_t bytes);

enum class Outcome {
    Done,
    NoAnswer,    // nothing came back to the request: the port may be wrong
    ServerError, // the server sent an ERROR packet; message is its text, made printable
    TimedOut,    // the server stopped answering, or the transfer outlasted its bound
    Cancelled,
    Failed, // anything else (socket, address, protocol)
};

struct Result {
    Outcome outcome = Outcome::Failed;
    std::string message;
    // What the server agreed to (512 and 1 when it ignored the options).
    int blockSize = 512;
    int windowSize = 1;
    bool optionsAccepted = false;
    std::uint64_t bytes = 0;
    int retransmissions = 0;
    // Write: the retransmission time-outs, all told, and the most in a row (each doubles the
    // wait until an answer ends the back-off).
    int timeouts = 0;
    int mostTimeoutsInARow = 0;
    bool tooLarge = false; // read: the server's file is longer than the bound
    // Write: every block went out but the end was never acknowledged (time-outs, the server's
    // port closed, or an ERROR after the last block). The server may hold the whole file or
    // not; only reading it back tells.
    bool unconfirmed = false;
    // The retransmission time-out's floor at the end: higher than asked when the server proved
    // slower to answer than the floor (a later transfer to it may start from there).
    int timeoutFloorMs = 0;
    bool ok() const { return outcome == Outcome::Done; }
};

// Called from the transferring thread with the bytes done so far and the total (0 when not
// known); at most about every 50 ms, and once at the end.
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Called for events worth a line in a log (options refused, retransmissions in a row). Texts
// from the server in it are made printable (util::printable).
using LogFn = std::function<void(const std::string&)>;

class Client {
public:
    explicit Client(Settings settings = {}) : m_settings(std::move(settings)) {}

    void setProgress(ProgressFn fn) { m_progress = std::move(fn); }
    void setLog(LogFn fn) { m_log = std::move(fn); }
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // Writes `data` as `remoteName` (WRQ) to the IPv4 address `host` (dotted quad) on `port`.
    Result write(const std::string& host, std::uint16_t port, const std::string& remoteName,
                 std::span<const unsigned char> data);

    // Reads `remoteName` (RRQ) into `out`. A file longer than `maxBytes` fails the transfer
    // with tooLarge set and its first `maxBytes` bytes in `out`.
    Result read(const std::string& host, std::uint16_t port, const std::string& remoteName,
                Bytes& out, std::uint64_t maxBytes);

private:
    Settings m_settings;
    ProgressFn m_progress;
    LogFn m_log;
    const std::atomic<bool>* m_cancel = nullptr;
};

// Text of an outcome for messages, e.g. "no answer".
const char* outcomeText(Outcome outcome);

} // namespace tftp
