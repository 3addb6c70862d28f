/*
 * Sends and receives IPv4 datagrams over one descriptor, m_socket, and learns of closed ports from
 * the kernel's error queue. open must succeed before anything is sent, waited for or read. A
 * caller then sends, calls wait, and follows its flags: receive for a readable datagram,
 * takeRefusal for a report. Both reads use MSG_DONTWAIT, so only wait sleeps for input.
 */
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The four address bytes are already in network order and are copied as they stand; only the port
// is converted, so 258 (0x0102) is stored as the bytes 1, 2.
sockaddr_in socketAddress(const Ipv4Address& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr, address.data(), 4);
    a.sin_port = htons(port);
    return a;
}

Ipv4Address addressOf(const sockaddr_in& a) {
    Ipv4Address address{};
    std::memcpy(address.data(), &a.sin_addr, 4);
    return address;
}

} // namespace

UdpSocket::~UdpSocket() {
    close();
}

std::optional<util::Failure> UdpSocket::open() {
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return util::Failure{std::string("cannot open a UDP socket: ") + std::strerror(errno)};
    }
    // Port-unreachable reports arrive in the socket's error queue.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // Stored even if an option above was refused: only a failed socket call makes open fail.
    m_socket = fd;
    return std::nullopt;
}

void UdpSocket::close() {
    if (m_socket >= 0) {
        ::close(static_cast<int>(m_socket));
    }
    // Makes a second close, or the destructor after it, do nothing.
    m_socket = -1;
}

bool UdpSocket::isOpen() const {
    return m_socket >= 0;
}

bool UdpSocket::sendTo(const Ipv4Address& address, std::uint16_t port,
                       std::span<const unsigned char> datagram) {
    const sockaddr_in to = socketAddress(address, port);
    const ssize_t n = ::sendto(static_cast<int>(m_socket), datagram.data(), datagram.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // ECONNREFUSED may stem from an earlier datagram, since a pending error is handed to the next
    // call on the socket.
    return n == static_cast<ssize_t>(datagram.size()) || errno == ECONNREFUSED || errno == EAGAIN ||
           errno == ENOBUFS;
}

UdpSocket::Readiness UdpSocket::wait(int timeoutMs) {
    Readiness r;
    pollfd p{static_cast<int>(m_socket), POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0) {
        (errno == EINTR ? r.interrupted : r.failed) = true;
        return r;
    }
    // Both flags can be set at once; after a time-out n is 0 and all four stay false.
    r.readable = n > 0 && (p.revents & POLLIN) != 0;
    r.report = n > 0 && (p.revents & POLLERR) != 0;
    return r;
}

bool UdpSocket::takeRefusal(const Ipv4Address& address, std::uint16_t port) {
    const int fd = static_cast<int>(m_socket);
    bool refused = false;
    // Drains the whole queue, even after a match: a report left behind would make the next poll
    // return at once with POLLERR.
    for (;;) {
        unsigned char data[512];
        char control[512];
        sockaddr_in to{};
        iovec iov{data, sizeof data};
        msghdr msg{};
        // For an error report, the name filled in is the destination of the datagram that failed,
        // not a sender.
        msg.msg_name = &to;
        msg.msg_namelen = sizeof to;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            break;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) {
                continue;
            }
            sock_extended_err ee{};
            // Copied out because the control buffer is a plain char array with no promised
            // alignment.
            std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
            if (ee.ee_errno == ECONNREFUSED && addressOf(to) == address &&
                ntohs(to.sin_port) == port) {
                refused = true;
            }
        }
    }
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len); // clears the pending error
    return refused;
}

UdpSocket::Received UdpSocket::receive(std::span<unsigned char> buffer, std::size_t& size,
                                       Ipv4Address& from, std::uint16_t& fromPort) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    const ssize_t n = ::recvfrom(static_cast<int>(m_socket), buffer.data(), buffer.size(),
                                 MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) {
        // A refusal's report is read from the error queue (takeRefusal).
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED
                   ? Received::Again
                   : Received::Failed;
    }
    // An empty datagram is valid and gives 0; one longer than the buffer is cut to fit.
    size = static_cast<std::size_t>(n);
    from = addressOf(a);
    fromPort = ntohs(a.sin_port);
    return Received::Datagram;
}

} // namespace platform
