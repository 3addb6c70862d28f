#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

// One packet the proxy relayed or dropped, as its trace keeps it.
struct TracedPacket {
    double ms = 0;        // since the trace started
    bool toServer = true; // from a client to the server, or back
    int opcode = 0;       // TFTP opcode (first two bytes); 0 for a packet shorter than that
    int block = -1;       // DATA and ACK: the block number
    std::size_t bytes = 0;
    bool dropped = false;
};

// The trace as text, one packet a line: "12.345 > DATA 17 1432", "12.400 < ACK 16 4 dropped".
inline std::string traceText(const std::vector<TracedPacket>& trace) {
    static const char* const kNames[] = {"?", "RRQ", "WRQ", "DATA", "ACK", "ERROR", "OACK"};
    std::string out;
    for (const TracedPacket& t : trace) {
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %c %s", t.ms, t.toServer ? '>' : '<',
                      kNames[t.opcode >= 1 && t.opcode <= 6 ? t.opcode : 0]);
        out += line;
        if (t.block >= 0) {
            out += " " + std::to_string(t.block);
        }
        out += " " + std::to_string(t.bytes) + (t.dropped ? " dropped\n" : "\n");
    }
    return out;
}

// Faults applied to the packets of one direction.
struct LinkFaults {
    double loss = 0;      // share of packets dropped
    double duplicate = 0; // share of packets sent twice
    double reorder = 0;   // share of packets held back behind later ones
    int delayUs = 0;      // every packet is delayed this long
};

// A UDP relay on 127.0.0.1 between clients and a server on 127.0.0.1:serverPort, with faults
// drawn from a seeded generator. Servers that answer from a port of their own for each
// transfer (TFTP) are mirrored: for every server port a client meets, the proxy shows the
// client a port of its own, so transfer IDs keep their meaning on both sides.
class UdpFaultProxy {
public:
    UdpFaultProxy(std::uint16_t serverPort, LinkFaults toServer, LinkFaults toClient,
                  std::uint32_t seed = 1)
        : m_serverPort(serverPort), m_toServer(toServer), m_toClient(toClient), m_rng(seed) {
        m_listen = openSocket(0);
        m_port = localPort(m_listen);
        ::pipe(m_wake);
        m_thread = std::thread([this] { run(); });
    }
    ~UdpFaultProxy() {
        m_stop = true;
        const char c = 0;
        ::write(m_wake[1], &c, 1);
        m_thread.join();
        for (auto& [fd, route] : m_routes) {
            if (fd != m_listen) {
                ::close(fd);
            }
        }
        for (auto& s : m_sessions) {
            ::close(s.back);
        }
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    UdpFaultProxy(const UdpFaultProxy&) = delete;
    UdpFaultProxy& operator=(const UdpFaultProxy&) = delete;

    std::uint16_t port() const { return m_port; }

    // Flips one bit of the `byte`-th payload byte of the `packet`-th DATA packet (counted
    // from 0) on its way to the client; once.
    void flipInDataToClient(int packet, int byte) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_flipPacket = packet;
        m_flipByte = byte;
    }
    bool flipped() const { return m_flipped; }

    // Empties block 1 of the next `times` transfers to the client (the copy then reads as an
    // empty file), as a device that has not yet committed what it acknowledged would answer.
    void emptyFirstBlockToClient(int times) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_emptyFirstBlocks = times;
    }
    int emptiedFirstBlocks() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_emptiedFirstBlocks;
    }

    // Drops every acknowledgement of the last block of each upload (the DATA shorter than the
    // ones before it), as a link that loses exactly the packet that proves the end.
    // With `count`, only the first that many of them.
    void dropFinalAcks(int count = std::numeric_limits<int>::max()) {
        m_finalAcksToDrop = count;
        m_dropFinalAcks = true;
    }
    int finalAcksDropped() const { return m_finalAcksDropped; }

    // Drops the first copy of DATA block `block` on its way to the server, then the next
    // `acks` acknowledgements the server sends (the first names the gap), as a link that loses
    // exactly those packets.
    void dropDataAndNextAcks(int block, int acks) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dropData = block;
        m_dropAcks = acks;
    }
    // The block numbers of the acknowledgements that rule dropped, in order.
    std::vector<int> droppedAcks() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_droppedAcks;
    }

    // Keeps every packet from now on, relayed or dropped, for trace().
    void startTrace() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tracing = true;
        m_traceStart = Clock::now();
        m_trace.clear();
    }
    std::vector<TracedPacket> trace() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_trace;
    }

    std::vector<unsigned char> lastFromClient() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastFromClient;
    }
    // Every read and write request the clients sent, as sent.
    std::vector<std::vector<unsigned char>> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int packetsFromClients() const { return m_fromClients; }
    int packetsFromServer() const { return m_fromServer; }
    int dropped() const { return m_dropped; }

