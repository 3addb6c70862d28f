#pragma once

#include "platform/Ipv4Address.h"
#include "util/Failure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// One IPv4 UDP socket on an ephemeral port, never blocking the caller longer than it asks.
// A datagram refused by the peer (an ICMP port-unreachable) is reported apart from the
// datagrams, so that a closed port is known at once instead of after every time-out.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens the socket, with a receive buffer of a mebibyte; why not, with the system's reason.
    std::optional<util::Failure> open();
    void close();
    bool isOpen() const;

    // Sends one datagram. False only when it failed in a way a resend cannot mend: a refusal,
    // a full buffer and the like count as sent (the peer's silence is handled as a loss).
    bool sendTo(const Ipv4Address& address, std::uint16_t port,
                std::span<const unsigned char> datagram);

    struct Readiness {
        bool readable = false;    // a datagram waits
        bool report = false;      // an error report waits (see takeRefusal)
        bool interrupted = false; // a signal ended the wait: look again
        bool failed = false;      // the socket cannot be waited on
    };
    // Waits at most `timeoutMs` (0: looks once) for a datagram or an error report.
    Readiness wait(int timeoutMs);

    // Reads the waiting error reports; true when one says that `port` of `address` is closed.
    bool takeRefusal(const Ipv4Address& address, std::uint16_t port);

    enum class Received {
        Datagram, // `size` bytes from `from`, port `fromPort`
        Again,    // nothing to read after all (or only a report, read by takeRefusal)
        Failed,
    };
    // Reads one waiting datagram into `buffer`, without waiting.
    Received receive(std::span<unsigned char> buffer, std::size_t& size, Ipv4Address& from,
                     std::uint16_t& fromPort);

private:
    std::intptr_t m_socket = -1; // a descriptor (POSIX) or a SOCKET (Windows); -1: none
#ifdef _WIN32
    // Windows reports a refusal as a failed receive without saying of which peer: it is taken
    // for the last datagram sent.
    bool m_refused = false;
    Ipv4Address m_lastAddress{};
    std::uint16_t m_lastPort = 0;
#endif
};

} // namespace platform
