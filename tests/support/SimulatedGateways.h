#pragma once

// Many gateways in one process, each as a device on site behaves: it answers every packet a
// round trip after it came, takes a flash write's time before it acknowledges a window of a
// write, holds the files written into it and answers reads of them. One gateway per address
// and port (any 127.x address reaches loopback on Linux; several ports of one address do as
// well). TFTP as the updater speaks it (docs/update-protocol.md): options blksize, tsize,
// windowsize and timeout taken as asked, every other option ignored; a write acknowledged at
// each window's end and at a gap (the last block in order, the window counted on from there);
// a read sent a window at a time from the block after the one acknowledged.
//
// The gateways are served by a few threads of their own, each with its own epoll and timer,
// so that the delays are the devices' and not the server's queue.

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace testing_support {

struct GatewayDelays {
    std::chrono::microseconds roundTrip{2000}; // from a packet's arrival to the answer's leaving
    std::chrono::microseconds commit{20000};   // more before a write's window is acknowledged
};

struct GatewayEndpoint {
    std::string address;
    std::uint16_t port = 0;
};

// FNV-1a of a file's bytes: what the benchmark compares without holding the copies twice.
inline std::uint64_t contentHash(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

class SimulatedGateways {
public:
    // `onRequest`, when given, is called with the gateway's index on every request it gets,
    // before it is answered, on the simulator's own thread: a test's seam between the
    // gateways of a fleet.
    SimulatedGateways(const std::vector<GatewayEndpoint>& endpoints, GatewayDelays delays,
                      int threads = 4, std::function<void(std::size_t)> onRequest = nullptr)
        : m_delays(delays), m_onRequest(std::move(onRequest)) {
        const int count = std::max(1, std::min<int>(threads, static_cast<int>(endpoints.size())));
        for (int t = 0; t < count; ++t) {
            m_workers.push_back(std::make_unique<Worker>(*this));
        }
        m_held.resize(endpoints.size());
        m_bound = true;
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            m_bound = m_workers[i % m_workers.size()]->listen(endpoints[i], i) && m_bound;
        }
        for (auto& worker : m_workers) {
            worker->start();
        }
    }
    ~SimulatedGateways() {
        for (auto& worker : m_workers) {
            worker->stop();
        }
    }
    SimulatedGateways(const SimulatedGateways&) = delete;
    SimulatedGateways& operator=(const SimulatedGateways&) = delete;

    // Every address and port was bound.
    bool running() const { return m_bound; }

    // The file gateway `index` (in the order given) holds under `name`, if any.
    std::optional<std::string> held(std::size_t index, const std::string& name) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto& files = m_held.at(index);
        const auto it = files.find(name);
        if (it == files.end()) {
            return std::nullopt;
        }
        return *it->second;
    }

    // "name size hash" of every file of gateway `index`, in name order.
    std::vector<std::tuple<std::string, std::size_t, std::uint64_t>>
    listing(std::size_t index) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::tuple<std::string, std::size_t, std::uint64_t>> out;
        for (const auto& [name, bytes] : m_held.at(index)) {
            out.emplace_back(name, bytes->size(), contentHash(*bytes));
        }
        return out;
    }

    std::size_t gateways() const { return m_held.size(); }

    // Where a transfer's time went beyond the devices' delays, since the last clear(): how
    // late the gateways' answers left against the moment they were due (the simulator's own
    // queue), and how long the peers took from an answer to their next packet (their turnaround,
    // loopback included).
    struct Timing {
        long answers = 0;
        long long lateNs = 0;
        long turnarounds = 0;
        long long turnaroundNs = 0;
    };
    Timing timing() const {
        return {m_answers.load(), m_lateNs.load(), m_turnarounds.load(), m_turnaroundNs.load()};
    }

    // Forgets every file held, and the timing.
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& files : m_held) {
            files.clear();
        }
        m_store.clear();
        m_answers = 0;
        m_lateNs = 0;
        m_turnarounds = 0;
        m_turnaroundNs = 0;
    }

    // Write and read requests taken so far, over all gateways.
    long writes() const { return m_writes; }
    long reads() const { return m_reads; }

private:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<unsigned char>;
    static constexpr std::size_t kMaxFile = 64u << 20;

    // Files of equal bytes held once, however many gateways hold them (a fleet's firmware).
    // Runs under m_mutex; `key` is the bytes' hash, taken before the lock.
    std::shared_ptr<const std::string> intern(std::string bytes, std::size_t key) {
        auto& same = m_store[key];
        for (const auto& kept : same) {
            if (*kept == bytes) {
                return kept;
            }
        }
        same.push_back(std::make_shared<const std::string>(std::move(bytes)));
        return same.back();
    }

    void keep(std::size_t gateway, const std::string& name, std::string bytes) {
        // The hash outside the lock, and a quick one: a file of a MiB kept by one serving thread
        // must not hold up every other thread's requests, nor its own gateways' answers, for the
        // milliseconds a byte-at-a-time hash takes.
        const std::size_t key = std::hash<std::string_view>{}(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held[gateway][name] = intern(std::move(bytes), key);
    }

    std::shared_ptr<const std::string> find(std::size_t gateway, const std::string& name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_held[gateway].find(name);
        return it == m_held[gateway].end() ? nullptr : it->second;
    }

    static void put16(Bytes& b, unsigned v) {
        b.push_back(static_cast<unsigned char>(v >> 8));
        b.push_back(static_cast<unsigned char>(v));
    }
    static unsigned get16(const unsigned char* p) {
        return static_cast<unsigned>(p[0]) << 8 | p[1];
    }
    static Bytes ack(unsigned block) {
        Bytes b;
        put16(b, 4);
        put16(b, block & 0xFFFF);
        return b;
    }
    static Bytes error(unsigned code, const std::string& text) {
        // Sized at once: the packet's four bytes, the text and its zero.
        Bytes b(4 + text.size() + 1, 0);
        b[1] = 5;
        b[2] = static_cast<unsigned char>(code >> 8);
        b[3] = static_cast<unsigned char>(code);
        std::memcpy(b.data() + 4, text.data(), text.size());
        return b;
    }

    struct Session {
        int fd = -1;
        std::size_t gateway = 0;
        sockaddr_in peer{};
        bool writing = true;
        std::string name;
        std::size_t block = 512;
        std::size_t window = 1;
        bool closed = false;
        int generation = 0; // of the time-out armed last
        int idleRounds = 0;
        Clock::time_point busyUntil{}; // the end of the flash write under way
        Clock::time_point answered{};  // the last answer sent, until the peer's next packet
        std::chrono::milliseconds timeout{1000};
        Bytes lastSent;          // sent again on a time-out
        std::vector<Bytes> sent; // a read's window, sent again on a time-out
        // Write
        std::string data;
        std::uint64_t inOrder = 0; // blocks taken without a gap
        std::size_t inWindow = 0;
        bool gapAnswered = false;
        bool done = false;
        // Read
        std::shared_ptr<const std::string> file;
        std::uint64_t blocks = 0; // of the file
        std::uint64_t acked = 0;
        bool oackPending = false;
    };

    class Worker {
    public:
        explicit Worker(SimulatedGateways& owner) : m_owner(owner) {
            m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
            m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
            add(m_timer);
        }
        ~Worker() {
            for (auto& [fd, session] : m_sessions) {
                ::close(fd);
            }
            for (const auto& [fd, gateway] : m_listeners) {
                ::close(fd);
            }
            ::close(m_timer);
            ::close(m_epoll);
        }

        bool listen(const GatewayEndpoint& endpoint, std::size_t gateway) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in a = address(endpoint.address, endpoint.port);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                if (fd >= 0) {
                    ::close(fd);
                }
                return false;
            }
            m_listeners[fd] = {gateway, a};
            add(fd);
            return true;
        }
        void start() {
            m_thread = std::thread([this] { run(); });
        }
        void stop() {
            m_stop = true;
            if (m_thread.joinable()) {
                m_thread.join();
            }
        }

    private:
        struct Due {
            Clock::time_point at;
            std::uint64_t order;
            std::function<void()> action;
            bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
        };

        static sockaddr_in address(const std::string& text, std::uint16_t port) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            ::inet_pton(AF_INET, text.c_str(), &a.sin_addr);
            a.sin_port = htons(port);
            return a;
        }

        void add(int fd) {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.fd = fd;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
        }

        void at(Clock::time_point when, std::function<void()> action) {
            m_due.push({when, m_order++, std::move(action)});
            armTimer();
        }

        void armTimer() {
            itimerspec wake{};
            if (!m_due.empty()) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    m_due.top().at.time_since_epoch())
                                    .count();
                wake.it_value.tv_sec = ns / 1000000000;
                wake.it_value.tv_nsec = std::max<long long>(ns % 1000000000, 1);
            }
            ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &wake, nullptr);
        }

        void run() {
            epoll_event events[64];
            while (!m_stop) {
                const int n = ::epoll_wait(m_epoll, events, 64, 50);
                for (int i = 0; i < n; ++i) {
                    const int fd = events[i].data.fd;
                    if (fd == m_timer) {
                        std::uint64_t expirations = 0;
                        [[maybe_unused]] const auto r =
                            ::read(m_timer, &expirations, sizeof expirations);
                    } else if (const auto l = m_listeners.find(fd); l != m_listeners.end()) {
                        drainListener(fd, l->second);
                    } else if (const auto s = m_sessions.find(fd); s != m_sessions.end()) {
                        const std::shared_ptr<Session> session = s->second; // may close
                        drainSession(session);
                    }
                }
                runDue();
            }
        }

        void runDue() {
            const auto now = Clock::now();
            while (!m_due.empty() && m_due.top().at <= now) {
                auto action = m_due.top().action;
                m_due.pop();
                action();
            }
            armTimer();
        }

        struct Listener {
            std::size_t gateway;
            sockaddr_in own;
        };

        void send(const std::shared_ptr<Session>& s, const Bytes& packet) {
            if (!s->closed) {
                ::sendto(s->fd, packet.data(), packet.size(), 0,
                         reinterpret_cast<const sockaddr*>(&s->peer), sizeof s->peer);
            }
        }

        // A window in one system call: sent one packet at a time, a read's windows for hundreds
        // of peers made the thread's other answers late.
        void sendAll(const std::shared_ptr<Session>& s, const std::vector<Bytes>& packets) {
            if (s->closed || packets.empty()) {
                return;
            }
            if (packets.size() == 1) {
                send(s, packets.front());
                return;
            }
            std::vector<iovec> parts(packets.size());
            std::vector<mmsghdr> messages(packets.size());
            for (std::size_t i = 0; i < packets.size(); ++i) {
                parts[i] = {const_cast<unsigned char*>(packets[i].data()), packets[i].size()};
                messages[i] = {};
                messages[i].msg_hdr.msg_name = &s->peer;
                messages[i].msg_hdr.msg_namelen = sizeof s->peer;
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            for (std::size_t sent = 0; sent < messages.size();) {
                const int n = ::sendmmsg(s->fd, messages.data() + sent,
                                         static_cast<unsigned>(messages.size() - sent), 0);
                if (n <= 0) {
                    return; // as a lost packet: the peer's time-out sends for it again
                }
                sent += static_cast<std::size_t>(n);
            }
        }

        // Answers leave a round trip (and, for an acknowledged window, a flash write) after
        // the packet came, never before a flash write under way has ended; the time-out is
        // counted from then. `before` runs first (a file kept once its commit is over).
        void answer(const std::shared_ptr<Session>& s, std::vector<Bytes> packets, bool commit,
                    std::function<void()> before = nullptr) {
            auto when = std::max(Clock::now() + m_owner.m_delays.roundTrip, s->busyUntil);
            if (commit) {
                when += m_owner.m_delays.commit;
                s->busyUntil = when;
            }
            at(when, [this, s, when, packets = std::move(packets), before = std::move(before)] {
                const auto now = Clock::now();
                ++m_owner.m_answers;
                m_owner.m_lateNs +=
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now - when).count();
                s->answered = now;
                if (before) {
                    before();
                }
                sendAll(s, packets);
                s->sent = packets;
                armTimeout(s);
            });
        }

        void armTimeout(const std::shared_ptr<Session>& s) {
            const int generation = ++s->generation;
            at(Clock::now() + s->timeout, [this, s, generation] {
                if (s->closed || s->generation != generation) {
                    return;
                }
                if (s->done || ++s->idleRounds > 5) {
                    close(s);
                    return;
                }
                sendAll(s, s->sent);
                armTimeout(s);
            });
        }

        void close(const std::shared_ptr<Session>& s) {
            if (s->closed) {
                return;
            }
            s->closed = true;
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, s->fd, nullptr);
            ::close(s->fd);
            m_sessions.erase(s->fd);
        }

        void drainListener(int fd, const Listener& listener) {
            for (;;) {
                unsigned char buf[2048];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n =
                    ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 0) {
                    return;
                }
                request(listener, from, buf, static_cast<std::size_t>(n));
            }
        }

        void request(const Listener& listener, const sockaddr_in& from, const unsigned char* buf,
                     std::size_t n) {
            if (n < 4 || (get16(buf) != 1 && get16(buf) != 2)) {
                return;
            }
            if (m_owner.m_onRequest) {
                m_owner.m_onRequest(listener.gateway);
            }
            auto s = std::make_shared<Session>();
            s->gateway = listener.gateway;
            s->peer = from;
            s->writing = get16(buf) == 2;
            // The transfer's own port on the gateway's address.
            s->fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in own = listener.own;
            own.sin_port = 0;
            if (s->fd < 0 || ::bind(s->fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
                if (s->fd >= 0) {
                    ::close(s->fd);
                }
                return;
            }
            m_sessions[s->fd] = s;
            add(s->fd);
            // name, mode, then option pairs
            std::vector<std::string> strings;
            std::string current;
            for (std::size_t i = 2; i < n; ++i) {
                if (buf[i] == 0) {
                    strings.push_back(current);
                    current.clear();
                } else {
                    current += static_cast<char>(buf[i]);
                }
            }
            if (strings.size() < 2) {
                answer(s, {error(4, "Malformed request")}, false);
                s->done = true;
                return;
            }
            s->name = strings[0];
            Bytes oack;
            put16(oack, 6);
            const auto grant = [&oack](const std::string& name, const std::string& value) {
                oack.insert(oack.end(), name.begin(), name.end());
                oack.push_back(0);
                oack.insert(oack.end(), value.begin(), value.end());
                oack.push_back(0);
            };
            bool options = false;
            for (std::size_t i = 2; i + 1 < strings.size(); i += 2) {
                std::string name = strings[i];
                std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                });
                const std::string& value = strings[i + 1];
                const long number = std::atol(value.c_str());
                if (name == "blksize" && number >= 8) {
                    s->block = static_cast<std::size_t>(std::min(number, 65464L));
                    grant(name, std::to_string(s->block));
                } else if (name == "windowsize" && number >= 1) {
                    s->window = static_cast<std::size_t>(std::min(number, 64L));
                    grant(name, std::to_string(s->window));
                } else if (name == "timeout" && number >= 1) {
                    s->timeout = std::chrono::milliseconds(std::min(number, 255L) * 1000);
                    grant(name, value);
                } else if (name == "tsize") {
                    if (!s->writing) {
                        s->file = m_owner.find(s->gateway, s->name);
                        grant(name, std::to_string(s->file ? s->file->size() : 0));
                    } else {
                        grant(name, value);
                    }
                } else {
                    continue;
                }
                options = true;
            }
            if (s->writing) {
                ++m_owner.m_writes;
                answer(s, {options ? oack : ack(0)}, false);
                return;
            }
            ++m_owner.m_reads;
            s->file = m_owner.find(s->gateway, s->name);
            if (!s->file) {
                s->done = true;
                answer(s, {error(1, "File not found")}, false);
                return;
            }
            s->blocks = s->file->size() / s->block + 1;
            if (options) {
                s->oackPending = true;
                answer(s, {oack}, false);
            } else {
                answer(s, window(*s, 0), false);
            }
        }

        // The read's blocks after `acked`, a window of them.
        static std::vector<Bytes> window(const Session& s, std::uint64_t acked) {
            std::vector<Bytes> out;
            for (std::uint64_t b = acked + 1; b <= s.blocks && b <= acked + s.window; ++b) {
                const std::size_t from = static_cast<std::size_t>(b - 1) * s.block;
                const std::size_t size = std::min(s.block, s.file->size() - from);
                Bytes d(4 + size, 0);
                d[1] = 3;
                d[2] = static_cast<unsigned char>(b >> 8);
                d[3] = static_cast<unsigned char>(b);
                std::memcpy(d.data() + 4, s.file->data() + from, size);
                out.push_back(std::move(d));
            }
            return out;
        }

        // The 64-bit block a 16-bit number names, the nearest at or after `base` - 1.
        static std::uint64_t unwrap(unsigned number, std::uint64_t base) {
            std::uint64_t b = (base & ~0xFFFFull) | number;
            if (b + 0x8000 < base) {
                b += 0x10000;
            } else if (b > base + 0x8000 && b >= 0x10000) {
                b -= 0x10000;
            }
            return b;
        }

        void drainSession(const std::shared_ptr<Session>& s) {
            for (;;) {
                unsigned char buf[70000];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n =
                    ::recvfrom(s->fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 0 || s->closed) {
                    return;
                }
                if (from.sin_port != s->peer.sin_port || n < 4) {
                    continue;
                }
                if (s->answered != Clock::time_point{}) {
                    ++m_owner.m_turnarounds;
                    m_owner.m_turnaroundNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  Clock::now() - s->answered)
                                                  .count();
                    s->answered = {};
                }
                s->idleRounds = 0;
                const unsigned op = get16(buf);
                if (op == 5) {
                    close(s);
                    return;
                }
                if (s->writing && op == 3) {
                    data(s, get16(buf + 2), buf + 4, static_cast<std::size_t>(n - 4));
                } else if (!s->writing && op == 4) {
                    acknowledged(s, get16(buf + 2));
                }
                if (s->closed) {
                    return;
                }
            }
        }

        void data(const std::shared_ptr<Session>& s, unsigned number, const unsigned char* bytes,
                  std::size_t size) {
            const std::uint64_t block = unwrap(number, s->inOrder + 1);
            if (s->done) {
                if (block == s->inOrder) {
                    answer(s, {ack(number)}, false); // the final acknowledgement was lost
                }
                return;
            }
            if (block != s->inOrder + 1) {
                // A gap: the last block in order, once; the window counts on from it.
                if (block > s->inOrder + 1 && !s->gapAnswered) {
                    s->gapAnswered = true;
                    s->inWindow = 0;
                    answer(s, {ack(static_cast<unsigned>(s->inOrder))}, false);
                }
                return;
            }
            s->gapAnswered = false;
            ++s->inOrder;
            if (s->data.size() + size > kMaxFile) {
                s->done = true;
                answer(s, {error(3, "Disk full")}, false);
                return;
            }
            s->data.append(reinterpret_cast<const char*>(bytes), size);
            const bool last = size < s->block;
            if (last) {
                s->done = true;
                // Held from the moment it is acknowledged, after its commit.
                answer(s, {ack(number)}, true,
                       [this, s] { m_owner.keep(s->gateway, s->name, std::move(s->data)); });
            } else if (++s->inWindow >= s->window) {
                s->inWindow = 0;
                answer(s, {ack(number)}, true);
            }
        }

        void acknowledged(const std::shared_ptr<Session>& s, unsigned number) {
            if (s->oackPending) {
                if (number != 0) {
                    return;
                }
                s->oackPending = false;
                answer(s, window(*s, 0), false);
                return;
            }
            const std::uint64_t block = unwrap(number, s->acked);
            if (block < s->acked) {
                return; // older than one already answered
            }
            s->acked = block;
            if (block >= s->blocks) {
                close(s);
                return;
            }
            answer(s, window(*s, block), false);
        }

        SimulatedGateways& m_owner;
        int m_epoll = -1;
        int m_timer = -1;
        std::map<int, Listener> m_listeners;
        std::unordered_map<int, std::shared_ptr<Session>> m_sessions;
        std::priority_queue<Due, std::vector<Due>, std::greater<>> m_due;
        std::uint64_t m_order = 0;
        std::atomic<bool> m_stop{false};
        std::thread m_thread;
    };

    GatewayDelays m_delays;
    std::function<void(std::size_t)> m_onRequest;
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_bound = false;
    mutable std::mutex m_mutex;
    std::vector<std::map<std::string, std::shared_ptr<const std::string>>> m_held;
    std::unordered_map<std::size_t, std::vector<std::shared_ptr<const std::string>>> m_store;
    std::atomic<long> m_writes{0};
    std::atomic<long> m_reads{0};
    std::atomic<long> m_answers{0};
    std::atomic<long long> m_lateNs{0};
    std::atomic<long> m_turnarounds{0};
    std::atomic<long long> m_turnaroundNs{0};
};

// `count` addresses from `first` on, the last part counted on past 1 to 254 (127.0.1.1,
// 127.0.1.2, ..., 127.0.1.254, 127.0.2.1, ...), all on `port`.
inline std::vector<GatewayEndpoint> gatewayAddresses(const std::string& first, int count,
                                                     std::uint16_t port) {
    in_addr a{};
    ::inet_pton(AF_INET, first.c_str(), &a);
    std::uint32_t host = ntohl(a.s_addr);
    std::vector<GatewayEndpoint> out;
    while (static_cast<int>(out.size()) < count) {
        if ((host & 0xFF) != 0 && (host & 0xFF) != 255) {
            in_addr next{htonl(host)};
            char text[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &next, text, sizeof text);
            out.push_back({text, port});
        }
        ++host;
    }
    return out;
}

} // namespace testing_support