private:
    using Clock = std::chrono::steady_clock;

    struct Session {
        sockaddr_in client{};
        int back = -1;                         // talks to the server
        std::map<std::uint16_t, int> frontFor; // server port -> socket shown to the client
        std::size_t largestData = 0;           // payload of the longest DATA from the client
        int finalBlock = -1;                   // the block number of a shorter DATA after it
    };
    struct Route {
        std::size_t session = 0;
        std::uint16_t serverPort = 0;
    };
    struct Pending {
        Clock::time_point due;
        std::uint64_t order;
        int fd;
        sockaddr_in to;
        std::vector<unsigned char> data;
        bool operator>(const Pending& o) const {
            return due != o.due ? due > o.due : order > o.order;
        }
    };

    static int openSocket(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        const int buffer = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        return fd;
    }
    static std::uint16_t localPort(int fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    bool chance(double p) {
        return p > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) < p;
    }

    void record(bool toServer, const unsigned char* buf, std::size_t n, bool dropped) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tracing) {
            return;
        }
        TracedPacket t;
        t.ms = std::chrono::duration<double, std::milli>(Clock::now() - m_traceStart).count();
        t.toServer = toServer;
        t.opcode = n >= 2 ? (buf[0] << 8) | buf[1] : 0;
        t.block = n >= 4 && (t.opcode == 3 || t.opcode == 4) ? (buf[2] << 8) | buf[3] : -1;
        t.bytes = n;
        t.dropped = dropped;
        m_trace.push_back(t);
    }

    // Whether the rule of dropDataAndNextAcks() takes this packet.
    bool droppedByRule(bool toServer, const unsigned char* buf, std::size_t n) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n < 4 || buf[0] != 0) {
            return false;
        }
        const int block = (buf[2] << 8) | buf[3];
        if (toServer && buf[1] == 3 && m_dropData >= 0 && block == m_dropData) {
            m_dropData = -1;
            m_acksToDrop = m_dropAcks;
            return true;
        }
        if (!toServer && buf[1] == 4 && m_acksToDrop > 0) {
            --m_acksToDrop;
            m_droppedAcks.push_back(block);
            return true;
        }
        return false;
    }

    void schedule(const LinkFaults& f, int fd, const sockaddr_in& to,
                  std::vector<unsigned char> data, bool toServer) {
        const bool lost = droppedByRule(toServer, data.data(), data.size()) || chance(f.loss);
        record(toServer, data.data(), data.size(), lost);
        if (lost) {
            ++m_dropped;
            return;
        }
        auto due = Clock::now() + std::chrono::microseconds(f.delayUs);
        if (chance(f.reorder)) {
            due += std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 4000)(m_rng));
        }
        if (chance(f.duplicate)) {
            const auto later =
                due + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(m_rng));
            m_queue.push(Pending{later, m_order++, fd, to, data});
        }
        m_queue.push(Pending{due, m_order++, fd, to, std::move(data)});
    }

    std::size_t sessionFor(const sockaddr_in& client) {
        for (std::size_t i = 0; i < m_sessions.size(); ++i) {
            if (m_sessions[i].client.sin_addr.s_addr == client.sin_addr.s_addr &&
                m_sessions[i].client.sin_port == client.sin_port) {
                return i;
            }
        }
        Session s;
        s.client = client;
        s.back = openSocket(0);
        m_sessions.push_back(s);
        m_backs[s.back] = m_sessions.size() - 1;
        return m_sessions.size() - 1;
    }

    void fromClient(int fd, std::uint16_t serverPort) {
        unsigned char buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) {
            return;
        }
        ++m_fromClients;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastFromClient.assign(buf, buf + n);
            if (n >= 2 && buf[0] == 0 && (buf[1] == 1 || buf[1] == 2)) {
                m_requests.emplace_back(buf, buf + n);
            }
        }
        const std::size_t s = sessionFor(from);
        if (n >= 4 && buf[0] == 0 && buf[1] == 3) {
            const auto payload = static_cast<std::size_t>(n - 4);
            Session& session = m_sessions[s];
            if (payload < session.largestData) {
                session.finalBlock = (buf[2] << 8) | buf[3];
            }
            session.largestData = std::max(session.largestData, payload);
        }
        schedule(m_toServer, m_sessions[s].back, loopback(serverPort),
                 std::vector<unsigned char>(buf, buf + n), true);
    }

    void fromServer(std::size_t s) {
        unsigned char buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_sessions[s].back, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) {
            return;
        }
        ++m_fromServer;
        const std::uint16_t serverPort = ntohs(from.sin_port);
        auto it = m_sessions[s].frontFor.find(serverPort);
        if (it == m_sessions[s].frontFor.end()) {
            const int front = openSocket(0);
            it = m_sessions[s].frontFor.emplace(serverPort, front).first;
            m_routes[front] = Route{s, serverPort};
        }
        if (m_dropFinalAcks && m_finalAcksDropped < m_finalAcksToDrop && n == 4 && buf[0] == 0 &&
            buf[1] == 4 && ((buf[2] << 8) | buf[3]) == m_sessions[s].finalBlock) {
            ++m_finalAcksDropped;
            record(false, buf, static_cast<std::size_t>(n), true);
            return;
        }
        std::vector<unsigned char> data(buf, buf + n);
        if (n >= 4 && buf[0] == 0 && buf[1] == 3) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_flipped && m_flipPacket >= 0 && m_dataToClient++ == m_flipPacket &&
                4 + m_flipByte < n) {
                data[static_cast<std::size_t>(4 + m_flipByte)] ^= 0x01;
                m_flipped = true;
            }
            if (buf[2] == 0 && buf[3] == 1 && m_emptiedFirstBlocks < m_emptyFirstBlocks) {
                data.resize(4);
                ++m_emptiedFirstBlocks;
            }
        }
        schedule(m_toClient, it->second, m_sessions[s].client, std::move(data), false);
    }

    void run() {
        m_routes[m_listen] = Route{0, m_serverPort};
        while (!m_stop) {
            std::vector<pollfd> fds;
            fds.push_back(pollfd{m_wake[0], POLLIN, 0});
            for (auto& [fd, route] : m_routes) {
                fds.push_back(pollfd{fd, POLLIN, 0});
            }
            for (auto& [fd, s] : m_backs) {
                fds.push_back(pollfd{fd, POLLIN, 0});
            }
            timespec wait{0, 20'000'000};
            if (!m_queue.empty()) {
                const auto left = m_queue.top().due - Clock::now();
                const auto ns = std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
                if (ns < 20'000'000) {
                    wait.tv_nsec = static_cast<long>(ns);
                }
            }
            ::ppoll(fds.data(), fds.size(), &wait, nullptr);
            for (const pollfd& p : fds) {
                if (!(p.revents & POLLIN) || p.fd == m_wake[0]) {
                    continue;
                }
                if (auto r = m_routes.find(p.fd); r != m_routes.end()) {
                    fromClient(p.fd, r->second.serverPort);
                } else if (auto b = m_backs.find(p.fd); b != m_backs.end()) {
                    fromServer(b->second);
                }
            }
            const auto now = Clock::now();
            while (!m_queue.empty() && m_queue.top().due <= now) {
                const Pending& p = m_queue.top();
                ::sendto(p.fd, p.data.data(), p.data.size(), 0,
                         reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
                m_queue.pop();
            }
        }
    }

    std::uint16_t m_serverPort;
    LinkFaults m_toServer;
    LinkFaults m_toClient;
    std::mt19937 m_rng;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::vector<Session> m_sessions;
    std::map<int, Route> m_routes;      // client-facing sockets
    std::map<int, std::size_t> m_backs; // server-facing sockets
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_queue;
    std::uint64_t m_order = 0;

    mutable std::mutex m_mutex;
    std::vector<unsigned char> m_lastFromClient;
    std::vector<std::vector<unsigned char>> m_requests;
    int m_flipPacket = -1;
    int m_flipByte = 0;
    int m_emptyFirstBlocks = 0;
    int m_emptiedFirstBlocks = 0;
    int m_dataToClient = 0;
    int m_dropData = -1;
    int m_dropAcks = 0;
    int m_acksToDrop = 0;
    std::vector<int> m_droppedAcks;
    bool m_tracing = false;
    Clock::time_point m_traceStart{};
    std::vector<TracedPacket> m_trace;
    std::atomic<bool> m_flipped{false};
    std::atomic<bool> m_dropFinalAcks{false};
    std::atomic<int> m_finalAcksDropped{0};
    std::atomic<int> m_finalAcksToDrop{0};
    std::atomic<int> m_fromClients{0};
    std::atomic<int> m_fromServer{0};
    std::atomic<int> m_dropped{0};
};

} // namespace testing_support
