#pragma once

#include "support/LoopbackSocket.h"
#include "tftp/TftpPacket.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace testing_support {

// A TFTP server on a free port of 127.0.0.1 that sends whatever bytes the test gives for a
// name, the way a faulty device might: more or fewer than the image it should hold. It ignores
// options (as RFC 2347 allows), answers each read request from a port of its own in 512-byte
// blocks, one at a time, and refuses names it has no bytes for. Requests are served one after
// the other on a thread of its own, stopped when this object goes.
class FixedFilesTftpServer {
public:
    explicit FixedFilesTftpServer(std::map<std::string, tftp::Bytes> files,
                                  std::string notFoundText = "File not found")
        : m_files(std::move(files)), m_notFoundText(std::move(notFoundText)) {
        m_fd = bindLoopback(SOCK_DGRAM, m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FixedFilesTftpServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    FixedFilesTftpServer(const FixedFilesTftpServer&) = delete;
    FixedFilesTftpServer& operator=(const FixedFilesTftpServer&) = delete;

    std::uint16_t port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    // A packet on `fd` within `ms`, with its sender; empty when none came.
    tftp::Bytes receive(int fd, int ms, sockaddr_in& from) {
        pollfd p{fd, POLLIN, 0};
        tftp::Bytes buf(65536);
        while (!m_stop) {
            const int step = ms < 50 ? ms : 50;
            if (::poll(&p, 1, step) > 0) {
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &len);
                buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                return buf;
            }
            ms -= step;
            if (ms <= 0) {
                break;
            }
        }
        return {};
    }

    void serve() {
        while (!m_stop) {
            sockaddr_in client{};
            const tftp::Bytes request = receive(m_fd, 100, client);
            if (request.size() < 4 || request[1] != 1) {
                continue;
            }
            ++m_requests;
            const std::string name(reinterpret_cast<const char*>(request.data()) + 2);
            std::uint16_t port = 0;
            const int fd = bindLoopback(SOCK_DGRAM, port);
            const auto file = m_files.find(name);
            if (file == m_files.end()) {
                const tftp::Bytes e = tftp::makeError(tftp::kErrorNotFound, m_notFoundText);
                ::sendto(fd, e.data(), e.size(), 0, reinterpret_cast<sockaddr*>(&client),
                         sizeof client);
            } else {
                send(fd, client, file->second);
            }
            ::close(fd);
        }
    }

    // Lock-step DATA blocks; a block is sent again when its ACK does not come.
    void send(int fd, const sockaddr_in& client, const tftp::Bytes& data) {
        for (std::size_t block = 1, at = 0;; ++block, at += 512) {
            const std::size_t n = data.size() - at < 512 ? data.size() - at : 512;
            tftp::Bytes packet(4 + n);
            tftp::putDataHeader(packet.data(), static_cast<std::uint16_t>(block));
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + n), packet.begin() + 4);
            bool acked = false;
            for (int attempt = 0; attempt < 5 && !acked && !m_stop; ++attempt) {
                ::sendto(fd, packet.data(), packet.size(), 0,
                         reinterpret_cast<const sockaddr*>(&client), sizeof client);
                sockaddr_in from{};
                const tftp::Bytes answer = receive(fd, 1000, from);
                const auto p = tftp::parse(answer);
                if (p && p->op == tftp::Opcode::Error) {
                    return; // the client stopped
                }
                acked = p && p->op == tftp::Opcode::Ack && p->block == block;
            }
            if (!acked || n < 512) {
                return;
            }
        }
    }

    std::map<std::string, tftp::Bytes> m_files;
    std::string m_notFoundText;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

} // namespace testing_support
