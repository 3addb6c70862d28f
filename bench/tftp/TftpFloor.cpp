// The floor of the TFTP benchmark: the same bytes in the same windows over the same faulty
// link, and nothing more. A sender pushes windows of blocks through the fault proxy to a
// responder that answers every full window (and the last block) with a 4-byte reply; a lost
// packet costs a time-out and the window again, as in a windowed transfer.
//
//   tessaron-tftp-floor BYTES BLOCK WINDOW DELAY_US LOSS SEED
//
// Prints "<seconds> <bytes acknowledged>".
#include "support/UdpFaultProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int openSocket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

std::uint32_t get32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

void put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: tessaron-tftp-floor BYTES BLOCK WINDOW DELAY_US LOSS SEED\n");
        return 2;
    }
    const std::uint64_t bytes = std::strtoull(argv[1], nullptr, 10);
    const std::uint32_t block = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const std::uint32_t window = static_cast<std::uint32_t>(std::atoi(argv[3]));
    const int delayUs = std::atoi(argv[4]);
    const double loss = std::atof(argv[5]);
    const auto seed = static_cast<std::uint32_t>(std::atoi(argv[6]));
    const std::uint32_t blocks = static_cast<std::uint32_t>(bytes / block + 1);

    // Responder: takes blocks in order, answers the last in-order block at every window's end.
    const int rfd = openSocket();
    std::atomic<bool> stop{false};
    std::thread responder([&] {
        std::vector<unsigned char> buf(65536);
        std::uint32_t expected = 1;
        std::uint32_t inWindow = 0;
        std::uint32_t repeated = 0; // the last block answered again for a resent window
        while (!stop) {
            pollfd p{rfd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(rfd, buf.data(), buf.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 4) {
                continue;
            }
            const std::uint32_t b = get32(buf.data());
            bool answer = false;
            if (b == expected) {
                ++expected;
                answer = ++inWindow >= window || static_cast<std::size_t>(n) - 4 < block;
            } else if (b > expected) {
                answer = true; // a gap: say where to go on from
            } else if (repeated != expected) {
                answer = true; // a window sent again: its answer was lost
                repeated = expected;
            }
            if (answer) {
                inWindow = 0;
                unsigned char ack[4];
                put32(ack, expected - 1);
                ::sendto(rfd, ack, 4, 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        }
    });

    const testing_support::LinkFaults faults{loss, 0, 0, delayUs};
    testing_support::UdpFaultProxy proxy(portOf(rfd), faults, faults, seed);
    const int sfd = openSocket();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(proxy.port());

    std::vector<unsigned char> packet(4 + block, 0x5A);
    std::uint32_t acked = 0;
    std::uint32_t next = 1;
    int timeoutMs = 20;
    const auto start = std::chrono::steady_clock::now();
    while (acked < blocks) {
        while (next <= blocks && next <= acked + window) {
            const std::uint64_t offset = std::uint64_t(next - 1) * block;
            const std::size_t len =
                static_cast<std::size_t>(std::min<std::uint64_t>(block, bytes - offset));
            put32(packet.data(), next);
            ::sendto(sfd, packet.data(), 4 + len, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            ++next;
        }
        pollfd p{sfd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            next = acked + 1; // time-out: the window again
            continue;
        }
        unsigned char ack[16];
        if (::recv(sfd, ack, sizeof ack, 0) == 4) {
            const std::uint32_t a = get32(ack);
            if (a > acked && a < next) {
                acked = a;
                if (acked + 1 < next) {
                    next = acked + 1;
                }
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    responder.join();
    ::close(sfd);
    ::close(rfd);
    std::printf("%.6f %llu\n", seconds,
                static_cast<unsigned long long>(
                    std::min<std::uint64_t>(bytes, std::uint64_t(acked) * block)));
    return 0;
}
