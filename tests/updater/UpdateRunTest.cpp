#include "updater/UpdateRun.h"
#include "platform/OwnerLock.h"
#include "support/LoopbackSocket.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "tftp/TftpPacket.h"
#include "update/UpdateJob.h"
#include "update/UpdateJobReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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
        EXPECT_EQ(updater::planJob(job, updater::ListChoice::Both, plan),
                  util::Failure{fault->message()});
        EXPECT_TRUE(plan.empty());
    }
}

// A device that answers ERROR after the last block but holds an equal copy: the copy decides,
// and the device's words are said with the result, not only in the log.
TEST(UpdateRun, ErrorAfterTheLastBlockOfAnEqualCopyIsAWarning) {
    const auto data = pattern(3000, 4);
    ServerScript script;
    script.errorAfterLastBlock = "Flash CRC error, image rejected";
    for (const bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read-back asked" : "read-back not asked");
        testing_support::TempDir dir;
        ScriptedTftpServer server(script);
        const auto op = operation(dir, data, server.port(), server.port(), readBack);
        const Ran ran = runOne(op, quickSettings());
        EXPECT_TRUE(ran.outcome.ok) << ran.outcome.text;
        EXPECT_TRUE(ran.outcome.verified);
        EXPECT_EQ(ran.outcome.warning, "the device answered ERROR after the last block: Flash CRC "
                                       "error, image rejected");
        EXPECT_EQ(ran.outcome.text, "written, verified (warning: " + ran.outcome.warning + ")");
        EXPECT_EQ(updater::resultLine(op, ran.outcome),
                  "OK main 1 main/0x66000 " + op.file.string() +
                      " 3000 bytes: written, verified (warning: " + ran.outcome.warning + ")");
    }
    // A copy that was confirmed has nothing to warn of.
    testing_support::TempDir dir;
    ScriptedTftpServer plain(ServerScript{});
    const Ran clean =
        runOne(operation(dir, data, plain.port(), plain.port(), true), quickSettings());
    EXPECT_EQ(clean.outcome.text, "written, verified");
    EXPECT_TRUE(clean.outcome.warning.empty());
}

namespace {

// A job of every operation, its files of the given sizes (by list and number), all present.
update::UpdateJob sizedJob(const testing_support::TempDir& dir,
                           const std::map<std::string, std::size_t>& sizes,
                           update::UpdateOption option) {
    update::JobChoices choices;
    choices.option = option;
    choices.deviceAddress = "127.0.0.1";
    choices.masterDir = dir / "MASTER";
    choices.projectDir = dir / "PROJECTS" / "Demo";
    const update::UpdateJob job = update::buildUpdateJob(choices);
    for (const auto& [list, ops] :
         {std::pair{"main", &job.Operations}, std::pair{"esp32", &job.ESP32_Operations}}) {
        for (const update::JobOperation& op : *ops) {
            const std::string key = std::string(list) + "/" + op.Ope_Start_Address;
            const auto size = sizes.find(key);
            testing_support::writeFile(op.Ope_FileName,
                                       std::string(size == sizes.end() ? 100 : size->second, 'f'));
        }
    }
    return job;
}

} // namespace

