#pragma once

#include "platform/Ipv4Address.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What became of an echo request.
enum class EchoOutcome {
    Reply,        // the reply to this request arrived (replyBytes() > 0)
    Pending,      // sent; no reply yet and the reply time-out has not passed
    NoReply,      // the reply time-out passed, or the socket reported an error for the request
    NoPermission, // neither a datagram nor a raw ICMP socket may be opened by this process
    Unreachable,  // the system has no route to the address (ENETUNREACH, EHOSTUNREACH)
    Failed,       // the request could not be sent (error() says why)
};

// The kind of ICMP socket in use.
enum class EchoSocket { None, Datagram, Raw };

// ICMP echo over IPv4, one request at a time, without blocking the caller longer than it asks.
//
// On Windows the system's echo service (IcmpSendEcho2) sends and matches the requests, and needs
// no permission; socketKind() then says Datagram.
//
// The socket is opened at the first request: a datagram ICMP socket first (allowed to normal
// users whose group is in net.ipv4.ping_group_range), then a raw socket (root or CAP_NET_RAW).
// Only the reply to the request last sent counts: an echo reply from the address pinged, with
// that request's sequence number and payload (and, on a raw socket, its identifier; a datagram
// socket's identifier is chosen by the kernel). Anything else that arrives is dropped.
class IcmpEcho {
public:
    explicit IcmpEcho(std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(400),
                      std::size_t payloadBytes = 1024);
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    // Sends one echo request; a request still waiting is forgotten. Returns Pending when sent,
    // NoPermission, Unreachable or Failed otherwise.
    EchoOutcome send(const Ipv4Address& address);

    // Waits at most `wait` for the reply to the request last sent. Returns Reply, NoReply, or
    // Pending when `wait` ended first. After a request ended, returns how it ended.
    EchoOutcome wait(std::chrono::milliseconds wait);

    // send, then wait until the request ends.
    EchoOutcome ping(const Ipv4Address& address);

    std::size_t replyBytes() const { return m_replyBytes; } // ICMP bytes of the reply
    const std::string& error() const { return m_error; }
    EchoSocket socketKind() const { return m_kind; }

private:
    bool openSocket(EchoOutcome& outcome);
    bool isOurReply(const unsigned char* icmp, std::size_t size) const;

    std::chrono::milliseconds m_replyTimeout;
    std::size_t m_payloadBytes;
    int m_fd = -1;
#ifdef _WIN32
    void* m_service = nullptr; // the system's echo service and the event of its reply
    void* m_event = nullptr;
#endif
    EchoSocket m_kind = EchoSocket::None;
    std::uint16_t m_id = 0;
    std::uint16_t m_sequence = 0;
    Ipv4Address m_address{};
    std::vector<unsigned char> m_payload;
    std::vector<unsigned char> m_receive; // kept: the dialog waits in 10 ms steps
    std::chrono::steady_clock::time_point m_deadline{};
    EchoOutcome m_state = EchoOutcome::NoReply; // of the request last sent
    std::size_t m_replyBytes = 0;
    std::string m_error;
};

} // namespace platform
