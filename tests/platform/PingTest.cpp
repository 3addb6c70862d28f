/*
 * Checks the ICMP echo client against the real kernel: replies, time-outs, missing rights, missing
 * routes and forged answers. Tests that change the network settings or the user run their body in
 * a forked child through inChild, so the test process keeps its own. The child hands back an exit
 * code and a message, and EXPECT_CHILD_PASSES turns these into a pass, a skip or a failure. What
 * the machine does not allow leads to a skip, not a failure.
 */
#include "platform/Ping.h"

#include "support/NetworkNamespace.h"

#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/wait.h>
#include <vector>

using platform::EchoOutcome;
using platform::EchoSocket;
using platform::IcmpEcho;
using platform::Ipv4Address;
using testing_support::prepareNetworkNamespace;
using testing_support::setNetworkSysctl;

namespace {

constexpr Ipv4Address kLoopback{127, 0, 0, 1};
// Any exit code other than 0 and 1 would do; it has to fit the 8 bits an exit status carries.
constexpr int kSkip = 77;

// Runs `body` in a child process (so that its network namespace and user are its own); the
// body returns 0 (passed), 1 (failed) or kSkip, with a message for the last two.
struct ChildResult {
    // Starts as failed, so a result that is never filled in cannot pass.
    int code = 1;
    std::string message;
};

// The message travels through a pipe and the code as the exit status. The child ends with _exit,
// so it does not run the exit handlers or flush the stream buffers it inherited from the test
// program.
ChildResult inChild(const std::function<int(std::string&)>& body) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) {
        return {1, "no pipe"};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        std::string message;
        const int code = body(message);
        (void)!::write(pipeFd[1], message.data(), message.size());
        ::_exit(code);
    }
    ::close(pipeFd[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n = 0;
    // Reads until the child's end of the pipe is closed. This works because the parent has closed
    // its own write end; otherwise read would wait for ever. Reading before waitpid also keeps a
    // long message from blocking the child on a full pipe.
    while ((n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0) {
        result.message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and counts as failed.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    return result;
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body. Inside a loop a skip also ends the passes still to come.
#define EXPECT_CHILD_PASSES(result)                                                                \
    do {                                                                                           \
        const ChildResult r_ = (result);                                                           \
        if (r_.code == kSkip) {                                                                    \
            GTEST_SKIP() << r_.message;                                                            \
        }                                                                                          \
        EXPECT_EQ(r_.code, 0) << r_.message;                                                       \
    } while (false)

// Leaves root for the user nobody, so that no raw socket may be opened.
bool becomeNobody(std::string& why) {
    // The group goes first: once the user is no longer root, the process may not change its group
    // any more.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
        why = std::string("cannot change to the user nobody: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Without a default label the compiler can warn when a new outcome is missing here. The "?" is
// reached just for a value that is none of the enumerators.
std::string outcomeText(EchoOutcome o) {
    switch (o) {
    case EchoOutcome::Reply:
        return "Reply";
    case EchoOutcome::Pending:
        return "Pending";
    case EchoOutcome::NoReply:
        return "NoReply";
    case EchoOutcome::NoPermission:
        return "NoPermission";
    case EchoOutcome::Unreachable:
        return "Unreachable";
    case EchoOutcome::Failed:
        return "Failed";
    }
    return "?";
}

TEST(PingTest, LoopbackAnswersWithTheWholePacket) {
    IcmpEcho echo;
    const EchoOutcome outcome = echo.ping(kLoopback);
    if (outcome == EchoOutcome::NoPermission) {
        GTEST_SKIP() << "this user may open no ICMP socket (not root, and its group is outside "
                        "net.ipv4.ping_group_range)";
    }
    ASSERT_EQ(outcome, EchoOutcome::Reply) << echo.error();
    // The 8-byte ICMP header plus 1024 bytes of payload; the IP header is not counted.
    EXPECT_EQ(echo.replyBytes(), 8u + 1024u);
    // The socket stays open for the next request, which gets its own reply.
    EXPECT_EQ(echo.ping(kLoopback), EchoOutcome::Reply) << echo.error();
}

TEST(PingTest, AddressThatIgnoresEchoGivesNoReplyAfterTheTimeOut) {
    EXPECT_CHILD_PASSES(inChild([](std::string& why) {
        // True is passed in the tests where the kernel must not answer echo requests itself; the
        // others pass false.
        if (!prepareNetworkNamespace(true, why)) {
            return kSkip;
        }
        IcmpEcho echo;
        const auto start = std::chrono::steady_clock::now();
        const EchoOutcome outcome = echo.ping(kLoopback);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (outcome != EchoOutcome::NoReply) {
            why = "outcome " + outcomeText(outcome) + " " + echo.error();
            return 1;
        }
        // A lower bound alone, since a busy machine can make the wait longer but not shorter.
        if (waited < std::chrono::milliseconds(400)) {
            why = "gave up before the reply time-out";
            return 1;
        }
        // A wait after the request ended tells how it ended, at once.
        return echo.wait(std::chrono::milliseconds(1000)) == EchoOutcome::NoReply ? 0 : 1;
    }));
}

TEST(PingTest, NormalUserUsesTheDatagramSocketWhenItsGroupMayPing) {
    EXPECT_CHILD_PASSES(inChild([](std::string& why) {
        // The order matters: the namespace and the setting need rights that are gone after
        // becomeNobody. The chain stops at the first step that fails, whose message then explains
        // the skip.
        if (!prepareNetworkNamespace(false, why) ||
            !setNetworkSysctl("net/ipv4/ping_group_range", "0 2147483647", why) ||
            !becomeNobody(why)) {
            return kSkip;
        }
        IcmpEcho echo;
        const EchoOutcome outcome = echo.ping(kLoopback);
        // As nobody the process may open no raw socket, so a reply has to come through the
        // datagram socket that the group range permits.
        if (outcome != EchoOutcome::Reply || echo.socketKind() != EchoSocket::Datagram) {
            why = "outcome " + outcomeText(outcome) + " " + echo.error();
            return 1;
        }
        return 0;
    }));
}

TEST(PingTest, NeitherSocketAllowedIsReportedAsNoPermission) {
    EXPECT_CHILD_PASSES(inChild([](std::string& why) {
        // The range "1 0" has its lower end above its upper end and so contains no group. With
        // root given up as well, both kinds of socket are closed to the process.
        if (!prepareNetworkNamespace(false, why) ||
            !setNetworkSysctl("net/ipv4/ping_group_range", "1 0", why) || !becomeNobody(why)) {
            return kSkip;
        }
        IcmpEcho echo;
        const EchoOutcome outcome = echo.send(kLoopback);
        // No socket may be left open after this outcome, hence the kind None.
        if (outcome != EchoOutcome::NoPermission || echo.socketKind() != EchoSocket::None) {
            why = "outcome " + outcomeText(outcome) + " " + echo.error();
            return 1;
        }
        return 0;
    }));
}

TEST(PingTest, UnusableAddressFailsTheSend) {
    IcmpEcho echo;
    // The limited broadcast address needs a permission no ping asks for.
    const EchoOutcome outcome = echo.send({255, 255, 255, 255});
    // Without a socket the address is never tried, so the outcome would say nothing about it.
    if (outcome == EchoOutcome::NoPermission) {
        GTEST_SKIP() << "this user may open no ICMP socket";
    }
    EXPECT_EQ(outcome, EchoOutcome::Failed);
    EXPECT_FALSE(echo.error().empty());
}

// No route (ENETUNREACH: nothing but loopback; EHOSTUNREACH: a reject route) is an outcome of
// its own, on either kind of socket.
TEST(PingTest, AddressWithoutARouteIsUnreachable) {
    // In the raw pass the child stays root and leaves the group range alone; in the datagram pass
    // it opens the range and becomes nobody.
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram socket" : "raw socket");
        EXPECT_CHILD_PASSES(inChild([datagram](std::string& why) {
            if (!prepareNetworkNamespace(false, why) ||
                !testing_support::addRejectRoute("10.9.0.0", 16, why) ||
                (datagram && (!setNetworkSysctl("net/ipv4/ping_group_range", "0 2147483647", why) ||
                              !becomeNobody(why)))) {
                return kSkip;
            }
            for (const Ipv4Address& address :
                 {Ipv4Address{10, 1, 2, 3}, Ipv4Address{10, 9, 0, 7}}) {
                IcmpEcho echo;
                const EchoOutcome outcome = echo.send(address);
                if (outcome != EchoOutcome::Unreachable || echo.error().empty()) {
                    why = "10." + std::to_string(address[1]) + ": outcome " + outcomeText(outcome) +
                          " " + echo.error();
                    return 1;
                }
            }
            return 0;
        }));
    }
}

// Replies made by hand from a raw socket: the request is captured, then answered wrongly in
// several ways and finally rightly. Only the right answer may end the wait.
int answerOnlyTheRightReply(bool datagram, std::string& why) {
    // The kernel must keep silent, or its own correct reply would end the wait before the forged
    // ones are sent. The group range picks the socket: "1 0" leaves the raw one, while the open
    // range leads to the datagram one even though the child is still root.
    if (!prepareNetworkNamespace(true, why) ||
        !setNetworkSysctl("net/ipv4/ping_group_range", datagram ? "0 2147483647" : "1 0", why)) {
        return kSkip;
    }
    // Binding sets the source address of what is sent, which lets two sockets on one machine act
    // as two different senders. Both addresses lie in the loopback network.
    auto rawSocket = [](const char* source) {
        const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        return fd;
    };
    const int forger = rawSocket("127.0.0.1");
    const int stranger = rawSocket("127.0.0.2");
    if (forger < 0 || stranger < 0) {
        why = "no raw socket for the forged replies";
        return kSkip;
    }
    // Long enough for the request to stay open through four wrong replies, each waited on for 100
    // ms.
    IcmpEcho echo(std::chrono::milliseconds(5000));
    if (echo.send(kLoopback) != EchoOutcome::Pending) {
        why = "request not sent: " + echo.error();
        return 1;
    }
    const EchoSocket expected = datagram ? EchoSocket::Datagram : EchoSocket::Raw;
    if (echo.socketKind() != expected) {
        why = "wrong socket kind";
        return 1;
    }
    // The request as it went out (with the identifier the kernel gave a datagram socket).
    std::vector<unsigned char> request;
    // A raw socket sees other ICMP packets too, so up to ten are looked at, with at most a second
    // of waiting for each.
    for (int tries = 0; tries < 10 && request.empty(); ++tries) {
        pollfd pfd{forger, POLLIN, 0};
        if (::poll(&pfd, 1, 1000) <= 0) {
            break;
        }
        unsigned char buffer[4096];
        const ssize_t n = ::recv(forger, buffer, sizeof buffer, 0);
        // A raw socket delivers the IP header as well. The low four bits of its first byte give
        // its length in 32-bit words: 0x45 means 5 * 4 = 20 bytes.
        const std::size_t ip = n > 0 ? static_cast<std::size_t>(buffer[0] & 0x0F) * 4 : 0;
        // The packet must reach beyond the ICMP header and be of type 8, an echo request.
        if (n > 0 && static_cast<std::size_t>(n) > ip + 8 && buffer[ip] == 8) {
            request.assign(buffer + ip, buffer + n);
        }
    }
    if (request.size() != 8 + 1024) {
        why = "the request was not captured whole";
        return 1;
    }
    // Takes the packet by value, so the caller's bytes stay as they were. The checksum is computed
    // anew after each change; otherwise the kernel or the receiver could drop a forged reply for
    // its checksum and the intended difference would go untested.
    auto sendReply = [](int fd, std::vector<unsigned char> icmp) {
        icmp[2] = icmp[3] = 0;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i + 1 < icmp.size(); i += 2) {
            sum += static_cast<std::uint32_t>(icmp[i] << 8 | icmp[i + 1]);
        }
        // An odd last byte counts as the high half of a word. The shortened reply of 8 + 1023 =
        // 1031 bytes takes this branch.
        if (icmp.size() % 2 != 0) {
            sum += static_cast<std::uint32_t>(icmp.back() << 8);
        }
        // Adds the carries back into the low 16 bits until none are left: 0x1FFFE becomes 0xFFFE +
        // 1 = 0xFFFF.
        while (sum >> 16 != 0) {
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        icmp[2] = static_cast<unsigned char>(~sum >> 8);
        icmp[3] = static_cast<unsigned char>(~sum);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, icmp.data(), icmp.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    std::vector<unsigned char> reply = request;
    // Type 0 is an echo reply. Identifier, sequence number and payload stay as in the request,
    // which is what makes this the right answer.
    reply[0] = 0;
    struct Wrong {
        const char* what;
        int fd;
        std::function<void(std::vector<unsigned char>&)> change;
    };
    // Each entry departs from the right reply in one point, so a wrong acceptance names the check
    // that failed. Byte 7 is the low byte of the sequence number, and 8 + 500 lies inside the
    // payload. The last entry changes no byte but leaves from 127.0.0.2.
    const Wrong wrongs[] = {
        {"another sequence number", forger, [](auto& r) { r[7] ^= 1; }},
        {"another payload", forger, [](auto& r) { r[8 + 500] ^= 0xFF; }},
        {"a shorter payload", forger, [](auto& r) { r.resize(r.size() - 1); }},
        {"another sender", stranger, [](auto&) {}},
    };
    for (const Wrong& w : wrongs) {
        std::vector<unsigned char> bad = reply;
        w.change(bad);
        sendReply(w.fd, bad);
        const EchoOutcome o = echo.wait(std::chrono::milliseconds(100));
        // Pending is the one good outcome here: the reply was passed over and the request is still
        // open.
        if (o != EchoOutcome::Pending) {
            why = std::string("a reply with ") + w.what + " gave " + outcomeText(o);
            return 1;
        }
    }
    // The same request, still waiting after the wrong replies, must now be completed by the right
    // one.
    sendReply(forger, reply);
    const EchoOutcome o = echo.wait(std::chrono::milliseconds(2000));
    if (o != EchoOutcome::Reply || echo.replyBytes() != 8 + 1024) {
        why = "the right reply gave " + outcomeText(o);
        return 1;
    }
    return 0;
}

TEST(PingTest, OnlyTheReplyToThisRequestCountsOnTheRawSocket) {
    EXPECT_CHILD_PASSES(
        inChild([](std::string& why) { return answerOnlyTheRightReply(false, why); }));
}

TEST(PingTest, OnlyTheReplyToThisRequestCountsOnTheDatagramSocket) {
    EXPECT_CHILD_PASSES(
        inChild([](std::string& why) { return answerOnlyTheRightReply(true, why); }));
}

} // namespace
