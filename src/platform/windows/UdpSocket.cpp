// The Windows form of platform/UdpSocket.h (Winsock). Windows reports a datagram refused by its
// peer as a failed receive (WSAECONNRESET), without saying which peer: the refusal is kept and
// given, as the POSIX error queue gives it, for the last datagram sent.
#include "platform/UdpSocket.h"

#include "platform/windows/SystemText.h"

#include <cstring>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {

namespace {

// Winsock is started once for the process, by the first open(). The result is kept, so a failed
// start is reported again by each later open(). WSAStartup returns its error code directly, which
// is why socketError() is not used here.
std::optional<util::Failure> startWinsock() {
    static const int started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) {
        return util::Failure{"cannot start Winsock: " +
                             windows::systemText(static_cast<unsigned long>(started))};
    }
    return std::nullopt;
}

// The address bytes are already in network order and are copied as they stand; the port comes in
// host order and is converted.
sockaddr_in socketAddress(const Ipv4Address& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr, address.data(), 4);
    a.sin_port = htons(port);
    return a;
}

SOCKET socketOf(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

std::string socketError() {
    return windows::systemText(static_cast<unsigned long>(::WSAGetLastError()));
}

} // namespace

UdpSocket::~UdpSocket() {
    close();
}

// An earlier socket is closed first. m_socket is set after the last step that can return a
// failure, so a failed open() leaves the object closed.
std::optional<util::Failure> UdpSocket::open() {
    close();
    if (auto failure = startWinsock()) {
        return failure;
    }
    const SOCKET s =
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        return util::Failure{"cannot open a UDP socket: " + socketError()};
    }
    // Bound at once, so that it can be waited on before the first datagram goes out.
    sockaddr_in any{};
    // The address and port stay zero: every local interface, and a port the system picks.
    any.sin_family = AF_INET;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        // The text is made before closesocket(), which could replace the last error.
        util::Failure failure{"cannot open a UDP socket: " + socketError()};
        ::closesocket(s);
        return failure;
    }
    // Asks for 1 MiB, so that a burst of datagrams can queue between two receives.
    const int buffer = 1 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    // With a non-blocking socket, receive() returns Again when nothing is queued; the waiting is
    // done in wait().
    u_long nonBlocking = 1;
    ::ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking);
    m_socket = static_cast<std::intptr_t>(s);
    m_refused = false;
    return std::nullopt;
}

void UdpSocket::close() {
    // -1 marks a closed socket, so closing twice does nothing the second time.
    if (m_socket != -1) {
        ::closesocket(socketOf(m_socket));
    }
    m_socket = -1;
    m_refused = false;
}

bool UdpSocket::isOpen() const {
    return m_socket != -1;
}

bool UdpSocket::sendTo(const Ipv4Address& address, std::uint16_t port,
                       std::span<const unsigned char> datagram) {
    // Kept before the send, because a refusal seen later by receive() names no peer and
    // takeRefusal() compares with these.
    m_lastAddress = address;
    m_lastPort = port;
    const sockaddr_in to = socketAddress(address, port);
    const int n = ::sendto(socketOf(m_socket), reinterpret_cast<const char*>(datagram.data()),
                           static_cast<int>(datagram.size()), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n == static_cast<int>(datagram.size())) {
        return true;
    }
    const int error = ::WSAGetLastError();
    // Full buffers and a reported reset count as sent, so true does not promise that the datagram
    // left. False means another error or a short send.
    return error == WSAECONNRESET || error == WSAEWOULDBLOCK || error == WSAENOBUFS;
}

UdpSocket::Readiness UdpSocket::wait(int timeoutMs) {
    Readiness r;
    WSAPOLLFD p{};
    p.fd = socketOf(m_socket);
    p.events = POLLRDNORM;
    // With a refusal pending the poll does not wait: the caller hears of it at once, and still
    // learns whether a datagram is there.
    const int n = ::WSAPoll(&p, 1, m_refused ? 0 : timeoutMs);
    if (n == SOCKET_ERROR) {
        r.failed = true;
        return r;
    }
    // An error on the socket shows as readable: the receive then says what it is.
    r.readable = n > 0 && (p.revents & (POLLRDNORM | POLLERR | POLLHUP)) != 0;
    r.report = m_refused;
    return r;
}

bool UdpSocket::takeRefusal(const Ipv4Address& address, std::uint16_t port) {
    const bool refused = m_refused && address == m_lastAddress && port == m_lastPort;
    // Cleared whatever the answer, so a refusal is given once at most; asking for a different peer
    // drops it too.
    m_refused = false;
    return refused;
}

// size, from and fromPort are written when the result is Datagram and left alone otherwise.
UdpSocket::Received UdpSocket::receive(std::span<unsigned char> buffer, std::size_t& size,
                                       Ipv4Address& from, std::uint16_t& fromPort) {
    sockaddr_in a{};
    int len = sizeof a;
    const int n =
        ::recvfrom(socketOf(m_socket), reinterpret_cast<char*>(buffer.data()),
                   static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&a), &len);
    if (n == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        if (error == WSAECONNRESET) {
            m_refused = true;
            return Received::Again;
        }
        // A datagram larger than the buffer gives WSAEMSGSIZE; it is skipped like an empty queue
        // and does not count as a broken socket.
        return error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEMSGSIZE
                   ? Received::Again
                   : Received::Failed;
    }
    size = static_cast<std::size_t>(n);
    std::memcpy(from.data(), &a.sin_addr, 4);
    fromPort = ntohs(a.sin_port);
    return Received::Datagram;
}

} // namespace platform
