/*
 * Sends ICMP echo requests and matches incoming packets against the last one. send opens the
 * socket on first use, builds a packet with a new sequence number and payload, and sets the state
 * to Pending with a deadline. wait then polls until a matching reply, a socket error, the deadline
 * or the caller's own limit. The two share m_state: once it has left Pending, wait just returns
 * it, so one request can be spread over many short waits. The socket stays open between requests.
 */
#include "platform/Ping.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kIcmpHeader = 8;
constexpr unsigned char kEchoReply = 0;
constexpr unsigned char kEchoRequest = 8;
// Larger than any reply we accept: IP header with options, ICMP header, payload.
constexpr std::size_t kReceiveBytes = 60 + kIcmpHeader + 65536;

// One's complement checksum over big-endian 16-bit words; an odd last byte counts as the high half
// of a word padded with zero.
std::uint16_t checksum(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    }
    // Adding the carries back can produce a new carry, hence the loop: 0x1FFFF becomes 0xFFFF + 1
    // = 0x10000, and then 0x0001.
    while (sum >> 16 != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

std::uint16_t read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

bool permissionError(int err) {
    return err == EACCES || err == EPERM;
}

} // namespace

// Random starting values make it unlikely that another pinging process uses the same identifier
// and sequence number at the same time.
IcmpEcho::IcmpEcho(std::chrono::milliseconds replyTimeout, std::size_t payloadBytes)
    : m_replyTimeout(replyTimeout), m_payloadBytes(payloadBytes) {
    std::random_device rd;
    m_id = static_cast<std::uint16_t>(rd());
    m_sequence = static_cast<std::uint16_t>(rd());
}

IcmpEcho::~IcmpEcho() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool IcmpEcho::openSocket(EchoOutcome& outcome) {
    if (m_fd >= 0) {
        return true;
    }
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    // Kept now, because the raw attempt below overwrites errno and the choice of message needs
    // both values.
    const int datagramError = errno;
    if (m_fd >= 0) {
        m_kind = EchoSocket::Datagram;
        return true;
    }
    m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int rawError = errno;
    if (m_fd >= 0) {
        m_kind = EchoSocket::Raw;
        // Only echo replies reach this socket, not every ICMP message of the host.
        icmp_filter filter{};
        // A set bit blocks that ICMP type, so only the bit of the echo reply is clear. The result
        // can be ignored: without the filter, isOurReply still drops the other types.
        filter.data = ~(1U << ICMP_ECHOREPLY);
        (void)::setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        return true;
    }
    // NoPermission needs both attempts to be refused for lack of rights. Otherwise the other kind
    // of error is the one reported: if the datagram socket is not supported and the raw one gives
    // EPERM, the text is that of the datagram error.
    if (permissionError(datagramError) && permissionError(rawError)) {
        m_error = std::strerror(rawError);
        outcome = EchoOutcome::NoPermission;
    } else {
        m_error = std::strerror(permissionError(rawError) ? datagramError : rawError);
        outcome = EchoOutcome::Failed;
    }
    return false;
}

