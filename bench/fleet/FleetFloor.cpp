// The floor of the fleet benchmark: the same files written to the same TFTP servers, all
// gateways at once, each file read back and compared, and nothing more: no configuration is
// checked or built, no job is planned, nothing is reported. A bare windowed TFTP client
// (blksize 1428, windowsize 16, a window sent again on a time-out).
//
//   tessaron-fleet-floor MANIFEST PORT
//
// MANIFEST: one line per file, "ADDRESS REMOTE_NAME LOCAL_FILE"; a gateway's files are written
// in the order given, the gateways at once. Prints "<seconds> <files verified>".
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBlock = 1428;
constexpr int kWindow = 16;
constexpr int kTimeoutMs = 1000; // a request sent again makes a second session on the server
constexpr int kTries = 20;

using Bytes = std::vector<unsigned char>;

struct Peer {
    int fd = -1;
    sockaddr_in server{};
    bool known = false; // the server's transfer port is known
};

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

unsigned get16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

Bytes request(unsigned opcode, const std::string& name, std::size_t size) {
    Bytes b;
    put16(b, opcode);
    const auto add = [&](const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    add(name);
    add("octet");
    add("blksize");
    add(std::to_string(kBlock));
    add("windowsize");
    add(std::to_string(kWindow));
    add("tsize");
    add(std::to_string(size));
    return b;
}

void send(Peer& p, const Bytes& b) {
    ::sendto(p.fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&p.server), sizeof p.server);
}

// The next packet from the server (its transfer port once known); 0 bytes on a time-out.
ssize_t receive(Peer& p, unsigned char* buf, std::size_t size) {
    pollfd f{p.fd, POLLIN, 0};
    if (::poll(&f, 1, kTimeoutMs) <= 0) {
        return 0;
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(p.fd, buf, size, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (!p.known) {
        p.server.sin_port = from.sin_port;
        p.known = true;
    } else if (from.sin_port != p.server.sin_port) {
        return 0;
    }
    return n;
}

Peer open(const std::string& address, std::uint16_t port) {
    Peer p;
    p.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    p.server.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &p.server.sin_addr);
    p.server.sin_port = htons(port);
    return p;
}

bool write(const std::string& address, std::uint16_t port, const std::string& name,
           const Bytes& data) {
    Peer p = open(address, port);
    const Bytes wrq = request(2, name, data.size());
    const unsigned blocks = static_cast<unsigned>(data.size() / kBlock + 1);
    unsigned acked = 0;
    bool started = false;
    unsigned char buf[2048];
    int tries = 0;
    while (acked < blocks && tries < kTries) {
        if (!started) {
            send(p, wrq);
        } else {
            for (unsigned b = acked + 1; b <= blocks && b <= acked + kWindow; ++b) {
                Bytes d;
                put16(d, 3);
                put16(d, b & 0xFFFF);
                const std::size_t from = static_cast<std::size_t>(b - 1) * kBlock;
                const std::size_t n = std::min<std::size_t>(kBlock, data.size() - from);
                d.insert(d.end(), data.begin() + static_cast<long>(from),
                         data.begin() + static_cast<long>(from + n));
                send(p, d);
            }
        }
        const ssize_t n = receive(p, buf, sizeof buf);
        if (n < 4) {
            ++tries;
            continue;
        }
        const unsigned op = get16(buf);
        if (op == 6 || (op == 4 && !started)) {
            started = true;
            tries = 0;
        } else if (op == 4) {
            const unsigned ack = get16(buf + 2);
            if (ack > acked) {
                acked = ack;
                tries = 0;
            }
        } else if (op == 5) {
            break;
        }
    }
    ::close(p.fd);
    // Every block sent but the last acknowledgement lost (the server may have ended): the
    // read-back decides, as it does for the program.
    return acked == blocks || (started && acked + kWindow >= blocks);
}

bool read(const std::string& address, std::uint16_t port, const std::string& name, Bytes& out) {
    Peer p = open(address, port);
    Bytes last = request(1, name, 0);
    unsigned got = 0;
    bool gap = false;
    unsigned char buf[2048];
    int tries = 0;
    send(p, last);
    while (tries < kTries) {
        const ssize_t n = receive(p, buf, sizeof buf);
        if (n < 4) {
            ++tries;
            send(p, last);
            continue;
        }
        const unsigned op = get16(buf);
        if (op == 6) {
            last.clear();
            put16(last, 4);
            put16(last, 0);
            send(p, last);
            continue;
        }
        if (op != 3) {
            break;
        }
        const unsigned block = get16(buf + 2);
        if (block != ((got + 1) & 0xFFFF)) {
            // A gap: acknowledge what arrived in order, and the server goes on from there.
            if (!gap) {
                last.clear();
                put16(last, 4);
                put16(last, got & 0xFFFF);
                send(p, last);
                gap = true;
            }
            continue;
        }
        gap = false;
        ++got;
        out.insert(out.end(), buf + 4, buf + n);
        const bool end = n - 4 < kBlock;
        if (end || got % kWindow == 0) {
            last.clear();
            put16(last, 4);
            put16(last, block);
            send(p, last);
        }
        if (end) {
            ::close(p.fd);
            return true;
        }
        tries = 0;
    }
    ::close(p.fd);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaron-fleet-floor MANIFEST PORT\n");
        return 2;
    }
    struct Job {
        std::string remote;
        Bytes data;
    };
    std::map<std::string, std::vector<Job>> gateways;
    std::ifstream manifest(argv[1]);
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        std::string address, remote, local;
        if (fields >> address >> remote >> local) {
            std::ifstream in(local, std::ios::binary);
            Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            gateways[address].push_back({remote, std::move(data)});
        }
    }
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    std::vector<int> verified(gateways.size(), 0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    std::size_t i = 0;
    for (const auto& [address, jobs] : gateways) {
        threads.emplace_back([&, at = i++, a = address] {
            for (const Job& job : gateways[a]) {
                Bytes back;
                bool written = write(a, port, job.remote, job.data);
                bool readBack = written && read(a, port, job.remote, back);
                // A server may acknowledge the last blocks before they are in the file (atftpd
                // writes through a buffer): a shorter copy is read again, as the program does.
                for (int again = 0; again < 4 && readBack && back.size() < job.data.size() &&
                                    std::equal(back.begin(), back.end(), job.data.begin());
                     ++again) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100 << again));
                    back.clear();
                    readBack = read(a, port, job.remote, back);
                }
                const char* failed = !written           ? "not written"
                                     : !readBack        ? "not read back"
                                     : back != job.data ? "read back different"
                                                        : nullptr;
                if (failed) {
                    std::fprintf(stderr, "%s %s: %s (%zu of %zu bytes back)\n", a.c_str(),
                                 job.remote.c_str(), failed, back.size(), job.data.size());
                    return;
                }
                ++verified[at];
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int total = 0;
    for (const int v : verified) {
        total += v;
    }
    std::printf("%.6f %d\n", seconds, total);
    return 0;
}
