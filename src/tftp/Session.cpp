#include "tftp/Session.h"

#include "tftp/TftpPacket.h"

#include <algorithm>

namespace tftp {

namespace {

constexpr int kPollSliceMs = 50; // the cancel flag is looked at least this often
// Larger than any UDP payload over IPv4 can be, so a datagram is never cut short on reading.
constexpr std::size_t kMaxPacket = 65536;

} // namespace

// `cancel` may be null, which means the wait cannot be cancelled; otherwise the flag must outlive
// the session.
Session::Session(const std::atomic<bool>* cancel) : m_cancel(cancel), m_buffer(kMaxPacket) {}

Session::~Session() = default;

std::optional<util::Failure> Session::open(const std::string& host, std::uint16_t port) {
    const auto address = platform::parseIpv4(host);
    if (!address) {
        return util::Failure{"not an IPv4 address: " + host};
    }
    m_server = *address;
    m_serverPort = port;
    return m_socket.open();
}

void Session::close() {
    m_socket.close();
    m_locked = false;
    m_unreachable = false;
}

bool Session::send(std::span<const unsigned char> packet) {
    return m_socket.sendTo(m_server, m_locked ? m_tid : m_serverPort, packet);
}

void Session::sendTo(std::uint16_t port, std::span<const unsigned char> packet) {
    (void)m_socket.sendTo(m_server, port, packet);
}

Wait Session::receive(Clock::time_point deadline, std::span<const unsigned char>& packet,
                      std::uint16_t& fromPort) {
    for (;;) {
        if (m_cancel && m_cancel->load()) {
            return Wait::Cancelled;
        }
        // Past the deadline the socket is still looked at once, without waiting; before it,
        // the wait is rounded up, so that a time-out never comes early.
        const auto now = Clock::now();
        const bool last = now >= deadline;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        const platform::UdpSocket::Readiness ready =
            m_socket.wait(last ? 0 : static_cast<int>(std::min<long long>(left, kPollSliceMs)));
        if (ready.interrupted) {
            continue;
        }
        if (ready.failed) {
            return Wait::SocketError;
        }
        if (!ready.readable && !ready.report) {
            if (last) {
                return Wait::Timeout;
            }
            continue;
        }
        // A closed-port report counts only once every packet that came before it has been
        // read: a server's ERROR is often followed by one.
        if (ready.report && m_socket.takeRefusal(m_server, m_locked ? m_tid : m_serverPort)) {
            m_unreachable = true;
        }
        if (!ready.readable) {
            if (m_unreachable) {
                m_unreachable = false;
                return Wait::Unreachable;
            }
            continue;
        }
        std::size_t size = 0;
        platform::Ipv4Address from{};
        std::uint16_t port = 0;
        switch (m_socket.receive(m_buffer, size, from, port)) {
        case platform::UdpSocket::Received::Again:
            continue;
        case platform::UdpSocket::Received::Failed:
            return Wait::SocketError;
        case platform::UdpSocket::Received::Datagram:
            break;
        }
        if (from != m_server) {
            continue;
        }
        if (m_locked && port != m_tid) {
            const Bytes error = makeError(kErrorUnknownTid, "Unknown transfer ID");
            (void)m_socket.sendTo(from, port, error);
            continue;
        }
        packet = std::span<const unsigned char>(m_buffer.data(), size);
        fromPort = port;
        return Wait::Packet;
    }
}

} // namespace tftp
