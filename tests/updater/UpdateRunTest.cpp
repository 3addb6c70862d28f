#include "updater/UpdateRun.h"
#include "support/LoopbackSocket.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "tftp/TftpPacket.h"
#include "update/UpdateJob.h"
#include "update/UpdateJobReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

// Every value of an operation travels with its request, named after its element.
TEST(UpdateRun, RequestCarriesEveryJobValue) {
    update::JobChoices choices;
    choices.deviceAddress = "192.168.0.10";
    choices.masterDir = "/m";
    choices.projectDir = "/p";
    const update::UpdateJob job = update::buildUpdateJob(choices);
    const update::JobOperation& op = job.ESP32_Operations[0]; // with internal data
    const tftp::OptionList options = updater::jobOptions(job, op, job.ESP32_Address_Protection);
    const tftp::OptionList expected = {
        {"protection_enabled", ""},
        {"gotoboot_before", "0"},
        {"gotoapp_before", "0"},
        {"erase_memory", "0"},
        {"memory_type", "0"},
        {"bank_type", "1"},
        {"read_back", "1"},
        {"write_css", "0"},
        {"address_css", "0x78100"},
        {"command_css", "0x0B"},
        {"write_internal_data", "0"},
        {"wid_address", "0x78200"},
        {"wid_command", "0x0B"},
        {"wid_data", ""},
        {"gotoapp_after", "0"},
        {"protection", job.Protection},
        {"address_protection", "0x7800"},
    };
    EXPECT_EQ(options, expected);
    EXPECT_EQ(updater::remoteName("esp32", op.Ope_Start_Address), "esp32/0x110000");

    // The longest request fits the 512 bytes a server must accept (RFC 2347).
    tftp::OptionList all = {
        {"blksize", "1428"}, {"tsize", "67108864"}, {"windowsize", "16"}, {"timeout", "1"}};
    all.insert(all.end(), options.begin(), options.end());
    EXPECT_LE(tftp::makeRequest(tftp::Opcode::Wrq, "esp32/0x310000", all).size(), 512u);
}

namespace {

using testing_support::ScriptedTftpServer;
using testing_support::ServerScript;

tftp::Bytes pattern(std::size_t n, unsigned seed) {
    tftp::Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    }
    return out;
}

tftp::Settings quickSettings() {
    tftp::Settings s = updater::defaultTransferSettings();
    s.requestAttempts = 2;
    s.requestTimeoutMs = 100;
    return s;
}

// One operation writing `data` from a file in `dir` to 127.0.0.1.
updater::PlannedOperation operation(const testing_support::TempDir& dir, const tftp::Bytes& data,
                                    std::uint16_t port, std::uint16_t portSec, bool readBack) {
    updater::PlannedOperation op;
    op.list = "main";
    op.number = 1;
    op.file = dir / "image.bin";
    testing_support::writeFile(op.file, std::string(data.begin(), data.end()));
    op.startAddress = "0x66000";
    op.remoteName = "main/0x66000";
    op.host = "127.0.0.1";
    op.port = port;
    op.portSec = portSec;
    op.readBack = readBack;
    op.size = data.size();
    return op;
}

struct Ran {
    updater::OperationOutcome outcome;
    std::vector<std::string> log;
    bool logHas(const std::string& text) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

Ran runOne(const updater::PlannedOperation& op, const tftp::Settings& settings) {
    Ran ran;
    updater::RunEvents events;
    events.log = [&](const std::string& line) { ran.log.push_back(line); };
    updater::RunMemory memory;
    ran.outcome = updater::runOperation(op, 0, settings, events, nullptr, memory);
    return ran;
}

} // namespace

