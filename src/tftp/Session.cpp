/*
 * Exchanges TFTP datagrams with one IPv4 server over a UDP socket, waiting for answers up to a
 * deadline. The socket must be opened before anything is sent or received. While m_locked is set,
 * m_tid takes the place of the server's port in sending, in filtering what arrives and in matching
 * error reports. Receiving polls in short slices, so that cancelling takes effect during a long
 * wait, and hands out a view into the one shared buffer.
 */
#include "tftp/Session.h"

#include "tftp/TftpPacket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tftp {

namespace {

constexpr int kPollSliceMs = 50; // the cancel flag is looked at least this often
// Larger than any UDP payload over IPv4 can be, so a datagram is never cut short on reading.
constexpr std::size_t kMaxPacket = 65536;

} // namespace

// `cancel` may be null, which means the wait cannot be cancelled; otherwise the flag must outlive
// the session.
Session::Session(const std::atomic<bool>* cancel) : m_cancel(cancel), m_buffer(kMaxPacket) {}

Session::~Session() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Takes a dotted address only: host names are refused, as no lookup is made.
bool Session::open(const std::string& host, std::uint16_t port, std::string& error) {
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
    // Port-unreachable reports arrive on the socket, so that a closed port is known at once
    // instead of after every time-out.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    // The result is not checked: the kernel may grant less, and the session works with what it
    // gets.
    const int buffer = 1 << 20;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    return true;
}

// Can be called again without harm, since m_fd is -1 after the first call.
void Session::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_locked = false;
    m_unreachable = false;
}

// True does not mean delivered. A refused port, a full queue or a lack of buffers counts as a
// datagram lost on the way; only other errors give false.
bool Session::send(std::span<const unsigned char> packet) {
    sockaddr_in to = m_server;
    if (m_locked) {
        to.sin_port = htons(m_tid);
    }
    const ssize_t n = ::sendto(m_fd, packet.data(), packet.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(packet.size()) || errno == ECONNREFUSED || errno == EAGAIN ||
           errno == ENOBUFS;
}

// Goes to the given port whether or not the session is locked, and a failure is ignored.
void Session::sendTo(std::uint16_t port, std::span<const unsigned char> packet) {
    sockaddr_in to = m_server;
    to.sin_port = htons(port);
    ::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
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
        // With 120 ms left the waits are 50, 50 and 20 ms. With 0.4 ms left the wait is 1 ms;
        // rounding down would give 0 and spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{m_fd, POLLIN, 0};
        const int r =
            ::poll(&p, 1, last ? 0 : static_cast<int>(std::min<long long>(left, kPollSliceMs)));
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Wait::SocketError;
        }
        if (r == 0) {
            if (last) {
                return Wait::Timeout;
            }
            continue;
        }
        // A closed-port report counts only once every packet that came before it has been
        // read: a server's ERROR is often followed by one.
        if ((p.revents & POLLERR) && drainErrors()) {
            m_unreachable = true;
        }
        if (!(p.revents & POLLIN)) {
            if (m_unreachable) {
                // Cleared as it is returned, so that the same report does not end a later wait as
                // well.
                m_unreachable = false;
                return Wait::Unreachable;
            }
            continue;
        }
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // MSG_DONTWAIT because poll can announce a datagram that the kernel then drops, for
        // instance for a bad checksum; a blocking read would hang past the deadline.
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
        // Packets from other hosts are dropped without an answer.
        if (from.sin_addr.s_addr != m_server.sin_addr.s_addr) {
            continue;
        }
        const std::uint16_t port = ntohs(from.sin_port);
        // The stray sender gets an error, but the transfer goes on: with m_tid 50001, a packet
        // from port 50002 is answered and skipped. Before the lock any port of the server is
        // accepted, and fromPort tells the caller which one it was.
        if (m_locked && port != m_tid) {
            const Bytes error = makeError(kErrorUnknownTid, "Unknown transfer ID");
            ::sendto(m_fd, error.data(), error.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
            continue;
        }
        // The view points into m_buffer, so it holds only until the next receive.
        packet = std::span<const unsigned char>(m_buffer.data(), static_cast<std::size_t>(n));
        fromPort = port;
        return Wait::Packet;
    }
}

// Reads the queued error reports; true when one says the peer's port is closed.
bool Session::drainErrors() {
    bool unreachable = false;
    for (;;) {
        unsigned char data[512];
        char control[512];
        sockaddr_in to{};
        iovec iov{data, sizeof data};
        msghdr msg{};
        // For a message from the error queue this is filled with the address the failed datagram
        // was sent to, not with a sender.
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
            // Copied out, so that the control data need not be aligned for the struct.
            sock_extended_err ee{};
            std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
            // Port 69 as the server's port is expected before the lock, m_tid after it. A report
            // caused by an answer to some other port therefore does not count as the peer being
            // closed.
            const std::uint16_t expected = m_locked ? m_tid : ntohs(m_server.sin_port);
            if (ee.ee_errno == ECONNREFUSED && to.sin_addr.s_addr == m_server.sin_addr.s_addr &&
                ntohs(to.sin_port) == expected) {
                unreachable = true;
            }
        }
    }
    // The value is thrown away; reading it is what matters, as a pending error would make a later
    // call on the socket fail.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len); // clears the pending error
    return unreachable;
}

} // namespace tftp
