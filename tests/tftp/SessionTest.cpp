#include "tftp/Session.h"
#include "support/LoopbackSocket.h"
#include "tftp/TftpPacket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>
#include <unistd.h>

// What has already arrived when the deadline passes is still read: a time-out means that
// nothing came, not that the wait ran out first.
TEST(TftpSession, PacketWaitingAtTheDeadlineIsRead) {
    std::uint16_t serverPort = 0;
    const int server = testing_support::bindLoopback(SOCK_DGRAM, serverPort);
    tftp::Session session(nullptr);
    const auto failure = session.open("127.0.0.1", serverPort);
    ASSERT_FALSE(failure) << failure->reason;
    const tftp::Bytes ack0 = tftp::makeAck(0);
    ASSERT_TRUE(session.send(ack0));

    // The server answers from its own port; the answer is waiting on the session's socket.
    unsigned char buf[64];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    pollfd p{server, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    ASSERT_EQ(::recvfrom(server, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len), 4);
    const tftp::Bytes ack1 = tftp::makeAck(1);
    ASSERT_EQ(
        ::sendto(server, ack1.data(), ack1.size(), 0, reinterpret_cast<sockaddr*>(&from), len), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // loopback delivers at once

    std::span<const unsigned char> packet;
    std::uint16_t fromPort = 0;
    EXPECT_EQ(session.receive(tftp::Clock::now() - std::chrono::milliseconds(5), packet, fromPort),
              tftp::Wait::Packet);
    EXPECT_EQ(fromPort, serverPort);
    EXPECT_EQ(tftp::Bytes(packet.begin(), packet.end()), ack1);
    // Nothing more: now the deadline that has passed is a time-out.
    EXPECT_EQ(session.receive(tftp::Clock::now(), packet, fromPort), tftp::Wait::Timeout);
    ::close(server);
}