EchoOutcome IcmpEcho::send(const Ipv4Address& address) {
    m_replyBytes = 0;
    m_error.clear();
    EchoOutcome outcome = EchoOutcome::Failed;
    if (!openSocket(outcome)) {
        m_state = outcome;
        return outcome;
    }
    m_address = address;
    // Wraps from 65535 to 0, which does no harm as replies are compared for equality only.
    ++m_sequence;
    // A payload of its own for each request: a late reply to an earlier one is not taken.
    std::random_device rd;
    std::minstd_rand fill(rd());
    m_payload.resize(m_payloadBytes);
    for (unsigned char& b : m_payload) {
        b = static_cast<unsigned char>(fill());
    }
    std::vector<unsigned char> packet(kIcmpHeader + m_payloadBytes, 0);
    packet[0] = kEchoRequest;
    packet[4] = static_cast<unsigned char>(m_id >> 8);
    packet[5] = static_cast<unsigned char>(m_id);
    packet[6] = static_cast<unsigned char>(m_sequence >> 8);
    packet[7] = static_cast<unsigned char>(m_sequence);
    std::memcpy(packet.data() + kIcmpHeader, m_payload.data(), m_payloadBytes);
    // Bytes 2 and 3, the checksum field, are still zero here, as the sum requires; they are filled
    // in only afterwards.
    const std::uint16_t sum = checksum(packet.data(), packet.size());
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The address bytes are already in network order, so they are copied without a swap.
    std::memcpy(&to.sin_addr.s_addr, address.data(), 4);
    for (;;) {
        const ssize_t n = ::sendto(m_fd, packet.data(), packet.size(), 0,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        const int err = errno;
        m_error = std::strerror(err);
        m_state = err == ENETUNREACH || err == EHOSTUNREACH ? EchoOutcome::Unreachable
                                                            : EchoOutcome::Failed;
        return m_state;
    }
    m_deadline = std::chrono::steady_clock::now() + m_replyTimeout;
    m_state = EchoOutcome::Pending;
    return m_state;
}

bool IcmpEcho::isOurReply(const unsigned char* icmp, std::size_t size) const {
    // The size is compared first: a packet that passes has at least the 8 header bytes, so the
    // reads below stay inside it.
    if (size != kIcmpHeader + m_payloadBytes || icmp[0] != kEchoReply || icmp[1] != 0) {
        return false;
    }
    if (m_kind == EchoSocket::Raw && read16(icmp + 4) != m_id) {
        return false;
    }
    return read16(icmp + 6) == m_sequence &&
           std::memcmp(icmp + kIcmpHeader, m_payload.data(), m_payloadBytes) == 0;
}

// A wait of zero or less still polls once without blocking and so picks up a reply that is already
// there.
EchoOutcome IcmpEcho::wait(std::chrono::milliseconds wait) {
    using clock = std::chrono::steady_clock;
    if (m_state != EchoOutcome::Pending) {
        return m_state;
    }
    // The earlier limit wins: with a 400 ms time-out, a 10 ms wait begun at 395 ms ends after 5
    // ms.
    const auto until = std::min(m_deadline, clock::now() + wait);
    std::vector<unsigned char>& buffer = m_receive;
    buffer.resize(kReceiveBytes);
    for (;;) {
        const auto now = clock::now();
        // Read what is there even when the time is up: a reply that came in time counts.
        const int timeoutMs =
            until > now ? static_cast<int>(
                              std::chrono::ceil<std::chrono::milliseconds>(until - now).count())
                        : 0;
        // The time left is rounded up above: 0.3 ms cut down to 0 would make this loop spin
        // without sleeping until the limit.
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            m_error = std::strerror(errno);
            m_state = EchoOutcome::NoReply;
            return m_state;
        }
        if (ready > 0) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    // An ICMP error for the request (host unreachable and the like).
                    m_error = std::strerror(errno);
                    m_state = EchoOutcome::NoReply;
                    return m_state;
                }
            } else if (fromLen >= sizeof from &&
                       std::memcmp(&from.sin_addr.s_addr, m_address.data(), 4) == 0) {
                const unsigned char* icmp = buffer.data();
                std::size_t size = static_cast<std::size_t>(n);
                if (m_kind == EchoSocket::Raw) {
                    // A raw socket hands over the IP header too.
                    const std::size_t ipHeader =
                        size > 0 ? static_cast<std::size_t>(buffer[0] & 0x0F) * 4 : 0;
                    // The low four bits of the first byte give the header length in 32-bit words:
                    // 0x45 means 5 * 4 = 20 bytes, the smallest valid header. A length beyond the
                    // packet would make the subtraction below wrap.
                    if (ipHeader < 20 || ipHeader > size) {
                        continue;
                    }
                    icmp += ipHeader;
                    size -= ipHeader;
                }
                if (isOurReply(icmp, size)) {
                    m_replyBytes = size;
                    m_state = EchoOutcome::Reply;
                    return m_state;
                }
            }
            continue; // someone else's packet, or nothing after all: look again
        }
        // The deadline is tested before the caller's limit, since until may equal it and the
        // request has then ended rather than being still open.
        if (clock::now() >= m_deadline) {
            m_state = EchoOutcome::NoReply;
            return m_state;
        }
        if (clock::now() >= until) {
            // m_state stays Pending, so the next call goes on with the same request.
            return EchoOutcome::Pending;
        }
    }
}

EchoOutcome IcmpEcho::ping(const Ipv4Address& address) {
    EchoOutcome outcome = send(address);
    // wait cuts its limit to the deadline, so one round is normally enough. It can still return
    // Pending when the deadline passes between its last two clock reads; the next round then
    // settles the outcome.
    while (outcome == EchoOutcome::Pending) {
        outcome = wait(m_replyTimeout);
    }
    return outcome;
}

} // namespace platform
