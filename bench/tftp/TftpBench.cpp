// Transfer benchmark of the updater's TFTP client: 1 MiB and 4 MiB written to atftpd through
// the fault proxy with 1 ms delay each way, clean and with 1 % loss. Runs interleaved, each
// pair side by side:
//   - the windowed client (blksize 1428, windowsize 16) against the same client forced to
//     windowsize 1 (lock-step), and against the floor: tessaron-tftp-floor, the same windows
//     of bytes over the same link to a bare responder, nothing more;
//   - the windowed client against the link's bound, size / (window x block / round trip), with
//     the round trip measured through the same proxy in the same run;
//   - 4 MiB only: the windowed client against Debian's stock TFTP clients on the same link:
//     atftp with the same blksize and windowsize clean, and at 1 % loss atftp, busybox's tftp
//     applet (blksize 1428), tftp-hpa's client (no options) and curl (blksize 1428), reported
//     with no target. A stock client still running at 60 times the client's time, or after the
//     time limit, is stopped; its time is then a lower bound, printed as "> ratio", as is the
//     time of one that gave up.
// First the window's own rows (--window-reps pairs, 15 unless told; 0 leaves them out): 4 MiB at
// 1 % loss against clean (median <= 1.2x, worst <= 2x) and at 3 % (median <= 2x), written as the
// updater writes, reading back an unconfirmed end; blocks sent again at 5 % duplication (<= 10 %);
// the first block's copies to a device that pauses a second on it, after the first file (<= 2).
// Then the lock-step peer, tftpd-hpa with every option refused: its write at 1 % loss against
// the same write clean, with the lock-step floor and the read-back's time beside it.
// Every row prints both medians, the median of the pair ratios with its spread, the target and
// the verdict. Every write is checked byte for byte on the server, every read-back against the
// file. Exits 1 when a run of the client, its floor or a probe failed, 3 when a target was
// missed.
//
//   tessaron-tftp-bench [--reps N] [--stock-reps N] [--limit SECONDS] [--sizes 1,4]
//                       [--lock-step-mib N] [--window-reps N] [--no-curl] [--no-stock]
// (--sizes 0 leaves out the atftpd part, --lock-step-mib 0 the lock-step peer, --no-curl curl
// and --no-stock every stock client; their rows then say "not run".)
#include "support/AtftpdServer.h"
#include "support/RunProgram.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"
#include "tftp/TftpClient.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

using namespace testing_support;

namespace {

constexpr int kDelayUs = 1000;
constexpr int kBlock = 1428;
constexpr int kWindow = 16;
constexpr double kLoss = 0.01;
// A stock client with loss is stopped at the margin times this many times the client's time (or
// the time limit, if sooner): its ratio is then known to be past it.
constexpr double kStockTarget = 50;
constexpr double kStockMargin = 1.2;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Pairs of one row: what is measured against what it is compared with, run side by side.
class Row {
public:
    enum class Want { AtMost, AtLeast, Nothing }; // Nothing: shown for the record

    Row(std::string what, std::string measured, std::string against, Want want, double target)
        : m_what(std::move(what)), m_measured(std::move(measured)), m_against(std::move(against)),
          m_want(want), m_target(target) {}

    // One pair; `lowerBound` when `measured` was cut off at a time limit (or gave up) before
    // it had done the work.
    void add(double measured, double against, bool lowerBound = false) {
        m_run = true;
        m_a.push_back(measured);
        m_b.push_back(against);
        m_ratio.push_back(measured / against);
        m_bounded.push_back(lowerBound);
        m_lowerBound = m_lowerBound || lowerBound;
    }
    void failed() {
        m_run = true;
        m_failed = true;
    }
    void note(std::string n) { m_note = std::move(n); }

