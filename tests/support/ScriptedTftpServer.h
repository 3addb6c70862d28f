#pragma once

#include "support/LoopbackSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

// How the scripted server behaves: what a real server does not do on demand (a device that
// throws blocks away, one that ends without its final acknowledgement, malformed answers).
struct ServerScript {
    // Options: an OACK granting blksize (up to grantBlock) and windowsize (up to grantWindow)
    // where asked, and tsize on a read; otherwise plain 512-byte lock-step.
    bool oack = true;
    int grantBlock = 1428;
    int grantWindow = 1;
    // Write: acknowledge every block, not each window's last.
    bool ackEveryBlock = false;
    // Write: a block out of order (a gap, or a duplicate) is answered with an acknowledgement
    // of the last block in order (RFC 7440), the window counted on from its last end;
    // otherwise with the last acknowledgement sent again.
    bool gapAckInOrder = false;
    // Write: the last block is never acknowledged (as if that ACK were lost every time) and
    // the transfer ends at once, with no wait for a repeat.
    bool noFinalAck = false;
    // Write: the last block is kept but answered with ERROR 0 and this text (when not empty),
    // as a device that rejects what it took, or a simple server's stray ERROR.
    std::string errorAfterLastBlock;
    // Write: acknowledge but keep nothing: the file keeps what it held.
    bool throwAway = false;
    // The transfer runs on the listening port itself; a packet that comes there when no
    // transfer runs gets ERROR 4 "malformed packet".
    bool fromListeningPort = false;
    // Write: each acknowledgement waits this long (a flash commit); only for the block numbers
    // in `slowBlocks` when it is not empty.
    int ackDelayMs = 0;
    std::vector<int> slowBlocks;
    // Every write request answered with ERROR 0 and this text (when not empty).
    std::string refuseWrites;
    // Every read request answered with ERROR 1 and this text (when not empty).
    std::string refuseReads;
    // Every request answered with these bytes (when not empty).
    std::vector<unsigned char> rawAnswer;
    // Read: block 1 one byte longer than agreed.
    bool longBlock = false;
    // Read: the DATA packet with this number (counted from 1 over the server's life) is lost.
    int loseDataPacket = 0;
    // Read: a repeated ACK brings the window again (RFC 1350); otherwise only the own timer does.
    bool answerRepeatedAck = true;
    // Write: how long the server stays after its last acknowledgement for a repeat of the last
    // block, which it answers with that acknowledgement again.
    int dallyMs = 50;
    // Own time-out before the last packet is sent again.
    int ownTimeoutMs = 1000;
};

// A TFTP server on 127.0.0.1 (a free port) playing `script`, one transfer at a time, on a thread
// of its own. Its files live in memory.
class ScriptedTftpServer {
public:
    explicit ScriptedTftpServer(ServerScript script) : m_script(std::move(script)) {
        m_listen = bindLoopback(SOCK_DGRAM, m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedTftpServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    ScriptedTftpServer(const ScriptedTftpServer&) = delete;
    ScriptedTftpServer& operator=(const ScriptedTftpServer&) = delete;

    std::uint16_t port() const { return m_port; }

    void setFile(const std::string& name, std::vector<unsigned char> data) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[name] = std::move(data);
    }
    std::vector<unsigned char> file(const std::string& name) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_files.find(name);
        return it == m_files.end() ? std::vector<unsigned char>{} : it->second;
    }
    // How often each block number of the writes came (duplicates included).
    std::map<int, int> dataPerBlock() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_dataPerBlock;
    }
    int requests() const { return m_requests; }
    int errorsReceived() const { return m_errorsReceived; }
    // Times the server's own timer sent its last packet again.
    int ownTimeouts() const { return m_ownTimeouts; }

private:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<unsigned char>;

    struct Peer {
        int fd = -1;
        sockaddr_in to{};
    };

    static std::uint16_t get16(const unsigned char* p) {
        return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }
    static void put16(Bytes& out, int v) {
        out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        out.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    static Bytes ack(int block) {
        Bytes b{0, 4};
        put16(b, block);
        return b;
    }
    static Bytes error(int code, const std::string& text) {
        // Sized once and filled in place (growing it piecewise trips a false warning of GCC's
        // optimiser about writing past the end).
        Bytes b(4 + text.size() + 1, 0);
        b[1] = 5;
        b[2] = static_cast<unsigned char>((code >> 8) & 0xFF);
        b[3] = static_cast<unsigned char>(code & 0xFF);
        std::copy(text.begin(), text.end(), b.begin() + 4);
        return b;
    }
    void send(const Peer& p, const Bytes& b) {
        ::sendto(p.fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&p.to),
                 sizeof p.to);
    }
    // One packet from the peer within `ms`; empty on a time-out or when stopping. Packets from
    // another port get nothing.
    Bytes receive(const Peer& p, int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                return {};
            }
            pollfd pf{p.fd, POLLIN, 0};
            if (::poll(&pf, 1, static_cast<int>(std::min<long long>(left, 20))) <= 0) {
                continue;
            }
            unsigned char buf[70000];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(p.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 4 || from.sin_port != p.to.sin_port) {
                continue;
            }
            if (buf[1] == 5) {
                ++m_errorsReceived;
            }
            return Bytes(buf, buf + n);
        }
        return {};
    }
    void pauseMs(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void run() {
        while (!m_stop) {
            pollfd pf{m_listen, POLLIN, 0};
            if (::poll(&pf, 1, 20) <= 0) {
                continue;
            }
            unsigned char buf[70000];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(m_listen, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 4) {
                continue;
            }
            Peer peer{m_listen, from};
            const int op = get16(buf);
            if (op != 1 && op != 2) {
                if (m_script.fromListeningPort) {
                    send(peer, error(4, "malformed packet"));
                }
                continue;
            }
            ++m_requests;
            // The request: name, mode, then options.
            std::vector<std::string> strings;
            std::string cur;
            for (ssize_t i = 2; i < n; ++i) {
                if (buf[i] == 0) {
                    strings.push_back(cur);
                    cur.clear();
                } else {
                    cur += static_cast<char>(buf[i]);
                }
            }
            if (strings.empty()) {
                continue;
            }
            std::map<std::string, std::string> options;
            for (std::size_t i = 2; i + 1 < strings.size(); i += 2) {
                options[strings[i]] = strings[i + 1];
            }
            if (!m_script.fromListeningPort) {
                std::uint16_t tid = 0;
                peer.fd = bindLoopback(SOCK_DGRAM, tid);
            }
            if (!m_script.rawAnswer.empty()) {
                send(peer, m_script.rawAnswer);
            } else if (op == 2) {
                serveWrite(peer, strings[0], options);
            } else {
                serveRead(peer, strings[0], options);
            }
            if (peer.fd != m_listen) {
                ::close(peer.fd);
            }
        }
    }

    // The OACK for `asked`, with the block size and window size it grants.
    Bytes oack(const std::map<std::string, std::string>& asked, int& block, int& window,
               long long tsize) {
        Bytes b{0, 6};
        auto add = [&](const std::string& k, const std::string& v) {
            b.insert(b.end(), k.begin(), k.end());
            b.push_back(0);
            b.insert(b.end(), v.begin(), v.end());
            b.push_back(0);
        };
        if (auto it = asked.find("blksize"); it != asked.end() && m_script.grantBlock > 0) {
            block = std::min(std::stoi(it->second), m_script.grantBlock);
            add("blksize", std::to_string(block));
        }
        if (auto it = asked.find("windowsize"); it != asked.end() && m_script.grantWindow > 0) {
            window = std::min(std::stoi(it->second), m_script.grantWindow);
            add("windowsize", std::to_string(window));
        }
        if (asked.count("tsize") && tsize >= 0) {
            add("tsize", std::to_string(tsize));
        }
        return b;
    }

    void serveWrite(const Peer& peer, const std::string& name,
                    const std::map<std::string, std::string>& asked) {
        if (!m_script.refuseWrites.empty()) {
            send(peer, error(0, m_script.refuseWrites));
            return;
        }
        int block = 512;
        int window = 1;
        Bytes last = m_script.oack && !asked.empty() ? oack(asked, block, window, -1) : ack(0);
        send(peer, last);
        Bytes got;
        int expected = 1;
        int inWindow = 0;
        int silent = 0;
        while (!m_stop && silent < 5) {
            const Bytes p = receive(peer, m_script.ownTimeoutMs);
            if (p.empty()) {
                ++silent;
                ++m_ownTimeouts;
                send(peer, last);
                continue;
            }
            silent = 0;
            if (get16(p.data()) != 3) {
                continue;
            }
            const int n = get16(p.data() + 2);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_dataPerBlock[n];
            }
            if (n != (expected & 0xFFFF)) {
                // A duplicate or a gap: where it goes on from.
                send(peer, m_script.gapAckInOrder ? ack((expected - 1) & 0xFFFF) : last);
                continue;
            }
            got.insert(got.end(), p.begin() + 4, p.end());
            ++expected;
            ++inWindow;
            const bool final = static_cast<int>(p.size()) - 4 < block;
            if (final && !m_script.throwAway) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_files[name] = got;
            }
            if (final && m_script.noFinalAck) {
                break;
            }
            if (final && !m_script.errorAfterLastBlock.empty()) {
                send(peer, error(0, m_script.errorAfterLastBlock));
                break;
            }
            if (final || m_script.ackEveryBlock || inWindow >= window) {
                const bool slow = m_script.slowBlocks.empty() ||
                                  std::find(m_script.slowBlocks.begin(), m_script.slowBlocks.end(),
                                            n) != m_script.slowBlocks.end();
                if (slow && m_script.ackDelayMs > 0) {
                    pauseMs(m_script.ackDelayMs);
                }
                last = ack(n);
                send(peer, last);
                inWindow = 0;
            }
            if (final) {
                // Stays a while for a repeat of the last block.
                const Bytes again = receive(peer, m_script.dallyMs);
                if (!again.empty()) {
                    send(peer, last);
                }
                break;
            }
        }
    }

    void serveRead(const Peer& peer, const std::string& name,
                   const std::map<std::string, std::string>& asked) {
        if (!m_script.refuseReads.empty()) {
            send(peer, error(1, m_script.refuseReads));
            return;
        }
        Bytes data;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_files.find(name);
            if (it == m_files.end()) {
                send(peer, error(1, "File not found"));
                return;
            }
            data = it->second;
        }
        int block = 512;
        int window = 1;
        if (m_script.oack && !asked.empty()) {
            send(peer, oack(asked, block, window, static_cast<long long>(data.size())));
            const Bytes p = receive(peer, m_script.ownTimeoutMs);
            if (p.empty() || get16(p.data()) != 4 || get16(p.data() + 2) != 0) {
                return;
            }
        }
        const int blocks = static_cast<int>(data.size()) / block + 1;
        int base = 0; // acknowledged
        auto sendWindow = [&] {
            for (int b = base + 1; b <= std::min(blocks, base + window); ++b) {
                ++m_dataSent;
                if (m_dataSent == m_script.loseDataPacket) {
                    continue;
                }
                const std::size_t off = static_cast<std::size_t>(b - 1) * block;
                std::size_t len = std::min<std::size_t>(block, data.size() - off);
                Bytes d{0, 3};
                put16(d, b);
                d.insert(d.end(), data.begin() + static_cast<std::ptrdiff_t>(off),
                         data.begin() + static_cast<std::ptrdiff_t>(off + len));
                if (b == 1 && m_script.longBlock) {
                    d.resize(4 + static_cast<std::size_t>(block) + 1, 0x55);
                }
                send(peer, d);
            }
        };
        sendWindow();
        int silent = 0;
        while (!m_stop && base < blocks && silent < 5) {
            const Bytes p = receive(peer, m_script.ownTimeoutMs);
            if (p.empty()) {
                ++silent;
                ++m_ownTimeouts;
                sendWindow();
                continue;
            }
            silent = 0;
            if (get16(p.data()) == 5) {
                return;
            }
            if (get16(p.data()) != 4) {
                continue;
            }
            const int n = get16(p.data() + 2);
            if (n > base && n <= std::min(blocks, base + window)) {
                base = n;
                if (base < blocks) {
                    sendWindow();
                }
            } else if (n == base && m_script.answerRepeatedAck) {
                sendWindow();
            }
        }
    }

    ServerScript m_script;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Bytes> m_files;
    std::map<int, int> m_dataPerBlock;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_errorsReceived{0};
    std::atomic<int> m_ownTimeouts{0};
    int m_dataSent = 0;
};

} // namespace testing_support
