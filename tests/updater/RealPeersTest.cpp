// The updater's operations against real TFTP servers from Debian's packages, started on
// loopback, directly and through the fault proxy.
#include "support/AtftpdServer.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"
#include "updater/UpdateRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace testing_support;

namespace {

// Repeatable pseudo-random bytes: the same n and seed give the same text, so a failure can be
// reproduced. The state wraps modulo 2^32, and its top byte is used because the low bits of such a
// generator repeat after short periods. With seed 0, x starts at 1, becomes 1015568748, and the
// first byte is 60. Zero bytes can occur, so the length must come from size(), not from a
// terminator.
std::string patternText(std::size_t n, unsigned seed) {
    std::string out(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// What landed in the served folder; the server may close the file just after its last ACK.
std::string landed(const std::filesystem::path& file, const std::string& expected) {
    std::string got;
    // Polls for about 3 seconds at most and stops at the first match. On a mismatch the last
    // content read is returned, so the caller still has to compare.
    for (int i = 0; i < 300; ++i) {
        got = readFile(file);
        if (got == expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

enum class Peer { Atftpd, Hpa, HpaLockStep };

struct PeerCase {
    const char* name;
    Peer peer;
    std::size_t size; // lock-step pays the server's own second per lost packet on reads
};

// The root folder must outlive the returned server process. HpaLockStep refuses the block size
// option, which leaves TFTP's standard 512-byte blocks: 40000 bytes travel as 78 full blocks and
// one of 64 bytes.
std::unique_ptr<TftpServerProcess> startPeer(Peer peer, const std::filesystem::path& root) {
    switch (peer) {
    case Peer::Atftpd:
        return std::make_unique<AtftpdServer>(root);
    case Peer::Hpa:
        return std::make_unique<TftpdHpaServer>(root, std::vector<std::string>{"--create"});
    case Peer::HpaLockStep:
        return std::make_unique<TftpdHpaServer>(
            root, std::vector<std::string>{"--create", "--refuse", "blksize", "--refuse", "tsize",
                                           "--refuse", "timeout"});
    }
    return nullptr;
}

// Both tftpd-hpa variants need the same program, so one check serves them.
bool havePeer(Peer peer) {
    return peer == Peer::Atftpd ? haveAtftpd() : haveTftpdHpa();
}

} // namespace

// Two operations (one read back, one not) against every peer, clean and through each kind of
// fault: every copy byte-identical, exit 0.
TEST(RealPeers, EveryPeerEveryLinkLandsEveryByte) {
    const PeerCase peers[] = {
        {"atftpd", Peer::Atftpd, 300000},
        {"tftpd-hpa", Peer::Hpa, 120000},
        {"tftpd-hpa, every option refused", Peer::HpaLockStep, 40000},
    };
    struct LinkCase {
        const char* name;
        LinkFaults faults;
        bool dropFinalAcks;
    };
    // The first two fault figures are fractions for loss and duplication: 0.05 means 5 %.
    const LinkCase links[] = {
        {"clean", {}, false},
        {"1 % loss", {0.01, 0, 0, 0}, false},
        {"5 % loss", {0.05, 0, 0, 0}, false},
        {"5 % duplication", {0, 0.05, 0, 0}, false},
        {"final ACK of each upload dropped", {}, true},
    };
    for (const PeerCase& p : peers) {
        if (!havePeer(p.peer)) {
            // A missing server fails the test instead of skipping it, yet the remaining peers are
            // still tried.
            ADD_FAILURE() << p.name << " is missing (scripts/install-deps.sh)";
            continue;
        }
        // Restarts for each peer, so all of them meet the same series of proxy seeds, 1 to 5.
        std::uint32_t seed = 1;
        for (const LinkCase& l : links) {
            SCOPED_TRACE(std::string(p.name) + ", " + l.name);
            // A fresh folder for each link keeps a file landed in an earlier round from passing
            // for this one's. The proxy, the server and the folder are destroyed in that order,
            // the reverse of their declaration.
            TempDir dir;
            const auto server = startPeer(p.peer, dir / "root");
            ASSERT_TRUE(server->running());
            UdpFaultProxy proxy(server->port(), l.faults, l.faults, seed++);
            if (l.dropFinalAcks) {
                proxy.dropFinalAcks();
            }
            std::vector<updater::PlannedOperation> plan;
            std::vector<std::string> contents;
            for (int i = 0; i < 2; ++i) {
                // The seed was already advanced for the proxy, so the first link uses 2 here. Both
                // files share it: the second starts with the same bytes as the first and is 777
                // bytes longer, so a mix-up shows in the length.
                contents.push_back(patternText(p.size + static_cast<std::size_t>(i) * 777, seed));
                updater::PlannedOperation op;
                op.list = "main";
                op.number = i + 1;
                op.file = dir / ("file" + std::to_string(i));
                writeFile(op.file, contents.back());
                op.startAddress = i == 0 ? "0x66000" : "0x8000";
                // The two start addresses give the uploads different remote names, so that each
                // can be checked on its own afterwards.
                op.remoteName = updater::remoteName("main", op.startAddress);
                op.host = "127.0.0.1";
                // Both ports lead to the proxy, so neither gives the updater a way around the
                // faults.
                op.port = proxy.port();
                op.portSec = proxy.port();
                op.readBack = i == 0;
                op.size = contents.back().size();
                plan.push_back(op);
            }
            std::string log;
            updater::RunEvents events;
            events.log = [&](const std::string& line) { log += line + "\n"; };
            const int status =
                updater::runPlan(plan, updater::defaultTransferSettings(), events, nullptr);
            EXPECT_EQ(status, updater::kExitDone) << log;
            for (std::size_t i = 0; i < plan.size(); ++i) {
                // Compared inside EXPECT_TRUE so that a failure prints the remote name and not
                // hundreds of thousands of binary bytes.
                EXPECT_TRUE(landed(dir / "root" / plan[i].remoteName, contents[i]) == contents[i])
                    << plan[i].remoteName;
            }
            // Proves that the fault really happened: without these checks the case would also pass
            // if no ACK had been dropped. The run must note the missing confirmation in its log
            // and still end with kExitDone.
            if (l.dropFinalAcks) {
                EXPECT_GT(proxy.finalAcksDropped(), 0);
                EXPECT_NE(log.find("did not confirm the end"), std::string::npos) << log;
            }
        }
    }
}

// A server that may not create files refuses the write with its own text, which is what the
// operation reports.
TEST(RealPeers, ReadOnlyServerRefusalCarriesItsText) {
    if (!haveTftpdHpa()) {
        GTEST_SKIP() << "tftpd-hpa is not unpacked (scripts/install-deps.sh)";
    }
    TempDir dir;
    TftpdHpaServer server(dir / "root"); // without --create
    ASSERT_TRUE(server.running());
    updater::PlannedOperation op;
    op.list = "main";
    op.number = 1;
    op.file = dir / "image.bin";
    writeFile(op.file, patternText(5000, 3));
    op.startAddress = "0x66000";
    op.remoteName = "main/0x66000";
    op.host = "127.0.0.1";
    // Straight to the server, with no proxy between, so the refusal arrives without added faults.
    op.port = server.port();
    op.portSec = server.port();
    op.size = 5000;
    updater::RunMemory memory;
    const auto outcome =
        updater::runOperation(op, 0, updater::defaultTransferSettings(), {}, nullptr, memory);
    EXPECT_FALSE(outcome.ok);
    // rfind with position 0 matches only at the start, so this tests the prefix. The next check
    // wants more text after it, which is where the server's own words go.
    EXPECT_EQ(outcome.text.rfind("refused by the device: ", 0), 0u) << outcome.text;
    EXPECT_GT(outcome.text.size(), std::string("refused by the device: ").size());
    EXPECT_FALSE(std::filesystem::exists(dir / "root/main/0x66000"));
}
