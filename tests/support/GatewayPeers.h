#pragma once

// Stand-in gateways on loopback addresses of their own (every 127.x address reaches loopback
// on Linux), all on one port, as a building's gateways all listen on the same port.

#include "support/AtftpdServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

inline sockaddr_in ipv4(const std::string& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    a.sin_port = htons(port);
    return a;
}

// A UDP port free on every address at the moment of asking.
inline std::uint16_t freeUdpPortEverywhere() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = ipv4("0.0.0.0", 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A device that takes packets on `address`:`port` and never answers them, counting what
// arrives. With `answerWrite`, it answers the first write request as a device that then hangs
// would: ACK 0 from a port of its own, then silence, noting the DATA and ERROR it gets there.
class SilentPeer {
public:
    SilentPeer(const std::string& address, std::uint16_t port, bool answerWrite = false)
        : m_answerWrite(answerWrite) {
        m_listen = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = ipv4(address, port);
        m_bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        m_session = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in own = ipv4(address, 0);
        ::bind(m_session, reinterpret_cast<sockaddr*>(&own), sizeof own);
        if (m_bound) {
            m_thread = std::thread([this] { serve(); });
        }
    }
    ~SilentPeer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_listen);
        ::close(m_session);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    bool running() const { return m_bound; }
    int requests() const { return m_requests; }
    int dataPackets() const { return m_data; }
    int errorPackets() const { return m_errors; }

private:
    void serve() {
        while (!m_stop) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_session, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) {
                continue;
            }
            unsigned char buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::recvfrom(m_listen, buf, sizeof buf, 0,
                                             reinterpret_cast<sockaddr*>(&from), &len);
                ++m_requests;
                if (m_answerWrite && n >= 2 && buf[1] == 2 && m_requests == 1) {
                    const unsigned char ack[4] = {0, 4, 0, 0};
                    ::sendto(m_session, ack, sizeof ack, 0, reinterpret_cast<sockaddr*>(&from),
                             len);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::recvfrom(m_session, buf, sizeof buf, 0,
                                             reinterpret_cast<sockaddr*>(&from), &len);
                if (n >= 2 && buf[1] == 3) {
                    ++m_data;
                } else if (n >= 2 && buf[1] == 5) {
                    ++m_errors;
                }
            }
        }
    }

    bool m_answerWrite;
    int m_listen = -1;
    int m_session = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_data{0};
    std::atomic<int> m_errors{0};
    std::thread m_thread;
};

// atftpd on each of `addresses`, every one on the same free port (tried again on another
// port when one was taken). Each serves its own folder `root / address`.
class AtftpdFleet {
public:
    AtftpdFleet(const std::filesystem::path& root, const std::vector<std::string>& addresses) {
        for (int attempt = 0; attempt < 10 && !running(); ++attempt) {
            m_servers.clear();
            m_port = freeUdpPortEverywhere();
            for (const std::string& address : addresses) {
                m_servers.push_back(
                    std::make_unique<AtftpdServer>(root / address, address, m_port));
            }
        }
    }
    bool running() const {
        if (m_servers.empty()) {
            return false;
        }
        for (const auto& server : m_servers) {
            if (!server->running()) {
                return false;
            }
        }
        return true;
    }
    std::uint16_t port() const { return m_port; }

private:
    std::vector<std::unique_ptr<AtftpdServer>> m_servers;
    std::uint16_t m_port = 0;
};

} // namespace testing_support
