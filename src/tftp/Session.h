#pragma once

#include "platform/UdpSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tftp {

using Clock = std::chrono::steady_clock;

enum class Wait { Packet, Timeout, Cancelled, Unreachable, SocketError };

// One UDP socket talking to one server: the request goes to the server's port, the transfer
// to the port the server answers from (its transfer ID), which is locked on the first answer.
class Session {
public:
    explicit Session(const std::atomic<bool>* cancel);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the socket for `host` (an IPv4 address) and its `port`; why not otherwise.
    std::optional<util::Failure> open(const std::string& host, std::uint16_t port);
    void close();

    bool locked() const { return m_locked; }
    void lock(std::uint16_t tid) {
        m_locked = true;
        m_tid = tid;
    }

    // Sends to the transfer ID once locked, else to the server's port.
    bool send(std::span<const unsigned char> packet);
    // Sends to `port` of the server, locked or not.
    void sendTo(std::uint16_t port, std::span<const unsigned char> packet);

    // Waits until `deadline` for a packet of this transfer. Packets from other hosts are
    // dropped; once locked, packets from another port of the server get an ERROR
    // "Unknown transfer ID" and are dropped too (RFC 1350). What has already arrived when the
    // deadline passes is still read: a time-out means nothing came.
    Wait receive(Clock::time_point deadline, std::span<const unsigned char>& packet,
                 std::uint16_t& fromPort);

private:
    const std::atomic<bool>* m_cancel;
    platform::UdpSocket m_socket;
    platform::Ipv4Address m_server{};
    std::uint16_t m_serverPort = 0;
    bool m_locked = false;
    bool m_unreachable = false;
    std::uint16_t m_tid = 0;
    std::vector<unsigned char> m_buffer;
};

} // namespace tftp