// A write whose end the device never confirms counts only when its copy, read back, equals
// the file, whatever the job says about reading back. A size is no proof.
TEST(UpdateRun, UnconfirmedEndIsDecidedByTheCopy) {
    const auto data = pattern(5000, 1);
    const auto previous = pattern(5000, 2); // the device's old image: the same size
    struct Case {
        const char* what;
        ServerScript script;
        bool ok;
        const char* text;
    };
    ServerScript throwsAway;
    throwsAway.noFinalAck = true;
    throwsAway.throwAway = true;
    ServerScript endsAtOnce; // no repeated final ACK, no tsize
    endsAtOnce.noFinalAck = true;
    endsAtOnce.oack = false;
    ServerScript listeningPort; // one port for everything: the repeat meets a fresh instance
    listeningPort.noFinalAck = true;
    listeningPort.fromListeningPort = true;
    ServerScript unreadable;
    unreadable.noFinalAck = true;
    unreadable.refuseReads = "Read access denied";
    const Case cases[] = {
        {"device dropped every block", throwsAway, false, "read-back differs"},
        {"ends without its final ACK", endsAtOnce, true, "written, verified"},
        {"answers from its listening port", listeningPort, true, "written, verified"},
        {"cannot be read back", unreadable, false, "not confirmed by the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        ScriptedTftpServer server(c.script);
        server.setFile("main/0x66000", previous);
        const auto op = operation(dir, data, server.port(), server.port(), false);
        const Ran ran = runOne(op, quickSettings());
        EXPECT_EQ(ran.outcome.ok, c.ok) << ran.outcome.text;
        EXPECT_NE(ran.outcome.text.find(c.text), std::string::npos) << ran.outcome.text;
        EXPECT_TRUE(ran.logHas("did not confirm the end")) << c.what;
    }
}

// The device's texts reach the result and the log escaped and shortened: a line break in an
// ERROR cannot forge a success line, an escape sequence cannot reach the terminal.
TEST(UpdateRun, DeviceTextsArePrintable) {
    ServerScript script;
    script.refuseWrites = "Disk full\nOK main 1 main/0x66000 image.bin 10 bytes: written, "
                          "verified\x1b[2J" +
                          std::string(500, 'x');
    ScriptedTftpServer server(script);
    testing_support::TempDir dir;
    const auto op = operation(dir, pattern(10, 1), server.port(), server.port(), false);
    const Ran ran = runOne(op, quickSettings());
    EXPECT_FALSE(ran.outcome.ok);
    const std::string line = updater::resultLine(op, ran.outcome);
    EXPECT_EQ(line.rfind("FAILED ", 0), 0u) << line;
    for (const std::string& text : {ran.outcome.text, line, ran.log.back()}) {
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
        EXPECT_NE(text.find("Disk full\\nOK main 1"), std::string::npos) << text;
        EXPECT_LT(text.size(), 400u) << text;
    }
}

// When the first port does not answer and the second does, the next operations of the run go
// to the second first instead of waiting for the first again.
TEST(UpdateRun, LaterOperationsGoToThePortThatAnswered) {
    std::uint16_t silentPort = 0;
    const int silent = testing_support::bindLoopback(SOCK_DGRAM, silentPort);
    ScriptedTftpServer server(ServerScript{});
    testing_support::TempDir dir;
    std::vector<updater::PlannedOperation> plan;
    for (int i = 0; i < 3; ++i) {
        plan.push_back(operation(dir, pattern(3000, static_cast<unsigned>(i)), silentPort,
                                 server.port(), false));
        plan.back().number = i + 1;
    }
    const tftp::Settings settings = quickSettings();
    updater::RunEvents events;
    std::string log;
    events.log = [&](const std::string& line) { log += line + "\n"; };
    EXPECT_EQ(updater::runPlan(plan, settings, events, nullptr), updater::kExitDone) << log;
    EXPECT_EQ(server.requests(), 3);
    int atSilent = 0;
    unsigned char buf[1024];
    while (::recv(silent, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        ++atSilent;
    }
    ::close(silent);
    EXPECT_EQ(atSilent, settings.requestAttempts) << "only the first operation asked there";
}

// The log states each operation's bound: the size at 8 KiB/s, never under 60 s.
TEST(UpdateRun, BoundFollowsTheSizeWithAFloor) {
    const tftp::Settings s = updater::defaultTransferSettings();
    const struct {
        std::uint64_t bytes;
        long long ms;
    } cases[] = {{0, 60000}, {8192 * 60, 60000}, {8192 * 61, 61000}, {4u << 20, 512000}};
    for (const auto& c : cases) {
        EXPECT_EQ(tftp::transferBoundMs(s, c.bytes), c.ms) << c.bytes;
    }
    ScriptedTftpServer server(ServerScript{});
    testing_support::TempDir dir;
    const Ran ran = runOne(operation(dir, pattern(100, 1), server.port(), server.port(), false),
                           updater::defaultTransferSettings());
    EXPECT_TRUE(ran.outcome.ok) << ran.outcome.text;
    EXPECT_TRUE(ran.logHas("bound 60 s"));
}

// The planner leaves the job's checks to the job reader: a job changed in memory gets the
// reader's own words for its fault.
TEST(UpdateRun, PlannerFaultsAreTheJobReadersFaults) {
    update::JobChoices choices;
    choices.deviceAddress = "192.168.0.10";
    choices.masterDir = "/m";
    choices.projectDir = "/p";
    const update::UpdateJob good = update::buildUpdateJob(choices);
    const std::vector<std::function<void(update::UpdateJob&)>> changes = {
        [](update::UpdateJob& j) { j.IP_Address_Dev = "192.168.0"; },
        [](update::UpdateJob& j) { j.Operations[0].Ope_Port = "0"; },
        [](update::UpdateJob& j) { j.ESP32_Operations[1].Ope_Start_Address = "66000"; },
        [](update::UpdateJob& j) { j.Operations[2].Ope_IP_Address = "10.0.0.256"; },
        [](update::UpdateJob& j) { j.ESP32_Operations.clear(); },
        [](update::UpdateJob& j) { j.Protection = "12"; },
    };
    for (const auto& change : changes) {
        update::UpdateJob job = good;
        change(job);
        update::UpdateJob read;
        const auto fault =
            update::parseUpdateJob(update::updateJobDocument(job), read, update::FileCheck::Skip);
        ASSERT_TRUE(fault);
        std::vector<updater::PlannedOperation> plan;
        EXPECT_EQ(updater::planJob(job, updater::ListChoice::Both, plan), fault->message());
        EXPECT_TRUE(plan.empty());
    }
}