// An empty file, or one that would run into the next start address of its processor, is never
// planned; a file that fills its room exactly, and the highest of a list, are.
TEST(UpdateRun, EmptyAndOversizedFilesAreNotPlanned) {
    using Option = update::UpdateOption;
    struct Case {
        const char* what;
        Option option;
        std::map<std::string, std::size_t> sizes;
        const char* fault; // nullptr: planned
    };
    const Case cases[] = {
        {"empty main firmware", Option::Firmware, {{"main/0x8000", 0}}, "main 1 (main/0x8000): "},
        {"empty ESP32 firmware",
         Option::FirmwareAndConfiguration,
         {{"esp32/0x110000", 0}},
         "esp32 1 (esp32/0x110000): "},
        // One file for both processors: the main processor's operation comes first.
        {"empty web files", Option::Firmware, {{"esp32/0x350000", 0}}, "main 2 (main/0xC0000): "},
        {"empty image", Option::Configuration, {{"main/0x66000", 0}}, "main 1 (main/0x66000): "},
        {"firmware into the configuration",
         Option::FirmwareAndConfiguration,
         {{"main/0x8000", 0x66000 - 0x8000 + 1}},
         "main 1 (main/0x8000): "},
        {"firmware filling its room",
         Option::FirmwareAndConfiguration,
         {{"main/0x8000", 0x66000 - 0x8000}},
         nullptr},
        {"firmware without the configuration, up to the web files",
         Option::Firmware,
         {{"main/0x8000", 0xC0000 - 0x8000}},
         nullptr},
        {"ESP32 firmware into its second image",
         Option::FirmwareAndConfiguration,
         {{"esp32/0x110000", 0x310000 - 0x110000 + 1}},
         "esp32 1 (esp32/0x110000): "},
        {"the highest address of a list has no bound",
         Option::Firmware,
         {{"esp32/0x350000", 0x400000}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const update::UpdateJob job = sizedJob(dir, c.sizes, c.option);
        std::vector<updater::PlannedOperation> plan;
        const auto fault = updater::planJob(job, updater::ListChoice::Both, plan);
        if (c.fault == nullptr) {
            EXPECT_FALSE(fault) << fault->reason;
            EXPECT_FALSE(plan.empty());
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->reason.rfind(c.fault, 0), 0u) << fault->reason;
        const std::size_t size = c.sizes.begin()->second;
        EXPECT_NE(fault->reason.find(size == 0
                                         ? "is empty (0 bytes)"
                                         : "has " + std::to_string(size) + " bytes, more than"),
                  std::string::npos)
            << fault->reason;
        EXPECT_TRUE(plan.empty());
    }
}

// A file that changed after the plan was made (emptied, or grown past its room) is not sent.
TEST(UpdateRun, AFileChangedSinceThePlanIsNotSent) {
    testing_support::TempDir dir;
    ServerScript script;
    ScriptedTftpServer server(script);
    for (const std::size_t size : {std::size_t{0}, std::size_t{101}}) {
        SCOPED_TRACE(size);
        auto op = operation(dir, pattern(50, 1), server.port(), server.port(), false);
        op.room = 100;
        testing_support::writeFile(op.file, std::string(size, 'x'));
        const Ran ran = runOne(op, quickSettings());
        EXPECT_FALSE(ran.outcome.ok);
        EXPECT_EQ(ran.outcome.text.rfind("not sent: ", 0), 0u) << ran.outcome.text;
        EXPECT_TRUE(server.dataPerBlock().empty());
    }
}

// While another program holds a device of the plan, nothing is sent to any device, and the
// refusal names the holder; the lock is the plan's only while it runs.
TEST(UpdateRun, ADeviceHeldByAnotherProgramGetsNothing) {
    testing_support::TempDir dir;
    ScriptedTftpServer first(ServerScript{});
    ScriptedTftpServer second(ServerScript{});
    std::vector<updater::PlannedOperation> plan = {
        operation(dir, pattern(600, 1), first.port(), first.port(), false),
        operation(dir, pattern(600, 2), second.port(), second.port(), false)};
    plan[1].number = 2;
    EXPECT_EQ(updater::planDevices(plan),
              (std::vector<updater::PlanDevice>{{"127.0.0.1", first.port()},
                                                {"127.0.0.1", second.port()}}));
    {
        // Another owner of the second device: this very process, through a lock of its own.
        const platform::LockAttempt held = platform::lockDevice("127.0.0.1", second.port());
        ASSERT_FALSE(held.refusal);
        std::string refusal;
        updater::RunEvents events;
        events.refused = [&](const std::string& text) { refusal = text; };
        events.finished = [](std::size_t, const updater::OperationOutcome&) {
            ADD_FAILURE() << "an operation was reported";
        };
        EXPECT_EQ(updater::runPlan(plan, quickSettings(), events, nullptr), updater::kExitInUse);
        EXPECT_NE(refusal.find("Another program is already working on this device"),
                  std::string::npos)
            << refusal;
        EXPECT_NE(refusal.find("127.0.0.1:" + std::to_string(second.port())), std::string::npos);
        EXPECT_NE(refusal.find("process " + std::to_string(::getpid())), std::string::npos)
            << refusal;
        EXPECT_TRUE(first.dataPerBlock().empty()); // not even the free device
        EXPECT_TRUE(second.dataPerBlock().empty());
        // And none of its locks is kept: the first device is free.
        EXPECT_FALSE(platform::lockDevice("127.0.0.1", first.port()).refusal);
    }
    updater::RunEvents events;
    EXPECT_EQ(updater::runPlan(plan, quickSettings(), events, nullptr), updater::kExitDone);
    EXPECT_FALSE(platform::lockDevice("127.0.0.1", second.port()).refusal); // released after
}