    // "met", "MISSED", "not run" or why it was not measured.
    std::string verdict() const {
        if (!m_run) {
            return "not run";
        }
        if (m_ratio.empty()) {
            return "NOT MEASURED (a run failed)";
        }
        const double r = median(m_ratio);
        if (m_want == Want::Nothing) {
            return "no target";
        }
        if (m_want == Want::AtMost ? r <= m_target : r >= m_target) {
            return "met";
        }
        if (m_lowerBound && m_want == Want::AtLeast) {
            // The pairs cut off may lie anywhere above their bounds.
            std::vector<double> highest = m_ratio;
            for (std::size_t i = 0; i < highest.size(); ++i) {
                if (m_bounded[i]) {
                    highest[i] = std::numeric_limits<double>::infinity();
                }
            }
            if (median(highest) >= m_target) {
                return "UNDECIDED (cut off below the target)";
            }
        }
        return "MISSED";
    }
    bool run() const { return m_run; }
    double worst() const {
        return m_ratio.empty() ? 0 : *std::max_element(m_ratio.begin(), m_ratio.end());
    }
    bool probeFailed() const { return m_failed; }
    bool missed() const {
        const std::string v = verdict();
        return v == "MISSED" || v.rfind("UNDECIDED", 0) == 0;
    }

    void print() const {
        std::printf("%s\n", m_what.c_str());
        char target[32] = "";
        if (m_want != Want::Nothing) {
            std::snprintf(target, sizeof target,
                          "target %s %.4gx: ", m_want == Want::AtMost ? "<=" : ">=", m_target);
        }
        if (m_ratio.empty()) {
            std::printf("    %s vs %s: %s%s\n", m_measured.c_str(), m_against.c_str(), target,
                        verdict().c_str());
        } else {
            const auto [lo, hi] = std::minmax_element(m_ratio.begin(), m_ratio.end());
            const char* bound = m_lowerBound ? "> " : "";
            std::printf("    %s %s%.3fs vs %s %.3fs: %s%.2fx (%.2f to %.2f, %zu pairs); "
                        "%s%s\n",
                        m_measured.c_str(), bound, median(m_a), m_against.c_str(), median(m_b),
                        bound, median(m_ratio), *lo, *hi, m_ratio.size(), target,
                        verdict().c_str());
        }
        if (m_failed && !m_ratio.empty()) {
            std::printf("    (some runs failed)\n");
        }
        if (!m_note.empty()) {
            std::printf("    %s\n", m_note.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::string m_what, m_measured, m_against, m_note;
    Want m_want;
    double m_target;
    std::vector<double> m_a, m_b, m_ratio;
    std::vector<bool> m_bounded;
    bool m_run = false;
    bool m_failed = false;
    bool m_lowerBound = false;
};

bool landed(const std::filesystem::path& file, const std::string& data) {
    for (int i = 0; i < 300; ++i) {
        if (readFile(file) == data) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

LinkFaults faultsFor(double loss) {
    return LinkFaults{loss, 0, 0, kDelayUs};
}

// Seconds of one write by the client through a fresh proxy; negative when it failed.
double clientRun(const TftpServerProcess& server, const std::filesystem::path& root,
                 const std::string& data, int window, double loss, std::uint32_t seed,
                 const std::string& name, double* readBackSecs = nullptr) {
    std::filesystem::remove(root / name);
    UdpFaultProxy proxy(server.port(), faultsFor(loss), faultsFor(loss), seed);
    tftp::Settings s;
    s.windowSize = window;
    tftp::Client client(s);
    const auto bytes = std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const auto t0 = Clock::now();
    const tftp::Result r = client.write("127.0.0.1", proxy.port(), name, bytes);
    const double secs = secondsSince(t0);
    if (!r.ok() || !landed(root / name, data)) {
        std::fprintf(stderr, "client write failed: %s\n", r.message.c_str());
        return -1;
    }
    if (readBackSecs) {
        tftp::Bytes back;
        const auto t1 = Clock::now();
        const tftp::Result rb = client.read("127.0.0.1", proxy.port(), name, back, data.size());
        *readBackSecs = secondsSince(t1);
        if (!rb.ok() || std::string(back.begin(), back.end()) != data) {
            std::fprintf(stderr, "client read-back failed: %s\n", rb.message.c_str());
            return -1;
        }
    }
    return secs;
}

double floorRun(std::size_t size, double loss, std::uint32_t seed, int block = kBlock,
                int window = kWindow) {
    std::ostringstream l;
    l << loss;
    const ProgramRun r =
        runProgram(TESSARON_TFTP_FLOOR_PATH,
                   {std::to_string(size), std::to_string(block), std::to_string(window),
                    std::to_string(kDelayUs), l.str(), std::to_string(seed)});
    double secs = -1;
    unsigned long long acked = 0;
    if (r.status != 0 || std::sscanf(r.out.c_str(), "%lf %llu", &secs, &acked) != 2 ||
        acked != size) {
        std::fprintf(stderr, "floor failed: %s\n", r.out.c_str());
        return -1;
    }
    return secs;
}

// Round trips of a DATA-sized packet out and an ACK-sized answer back through a fresh proxy
// on the benchmark's link, to a bare echo; seconds each, empty when the probe failed.
std::vector<double> roundTrips(int count) {
    const int echo = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int out = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(echo, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::bind(out, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<double> trips;
    {
        UdpFaultProxy proxy(ntohs(a.sin_port), faultsFor(0), faultsFor(0));
        std::atomic<bool> stop{false};
        std::thread responder([&] {
            unsigned char buf[2048];
            while (!stop) {
                pollfd p{echo, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) {
                    continue;
                }
                sockaddr_in from{};
                socklen_t fromLen = sizeof from;
                if (::recvfrom(echo, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from),
                               &fromLen) > 0) {
                    ::sendto(echo, buf, 4, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
                }
            }
        });
        sockaddr_in to = a;
        to.sin_port = htons(proxy.port());
        std::vector<unsigned char> packet(4 + kBlock, 0x5A);
        for (int i = 0; i < count; ++i) {
            packet[0] = static_cast<unsigned char>(i);
            const auto t0 = Clock::now();
            ::sendto(out, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
            unsigned char answer[16];
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0 || ::recv(out, answer, sizeof answer, 0) != 4 ||
                answer[0] != packet[0]) {
                trips.clear();
                break;
            }
            trips.push_back(secondsSince(t0));
        }
        stop = true;
        responder.join();
    }
    ::close(out);
    ::close(echo);
    return trips;
}

// One stock client of Debian's, writing `local` as `name` through a fresh proxy.
struct StockClient {
    const char* label;
    const char* program;
    // The arguments for writing `local` as `remote` to 127.0.0.1:`port`.
    std::vector<std::string> (*args)(const std::string& local, const std::string& remote,
                                     const std::string& port);
};

const StockClient kAtftp{"atftp (blksize 1428, windowsize 16)", "/usr/bin/atftp",
                         [](const std::string& local, const std::string& remote,
                            const std::string& port) -> std::vector<std::string> {
                             return {"--option", "blksize 1428", "--option", "windowsize 16",
                                     "-p",       "-l",           local,      "-r",
                                     remote,     "127.0.0.1",    port};
                         }};
const StockClient kBusybox{"busybox tftp (blksize 1428)", "/usr/bin/busybox",
                           [](const std::string& local, const std::string& remote,
                              const std::string& port) -> std::vector<std::string> {
                               return {"tftp", "-b", "1428", "-p",        "-l",
                                       local,  "-r", remote, "127.0.0.1", port};
                           }};
const StockClient kTftpHpa{"tftp-hpa's tftp (no options)", "/usr/bin/tftp",
                           [](const std::string& local, const std::string& remote,
                              const std::string& port) -> std::vector<std::string> {
                               return {"127.0.0.1", port,  "-m",  "binary",
                                       "-c",        "put", local, remote};
                           }};
const StockClient kCurl{"curl -T (blksize 1428)", "/usr/bin/curl",
                        [](const std::string& local, const std::string& remote,
                           const std::string& port) -> std::vector<std::string> {
                            return {"-s",   "--tftp-blksize",
                                    "1428", "-T",
                                    local,  "tftp://127.0.0.1:" + port + "/" + remote};
                        }};

struct StockRun {
    double secs = -1;    // negative: it could not be started
    bool done = false;   // it ended well and the file landed whole
    bool cutOff = false; // stopped at the time limit
    bool gaveUp = false; // it ended without the file whole
};

StockRun stockRun(const StockClient& c, const TftpServerProcess& server,
                  const std::filesystem::path& root, const std::filesystem::path& local,
                  const std::string& data, double loss, std::uint32_t seed, double limit) {
    StockRun run;
    const std::string name = "main/stock";
    std::filesystem::remove(root / name);
    UdpFaultProxy proxy(server.port(), faultsFor(loss), faultsFor(loss), seed);
    const auto log = local.parent_path() / "stock.log";
    const auto t0 = Clock::now();
    const pid_t pid = spawnProgram(
        c.program, c.args(local.string(), name, std::to_string(proxy.port())), log, log);
    if (pid <= 0) {
        std::fprintf(stderr, "%s could not be started\n", c.label);
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (secondsSince(t0) >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.cutOff = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.secs = run.cutOff ? limit : secondsSince(t0);
    if (!run.cutOff) {
        run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0 && landed(root / name, data);
        run.gaveUp = !run.done;
    }
    return run;
}

bool haveProgram(const char* path) {
    return ::access(path, X_OK) == 0;
}

// The lock-step peer (tftpd-hpa with every option refused: 512-byte blocks, one at a time, as
// a small boot loader): the write at 1 % loss against the same write clean, interleaved, and
// the read-back at 1 % loss beside it.
Row lockStepRow(const std::filesystem::path& dir, int mib, int reps) {
    Row row("lock-step peer (tftpd-hpa, every option refused), " + std::to_string(mib) +
                " MiB, 1 ms each way: the write at 1 % loss against the same write clean",
            "1 % loss", "clean", Row::Want::AtMost, 3);
    if (!haveTftpdHpa()) {
        row.note("tftpd-hpa is not unpacked (scripts/install-deps.sh)");
        row.failed();
        return row;
    }
    TftpdHpaServer server(dir / "hpa", {"--create", "--refuse", "blksize", "--refuse", "tsize",
                                        "--refuse", "timeout"});
    if (!server.running()) {
        row.note("tftpd-hpa did not start");
        row.failed();
        return row;
    }
    const std::size_t size = static_cast<std::size_t>(mib) << 20;
    const std::string data = randomData(size, static_cast<std::uint32_t>(mib + 100));
    std::vector<double> back, fl;
    for (int rep = 0; rep < reps; ++rep) {
        const auto seed = static_cast<std::uint32_t>(rep + 1);
        const double c = clientRun(server, dir / "hpa", data, kWindow, 0, seed, "main/lock");
        double b = 0;
        const double l =
            clientRun(server, dir / "hpa", data, kWindow, kLoss, seed, "main/lock", &b);
        const double f = floorRun(size, kLoss, seed, 512, 1);
        if (c <= 0 || l <= 0 || f <= 0) {
            row.failed();
            continue;
        }
        row.add(l, c);
        back.push_back(b);
        fl.push_back(f);
    }
    char note[160];
    std::snprintf(note, sizeof note,
                  "beside it: the lock-step floor at 1 %% loss %.3fs, the read-back at 1 %% "
                  "loss %.3fs",
                  median(fl), median(back));
    row.note(note);
    return row;
}

// One 4 MiB write through a fresh proxy with `faults` both ways, as the updater does it: when
// the end is unconfirmed, the copy is read back (and the read counts). Seconds, negative when it
// failed; `resent` the blocks sent again.
double updaterWrite(const TftpServerProcess& server, const std::filesystem::path& root,
                    const std::string& data, const LinkFaults& faults, std::uint32_t seed,
                    int* resent = nullptr, bool* readBack = nullptr, bool dropFinalAck = false) {
    const std::string name = "main/updater";
    std::filesystem::remove(root / name);
    UdpFaultProxy proxy(server.port(), faults, faults, seed);
    if (dropFinalAck) {
        proxy.dropFinalAcks(1);
    }
    tftp::Client client;
    const auto bytes = std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const auto t0 = Clock::now();
    const tftp::Result r = client.write("127.0.0.1", proxy.port(), name, bytes);
    if (resent) {
        *resent = r.retransmissions;
    }
    if (readBack) {
        *readBack = !r.ok() && r.unconfirmed;
    }
    if (!r.ok() && r.unconfirmed) {
        tftp::Bytes back;
        const tftp::Result rb = client.read("127.0.0.1", proxy.port(), name, back, data.size());
        if (!rb.ok() || std::string(back.begin(), back.end()) != data) {
            std::fprintf(stderr, "read-back failed: %s\n", rb.message.c_str());
            return -1;
        }
    } else if (!r.ok()) {
        std::fprintf(stderr, "write failed: %s\n", r.message.c_str());
        return -1;
    }
    const double secs = secondsSince(t0);
    if (!landed(root / name, data)) {
        std::fprintf(stderr, "the copy did not land whole\n");
        return -1;
    }
    return secs;
}

// The window's own rows: 4 MiB to atftpd at 1 % and 3 % loss against the same write clean
// (each pair side by side, the same seed), the blocks sent again at 5 % duplication, and a
// device that pauses a second before acknowledging each file's first block.
void windowRows(const std::filesystem::path& dir, const TftpServerProcess& server, int reps,
                const std::function<void(Row)>& finish, bool& worstMissed) {
    const std::size_t size = std::size_t{4} << 20;
    const std::string data = randomData(size, 4);
    const std::uint64_t blocks = size / kBlock + 1;
    for (double loss : {0.01, 0.03}) {
        const double target = loss < 0.02 ? 1.2 : 2.0;
        char what[160];
        std::snprintf(what, sizeof what,
                      "4 MiB, as the updater writes (read back when unconfirmed), %.0f %% loss "
                      "against clean, 1 ms each way",
                      loss * 100);
        Row row(what, "loss", "clean", Row::Want::AtMost, target);
        int readBacks = 0;
        for (int rep = 0; rep < reps; ++rep) {
            const auto seed = static_cast<std::uint32_t>(rep + 1);
            bool back = false;
            const double l =
                updaterWrite(server, dir / "root", data, faultsFor(loss), seed, nullptr, &back);
            const double c = updaterWrite(server, dir / "root", data, faultsFor(0), seed);
            if (l <= 0 || c <= 0) {
                row.failed();
                continue;
            }
            readBacks += back;
            row.add(l, c);
        }
        char note[200];
        const double worst = row.worst();
        std::snprintf(
            note, sizeof note,
            "worst pair %.2fx%s; %d of %d writes unconfirmed and read back (atftpd "
            "does not answer a repeated last block)",
            worst,
            loss < 0.02 ? (worst <= 2 ? " (target <= 2x: met)" : " (target <= 2x: MISSED)") : "",
            readBacks, reps);
        if (loss < 0.02 && worst > 2) {
            worstMissed = true;
        }
        row.note(note);
        finish(std::move(row));
    }
    {
        // The worst case the seeds may miss: the final acknowledgement lost. atftpd does not
        // answer a repeat of the last block, so only reading the copy back proves the end.
        Row row("4 MiB, as the updater writes, 1 % loss and the final acknowledgement lost "
                "once, against clean",
                "loss, final ACK lost", "clean", Row::Want::Nothing, 0);
        int readBacks = 0;
        for (int rep = 0; rep < std::max(1, reps / 3); ++rep) {
            const auto seed = static_cast<std::uint32_t>(rep + 1);
            bool back = false;
            const double l = updaterWrite(server, dir / "root", data, faultsFor(0.01), seed,
                                          nullptr, &back, true);
            const double c = updaterWrite(server, dir / "root", data, faultsFor(0), seed);
            if (l <= 0 || c <= 0) {
                row.failed();
                continue;
            }
            readBacks += back;
            row.add(l, c);
        }
        char note[120];
        std::snprintf(note, sizeof note, "%d of %d writes unconfirmed and read back", readBacks,
                      std::max(1, reps / 3));
        row.note(note);
        finish(std::move(row));
    }
    {
        Row row("4 MiB, 5 % duplication both ways (no loss): blocks sent again against blocks",
                "sent again", "blocks", Row::Want::AtMost, 0.10);
        for (int rep = 0; rep < reps; ++rep) {
            int resent = 0;
            const LinkFaults dup{0, 0.05, 0, kDelayUs};
            if (updaterWrite(server, dir / "root", data, dup, static_cast<std::uint32_t>(rep + 1),
                             &resent) <= 0) {
                row.failed();
                continue;
            }
            row.add(resent, static_cast<double>(blocks));
        }
        row.note("(the figures beside the ratio are block counts, not seconds)");
        finish(std::move(row));
    }
    {
        // Lock-step (a small boot loader), 512-byte blocks; the floor learnt on one file is
        // where the next starts, as the updater carries it.
        Row row("device pausing 1 s before acknowledging each file's first block, 3 files of "
                "20 KiB: copies of the first block of files 2 and 3 (file 1 beside it)",
                "copies", "one", Row::Want::AtMost, 2);
        std::vector<double> firstFile;
        for (int rep = 0; rep < std::max(1, reps / 5); ++rep) {
            int floorMs = tftp::Settings{}.minTimeoutMs;
            for (int file = 0; file < 3; ++file) {
                ServerScript script;
                script.grantBlock = 512;
                script.ackDelayMs = 1000;
                script.slowBlocks = {1};
                script.ownTimeoutMs = 5000;
                ScriptedTftpServer device(script);
                tftp::Settings s;
                s.minTimeoutMs = std::max(s.minTimeoutMs, floorMs);
                tftp::Client client(s);
                const std::string fileData =
                    randomData(20 * 1024, static_cast<std::uint32_t>(file));
                const auto bytes = std::span<const unsigned char>(
                    reinterpret_cast<const unsigned char*>(fileData.data()), fileData.size());
                const tftp::Result r =
                    client.write("127.0.0.1", device.port(), "main/0x1000", bytes);
                const auto stored = device.file("main/0x1000");
                if (!r.ok() || std::string(stored.begin(), stored.end()) != fileData) {
                    row.failed();
                    continue;
                }
                floorMs = std::max(floorMs, r.timeoutFloorMs);
                const auto copies = device.dataPerBlock();
                const double first = copies.count(1) ? copies.at(1) : 0;
                if (file == 0) {
                    firstFile.push_back(first);
                } else {
                    row.add(first, 1);
                }
            }
        }
        char note[120];
        std::snprintf(note, sizeof note, "file 1 (nothing learnt yet): %.0f copies (median)",
                      median(firstFile));
        row.note(note);
        finish(std::move(row));
    }
}

struct Options {
    int reps = 5;
    int stockReps = 3;
    double limit = 300;
    bool curl = true;
    bool stock = true;
    std::vector<int> sizesMiB = {1, 4};
    int lockStepMiB = 1;
    int windowReps = 15;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc) {
            o.reps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--stock-reps" && i + 1 < argc) {
            o.stockReps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--limit" && i + 1 < argc) {
            o.limit = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--lock-step-mib" && i + 1 < argc) {
            o.lockStepMiB = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--window-reps" && i + 1 < argc) {
            o.windowReps = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--no-curl") {
            o.curl = false;
        } else if (a == "--no-stock") {
            o.stock = false;
        } else if (a == "--sizes" && i + 1 < argc) {
            o.sizesMiB.clear();
            std::stringstream s(argv[++i]);
            for (std::string part; std::getline(s, part, ',');) {
                if (std::atoi(part.c_str()) > 0) {
                    o.sizesMiB.push_back(std::atoi(part.c_str()));
                }
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: tessaron-tftp-bench [--reps N] [--stock-reps N] [--limit SECONDS] "
                     "[--sizes 1,4] [--lock-step-mib N] [--window-reps N] [--no-curl] "
                     "[--no-stock]\n");
        return 2;
    }
    if (!haveAtftpd()) {
        std::fprintf(stderr, "atftpd is not installed (scripts/install-deps.sh)\n");
        return 2;
    }
    TempDir dir;
    AtftpdServer server(dir / "root");
    if (!server.running()) {
        std::fprintf(stderr, "atftpd did not start\n");
        return 2;
    }
    std::vector<Row> rows;
    const auto finish = [&rows](Row row) {
        row.print();
        rows.push_back(std::move(row));
    };
    bool worstMissed = false;
    if (o.windowReps > 0) {
        windowRows(dir.path(), server, o.windowReps, finish, worstMissed);
    }
    const bool has4 = std::find(o.sizesMiB.begin(), o.sizesMiB.end(), 4) != o.sizesMiB.end();
    std::printf(
        "windowed client: blksize %d, windowsize %d; link: the fault proxy, %d us each "
        "way; stock clients with loss stopped after %.0f x the client's time (at most %.0f s)\n\n",
        kBlock, kWindow, kDelayUs, kStockMargin * kStockTarget, o.limit);
    for (int mib : o.sizesMiB) {
        const std::size_t size = static_cast<std::size_t>(mib) << 20;
        const std::string data = randomData(size, static_cast<std::uint32_t>(mib));
        const auto local = dir / ("local-" + std::to_string(mib));
        writeFile(local, data);
        const std::string at = std::to_string(mib) + " MiB";
        const bool stockHere = o.stock && mib == 4;
        for (double loss : {0.0, kLoss}) {
            const std::string link = at + (loss == 0 ? ", clean" : ", 1 % loss");
            Row lock(link + ": lock-step (window 1) against windowed", "lock-step", "windowed",
                     Row::Want::AtLeast, 5);
            Row floor(link + ": windowed against its floor (tessaron-tftp-floor)", "windowed",
                      "floor", loss == 0 ? Row::Want::AtMost : Row::Want::Nothing, 1.5);
            Row bound(link + ": windowed against the link's bound, size / (16 x 1428 / round "
                             "trip measured through the proxy)",
                      "windowed", "bound", Row::Want::AtMost, 1.5);
            Row atftp(link + ": windowed against atftp (blksize 1428, windowsize 16)", "windowed",
                      "atftp", Row::Want::AtMost, 1.0);
            std::vector<double> trips;
            for (int rep = 0; rep < o.reps; ++rep) {
                const auto seed = static_cast<std::uint32_t>(rep + 1);
                const double w =
                    clientRun(server, dir / "root", data, kWindow, loss, seed, "main/windowed");
                const double l =
                    clientRun(server, dir / "root", data, 1, loss, seed, "main/lockstep");
                const double f = floorRun(size, loss, seed);
                if (w <= 0 || l <= 0 || f <= 0) {
                    lock.failed();
                    floor.failed();
                    continue;
                }
                lock.add(l, w);
                floor.add(w, f);
                if (loss == 0) {
                    const std::vector<double> rt = roundTrips(30);
                    if (rt.empty()) {
                        std::fprintf(stderr, "the round-trip probe failed\n");
                        bound.failed();
                    } else {
                        trips.insert(trips.end(), rt.begin(), rt.end());
                        bound.add(w, static_cast<double>(size) / (kWindow * kBlock) * median(rt));
                    }
                }
                if (loss == 0 && stockHere) {
                    const StockRun s =
                        stockRun(kAtftp, server, dir / "root", local, data, 0, seed, o.limit);
                    if (!s.done) {
                        std::fprintf(stderr, "atftp failed on the clean link\n");
                        atftp.failed();
                    } else {
                        const double w2 = clientRun(server, dir / "root", data, kWindow, 0, seed,
                                                    "main/windowed");
                        if (w2 <= 0) {
                            atftp.failed();
                        } else {
                            atftp.add(w2, s.secs);
                        }
                    }
                }
            }
            finish(std::move(lock));
            if (loss == 0) {
                finish(std::move(floor));
                if (!trips.empty()) {
                    const auto [lo, hi] = std::minmax_element(trips.begin(), trips.end());
                    char note[120];
                    std::snprintf(note, sizeof note,
                                  "round trip through the proxy: %.3f ms (%.3f to %.3f, %zu "
                                  "probes; nominal %.1f ms)",
                                  median(trips) * 1e3, *lo * 1e3, *hi * 1e3, trips.size(),
                                  2 * kDelayUs * 1e-3);
                    bound.note(note);
                }
                finish(std::move(bound));
            } else {
                finish(std::move(floor)); // with loss it has no target: for the record
            }
            if (loss == 0 && mib == 4) {
                finish(std::move(atftp));
            }
        }
        if (mib != 4) {
            continue;
        }
        // At 1 % loss against every stock client, each run next to a run of the windowed
        // client.
        for (const StockClient* c : {&kAtftp, &kBusybox, &kTftpHpa, &kCurl}) {
            // Reported, with no target: their own time-outs decide their times.
            Row row(at + ", 1 % loss: " + c->label + " against windowed", c->label, "windowed",
                    Row::Want::Nothing, kStockTarget);
            const bool want = stockHere && (c != &kCurl || o.curl);
            if (want && !haveProgram(c->program)) {
                row.note(std::string(c->program) + " is not installed (scripts/install-deps.sh)");
                row.failed();
            }
            int cut = 0;
            int gaveUp = 0;
            for (int rep = 0; want && haveProgram(c->program) && rep < o.stockReps; ++rep) {
                const auto seed = static_cast<std::uint32_t>(rep + 1);
                const double w =
                    clientRun(server, dir / "root", data, kWindow, kLoss, seed, "main/windowed");
                if (w <= 0) {
                    row.failed();
                    continue;
                }
                // Stopped once its ratio is past the target with a margin: the pair is decided.
                const double limit = std::min(o.limit, kStockMargin * kStockTarget * w);
                const StockRun s =
                    stockRun(*c, server, dir / "root", local, data, kLoss, seed, limit);
                if (s.secs < 0) {
                    row.failed();
                    continue;
                }
                cut += s.cutOff;
                gaveUp += s.gaveUp;
                row.add(s.secs, w, !s.done);
            }
            if (cut || gaveUp) {
                char note[160];
                std::snprintf(note, sizeof note,
                              "of %d runs: %d stopped at the limit (%.1f x the client's time, "
                              "at most %.0f s), %d gave up without the whole file; their times "
                              "are lower bounds",
                              o.stockReps, cut, kStockMargin * kStockTarget, o.limit, gaveUp);
                row.note(note);
            }
            finish(std::move(row));
        }
    }
    if (!has4) {
        finish(Row("4 MiB, clean: windowed against atftp (blksize 1428, windowsize 16)", "windowed",
                   "atftp", Row::Want::AtMost, 1.0));
        finish(Row("4 MiB, 1 % loss: every stock client against windowed", "stock clients",
                   "windowed", Row::Want::Nothing, 50));
    }
    if (o.lockStepMiB > 0) {
        finish(lockStepRow(dir.path(), o.lockStepMiB, o.reps));
    } else {
        finish(Row("lock-step peer (tftpd-hpa, every option refused)", "1 % loss", "clean",
                   Row::Want::AtMost, 3));
    }
    const bool failed =
        std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.probeFailed(); });
    const bool missed = worstMissed || std::any_of(rows.begin(), rows.end(),
                                                   [](const Row& r) { return r.missed(); });
    const auto notRun =
        std::count_if(rows.begin(), rows.end(), [](const Row& r) { return !r.run(); });
    std::printf("\nverdict: %s (%zu rows, %ld not run)\n",
                failed   ? "NOT MEASURED (a run failed)"
                : missed ? "a target MISSED"
                         : "every target that was run met",
                rows.size(), static_cast<long>(notRun));
    return failed ? 1 : missed ? 3 : 0;
}
