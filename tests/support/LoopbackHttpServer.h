#pragma once

#include "support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// A tiny HTTP server on 127.0.0.1 with a port of its own, answering every request with one
// fixed reply on its own thread. It records the last request it received.
class LoopbackHttpServer {
public:
    enum class Mode { Answer, Silent, Slow };

    // `reply` is sent as is (status line, headers and body); Silent never answers; Slow sends
    // the reply one byte every 200 ms.
    explicit LoopbackHttpServer(std::string reply, Mode mode = Mode::Answer)
        : m_reply(std::move(reply)), m_mode(mode) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    // A reply with status `status` and `body`.
    static std::string reply(int status, const std::string& body) {
        return "HTTP/1.0 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    ~LoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    std::string lastRequest() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_request;
    }
    int requests() const { return m_count; }

    // Called on the server's thread once a request has come, before anything is answered: a
    // test holds the answer back there until what it checks has happened.
    void setBeforeReply(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_beforeReply = std::move(hook);
    }

    // A loopback address where nothing listens: connecting is refused.
    static std::string refusedBaseUrl() {
        std::uint16_t port = 0;
        ::close(bindLoopback(SOCK_STREAM, port));
        return "http://127.0.0.1:" + std::to_string(port);
    }

private:
    bool waitReadable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    void run() {
        while (!m_stop) {
            if (!waitReadable(m_listen, 20)) {
                continue;
            }
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) {
                continue;
            }
            serve(c);
            ::close(c);
        }
    }

    void serve(int c) {
        std::string request;
        char buf[1024];
        while (!m_stop && request.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(c, 20)) {
                continue;
            }
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                return;
            }
            request.append(buf, static_cast<std::size_t>(n));
        }
        std::function<void()> beforeReply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_request = request;
            beforeReply = m_beforeReply;
        }
        ++m_count;
        if (beforeReply) {
            beforeReply();
        }
        if (m_mode == Mode::Silent) {
            while (!m_stop && !peerClosed(c)) {
            }
            return;
        }
        if (m_mode == Mode::Slow) {
            for (char ch : m_reply) {
                if (m_stop || ::send(c, &ch, 1, MSG_NOSIGNAL) != 1) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return;
        }
        std::size_t sent = 0;
        while (sent < m_reply.size()) {
            const ssize_t n = ::send(c, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    // Waits a little; true once the client has gone.
    bool peerClosed(int c) {
        if (!waitReadable(c, 20)) {
            return false;
        }
        char b;
        return ::recv(c, &b, 1, 0) <= 0;
    }

    std::string m_reply;
    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    mutable std::mutex m_mutex;
    std::string m_request;
    std::function<void()> m_beforeReply;
    std::thread m_thread;
};

} // namespace testing_support
