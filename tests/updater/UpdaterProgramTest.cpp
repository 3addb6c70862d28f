// The updater program run headless against atftpd as the stand-in device.
#include "support/AtftpdServer.h"
#include "support/LoopbackSocket.h"
#include "support/RunProgram.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"
#include "update/UpdateJob.h"
#include "updater/UpdateRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace testing_support;
using ::testing::HasSubstr;

namespace {

// A whole job ("Firmware + Configuration", both lists) with its files in a temporary folder
// and atftpd serving another one.
class UpdaterProgram : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps gtest from running the test body, so every test of this
    // fixture is skipped without atftpd, even the one that talks only to ScriptedTftpServer.
    void SetUp() override {
        if (!haveAtftpd()) {
            GTEST_SKIP() << "atftpd is not installed (scripts/install-deps.sh)";
        }
    }

    // Writes the job's files (sizes vary so that block boundaries differ) and the job.
    update::UpdateJob makeJob(bool readBack, std::uint16_t port, std::uint16_t portSec) {
        // The job is handed back in memory only. Tests alter it first where they need a fault and
        // then pass it to writeJob, which puts it on disk.
        update::JobChoices choices;
        choices.option = update::UpdateOption::FirmwareAndConfiguration;
        choices.readBack = readBack;
        choices.deviceAddress = "127.0.0.1";
        choices.masterDir = m_dir / "MASTER";
        choices.projectDir = m_dir / "PROJECTS" / "Demo";
        update::UpdateJob job = update::buildUpdateJob(choices);
        std::uint32_t seed = 1;
        for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
            for (update::JobOperation& op : *list) {
                op.Ope_Port = std::to_string(port);
                op.Ope_Port_Sec = std::to_string(portSec);
                // A file that is already there keeps its content, so a second makeJob in the same
                // test sends the same bytes again. The seed moves on either way, so an operation's
                // size depends only on its place: the first gets 20000 + 7919 = 27919 bytes, the
                // seventh 75433.
                if (!std::filesystem::exists(op.Ope_FileName)) {
                    writeFile(op.Ope_FileName, randomData(20000 + seed * 7919, seed));
                }
                ++seed;
            }
        }
        return job;
    }

    std::filesystem::path writeJob(const update::UpdateJob& job) {
        // The name is fixed, so each call replaces the job of the call before; run it before
        // writing the next. An empty result from writeUpdateJob means it succeeded.
        const auto file = m_dir / "Ethernet_Update.xml";
        EXPECT_FALSE(update::writeUpdateJob(file, job).has_value());
        return file;
    }

    // The extra arguments follow --job, so a test can narrow the run, for example with --list
    // esp32.
    ProgramRun run(const std::filesystem::path& jobFile, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless", "--job", jobFile.string()};
        args.insert(args.end(), more.begin(), more.end());
        return runProgram(TESSARON_UPDATER_PATH, args);
    }

    // Every file of the chosen lists landed byte for byte under its remote name.
    void expectLanded(const update::UpdateJob& job, const std::filesystem::path& root,
                      bool main = true, bool esp32 = true) {
        // The remote name is the list's name and the start address, so the third main operation is
        // looked for at root/main/0x66000.
        auto check = [&](const char* list, const std::vector<update::JobOperation>& ops) {
            for (const auto& op : ops) {
                const auto remote = root / list / op.Ope_Start_Address;
                std::string got;
                // The server acknowledges the last block before it closes the file.
                for (int i = 0; i < 300; ++i) {
                    // Up to 300 looks, 10 ms apart, give each file about 3 s to become complete. A
                    // file that is missing or still short just counts as not equal yet.
                    got = readFile(remote);
                    if (got == readFile(op.Ope_FileName)) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Comparing inside EXPECT_TRUE makes a mismatch print the path, where EXPECT_EQ
                // would dump two binary files.
                EXPECT_TRUE(got == readFile(op.Ope_FileName)) << remote;
            }
        };
        if (main) {
            check("main", job.Operations);
        }
        if (esp32) {
            check("esp32", job.ESP32_Operations);
        }
    }

    // Counts lines that begin with the text; the same words in the middle of a line do not count.
    // In "OK a\nFAILED b\n" the start "OK " matches at 0, fails at 5, and the next position, 14,
    // is the end, so the result is 1.
    static int countLines(const std::string& text, const std::string& start) {
        int n = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            if (text.compare(at, start.size(), start) == 0) {
                ++n;
            }
            // A last line without a line break ends the loop here; adding 1 to npos would wrap to
            // 0 and start over.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return n;
    }

    // gtest builds a new fixture object for each test, so jobs, images and the server's folder are
    // not shared between tests.
    TempDir m_dir;
};

} // namespace

// Runs the same job twice against one server, first with read-back and then without. The files
// from the first pass are still there, so both passes send the same images.
TEST_F(UpdaterProgram, WholeJobLandsWithAndWithoutReadBack) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    for (bool readBack : {true, false}) {
        const update::UpdateJob job = makeJob(readBack, server.port(), server.port());
        const ProgramRun r = run(writeJob(job));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Three operations in the main list and four in the ESP32 list make seven result lines.
        EXPECT_EQ(countLines(r.out, "OK "), 7) << r.out;
        // The space after the address closes the remote name, so a longer address with the same
        // beginning would not match.
        EXPECT_EQ(countLines(r.out, "OK main 3 main/0x66000 "), 1) << r.out;
        EXPECT_EQ(countLines(r.out, "OK esp32 3 esp32/0x09000 "), 1) << r.out;
        EXPECT_THAT(r.out, readBack ? HasSubstr("written, verified") : HasSubstr("written"));
        expectLanded(job, m_dir / "device");
    }
}

// The server without windowsize, then without any option: plain 512-byte lock-step.
TEST_F(UpdaterProgram, ServerRefusingOptionsStillGetsEveryByte) {
    const std::vector<std::vector<std::string>> variants = {
        {"--no-windowsize"}, {"--no-windowsize", "--no-blksize", "--no-tsize"}};
    for (const auto& args : variants) {
        // Each variant gets an empty folder of its own, so files left by the variant before cannot
        // pass for its result.
        TempDir device;
        AtftpdServer server(device / "root", args);
        ASSERT_TRUE(server.running());
        // With read-back on, the transfers run in both directions without the refused options.
        const update::UpdateJob job = makeJob(true, server.port(), server.port());
        const ProgramRun r = run(writeJob(job));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        expectLanded(job, device / "root");
    }
}

// Nothing on Ope_Port: the same write goes to Ope_Port_Sec.
TEST_F(UpdaterProgram, SecondPortWhenTheFirstDoesNotAnswer) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    const update::UpdateJob job = makeJob(true, freeUdpPort(), server.port());
    const ProgramRun r = run(writeJob(job));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Progress messages such as the change of port go to the standard error; the standard output
    // carries the result lines.
    EXPECT_THAT(r.err, HasSubstr("trying port " + std::to_string(server.port())));
    expectLanded(job, m_dir / "device");
}

// Retransmission has to hide a bad link completely: the run ends with status 0 and the files are
// equal byte for byte, on the way out and on the way back.
TEST_F(UpdaterProgram, LossDuplicationAndReorderingChangeNothing) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    const LinkFaults faults{0.05, 0.05, 0.05, 100};
    // The same faults apply in each direction, so acknowledgements suffer as well as data.
    UdpFaultProxy proxy(server.port(), faults, faults, 11);
    const update::UpdateJob job = makeJob(true, proxy.port(), proxy.port());
    const ProgramRun r = run(writeJob(job));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    expectLanded(job, m_dir / "device");
    // Without this check the test would also pass on a link that happened to lose nothing.
    EXPECT_GT(proxy.dropped(), 0);
}

// One flipped byte on the way back fails the read-back and names where it is.
TEST_F(UpdaterProgram, FlippedByteInReadBackFails) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    UdpFaultProxy proxy(server.port(), {}, {});
    // Only data travelling to the client is changed, so the device holds the right image and the
    // read-back alone can notice. Byte 100 is 0x64, the offset the message must name.
    proxy.flipInDataToClient(0, 100);
    const update::UpdateJob job = makeJob(true, proxy.port(), proxy.port());
    const ProgramRun r = run(writeJob(job));
    // Shows that the failure below comes from the planted byte and that the proxy did meet a block
    // to change.
    EXPECT_TRUE(proxy.flipped());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("FAILED main 1 main/0x8000"));
    EXPECT_THAT(r.out, HasSubstr("differs from the file at offset 100 (0x64)"));
    // The operations after a failed one are not carried out.
    EXPECT_EQ(countLines(r.out, "FAILED "), 7) << r.out;
}

// A device may answer a read-back before it has committed the last blocks it acknowledged: a
// copy that is a true prefix of the file is read again a few times; one that stays short fails.
TEST_F(UpdaterProgram, ShortReadBackIsReadAgainBeforeItFails) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    struct Case {
        int emptied;
        int status;
        const char* result;
    };
    // Two emptied answers are outlasted by the repeated reads, so the run succeeds. A thousand are
    // more than the program will try, so it gives up with status 1.
    for (const Case c :
         {Case{2, 0, "written, verified"}, Case{1000, 1, "(the device's copy is shorter)"}}) {
        UdpFaultProxy proxy(server.port(), {}, {});
        // In TFTP a data block shorter than the agreed size ends the transfer, so an emptied first
        // block yields a copy of zero bytes. That is a prefix of any file, which makes it short
        // and not different.
        proxy.emptyFirstBlockToClient(c.emptied);
        const update::UpdateJob job = makeJob(true, proxy.port(), proxy.port());
        const ProgramRun r = run(writeJob(job));
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.result)) << r.out;
        EXPECT_THAT(r.err, HasSubstr("reading it again")) << r.err;
        // The limits are min(2, 5) = 2 and min(1000, 5) = 5, so the hopeless case must have been
        // read at least five times before it failed.
        EXPECT_GE(proxy.emptiedFirstBlocks(), std::min(c.emptied, 5));
    }
}

// The refusal comes from the file system under the server, and its error text must reach the
// result line.
TEST_F(UpdaterProgram, RefusedWriteFailsWithTheServersText) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    namespace fs = std::filesystem;
    // The folder must exist by now, since this form of fs::permissions throws on a missing path.
    // Without write permission the server cannot create a file in it.
    fs::permissions(m_dir / "device/main", fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    const update::UpdateJob job = makeJob(false, server.port(), server.port());
    const ProgramRun r = run(writeJob(job));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("FAILED main 1 main/0x8000"));
    EXPECT_THAT(r.out, HasSubstr("refused by the device: Access violation"));
    EXPECT_FALSE(fs::exists(m_dir / "device/main/0x8000"));
}

// A job that cannot be used sends nothing and says what is wrong with it.
TEST_F(UpdaterProgram, UnusableJobSendsNothing) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    // The proxy adds no faults here; it serves as a counter. Every job below points both ports at
    // it, so any packet sent would show in the check at the end.
    UdpFaultProxy proxy(server.port(), {}, {});
    struct Case {
        const char* what;
        std::function<void(update::UpdateJob&)> spoil;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a missing file",
         [&](update::UpdateJob& j) { j.ESP32_Operations[3].Ope_FileName += ".missing"; },
         "bank_ESP32_2.bin.missing"},
        {"a bad address", [](update::UpdateJob& j) { j.IP_Address_Dev = "127.0.0.256"; },
         "IP_Address_Dev"},
        {"port 0", [](update::UpdateJob& j) { j.Operations[1].Ope_Port = "0"; }, "Ope_Port"},
        {"a decimal start address",
         [](update::UpdateJob& j) { j.Operations[2].Ope_Start_Address = "66000"; },
         "Ope_Start_Address"},
    };
    for (const Case& c : cases) {
        update::UpdateJob job = makeJob(false, proxy.port(), proxy.port());
        // The job is spoilt after makeJob has written the images, so a name with ".missing" added
        // points to no file.
        c.spoil(job);
        const ProgramRun r = run(writeJob(job));
        // Status 2 stands for a job or command line that cannot be used, status 1 for a run that
        // started and failed.
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.named)) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what;
    }
    // The root element is never closed, so this is not well-formed XML.
    writeFile(m_dir / "broken.xml", "<Ethernet_Update><Version>1000</Version>");
    EXPECT_EQ(run(m_dir / "broken.xml").status, 2);
    EXPECT_EQ(run(m_dir / "absent.xml").status, 2);
    EXPECT_EQ(runProgram(TESSARON_UPDATER_PATH, {"--headless", "--list", "all"}).status, 2);
    // One check after all cases is enough, because the proxy's count covers the whole test.
    EXPECT_EQ(proxy.packetsFromClients(), 0);
}

// A missing firmware file does not stop an update of the configuration; an operation's own
// address counts before the device's.
TEST_F(UpdaterProgram, ConfigurationWithoutFirmwareFilesAndOneList) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    // The job is built by hand because makeJob always asks for firmware and configuration and
    // would create the firmware files too.
    update::JobChoices choices;
    choices.option = update::UpdateOption::Configuration;
    choices.readBack = true;
    choices.deviceAddress = "127.0.0.1";
    choices.masterDir = m_dir / "MASTER"; // empty: no firmware here
    choices.projectDir = m_dir / "PROJECTS" / "Demo";
    update::UpdateJob job = update::buildUpdateJob(choices);
    job.IP_Address_Dev = "127.0.0.2"; // the server listens on 127.0.0.1 only
    for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (update::JobOperation& op : *list) {
            // The device's address leads away from the server, so a successful run shows that the
            // operation's own address was used.
            op.Ope_IP_Address = "127.0.0.1";
            op.Ope_Port = op.Ope_Port_Sec = std::to_string(server.port());
            writeFile(op.Ope_FileName, randomData(5000, 9));
        }
    }
    const ProgramRun r = run(writeJob(job), {"--list", "esp32"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(countLines(r.out, "OK esp32 "), 2) << r.out;
    EXPECT_EQ(countLines(r.out, "OK main "), 0) << r.out;
    expectLanded(job, m_dir / "device", false, true);
    // The main list was in the job but not chosen, so its image must not have reached the device.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "device/main/0x66000"));
}

// Without --job the program reads the job beside itself, wherever it is started from.
TEST_F(UpdaterProgram, JobIsFoundBesideTheProgram) {
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    const auto folder = m_dir / "bin";
    std::filesystem::create_directories(folder);
    // The copy gets a folder of its own, so the job beside it is the only one the program can find
    // by its own location.
    std::filesystem::copy_file(TESSARON_UPDATER_PATH, folder / "Ethernet_Update");
    update::UpdateJob job = makeJob(false, server.port(), server.port());
    job.Operations.resize(1);
    job.ESP32_Operations.resize(1);
    ASSERT_FALSE(update::writeUpdateJob(folder / "Ethernet_Update.xml", job).has_value());
    // Another job in the current folder is not the one.
    writeFile(m_dir / "Ethernet_Update.xml", "not a job");
    // The last argument is the folder the program is started in, where the unusable job lies.
    // Reading that one would give no OK line.
    const ProgramRun r =
        runProgram(folder / "Ethernet_Update", {"--headless", "--list", "main"}, m_dir.path());
    EXPECT_EQ(countLines(r.out, "OK main 1 main/0x8000"), 1) << r.out << r.err;
}

// Standard output that cannot take the result lines: the run fails and says so, though every
// operation landed.
TEST_F(UpdaterProgram, UnwritableStandardOutputFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    AtftpdServer server(m_dir / "device");
    ASSERT_TRUE(server.running());
    const update::UpdateJob job = makeJob(false, server.port(), server.port());
    // Started with spawnProgram because the standard output has to go to /dev/full, where every
    // write fails with "No space left on device". The messages go to a file so they can be read
    // afterwards.
    const pid_t pid =
        spawnProgram(TESSARON_UPDATER_PATH, {"--headless", "--job", writeJob(job).string()},
                     "/dev/full", m_dir / "err.txt");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only for a process that ended by itself, not for one killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    const std::string err = readFile(m_dir / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_THAT(err, HasSubstr("the standard output could not be written: No space left"));
    // The images must have landed all the same, so status 1 is due to the lost output alone.
    expectLanded(job, m_dir / "device");
}

// The conventions of a command line: --version and --help on standard output, exit 0, and 1
// when that output cannot be written; a mistake named with one line of usage, exit 2.
TEST(UpdaterCommandLine, VersionHelpAndMistakes) {
    auto run = runProgram(TESSARON_UPDATER_PATH, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Ethernet_Update 1.400\n");
    for (const char* help : {"--help", "-h"}) {
        run = runProgram(TESSARON_UPDATER_PATH, {help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (const char* option : {"--job FILE", "--list", "--headless", "--version"}) {
            EXPECT_THAT(run.out, HasSubstr(option));
        }
        EXPECT_THAT(run.out, HasSubstr("Exit status: 0 "));
        EXPECT_THAT(run.out, HasSubstr(", 3 another program"));
    }
    if (std::filesystem::exists("/dev/full")) {
        for (const char* what : {"--help", "--version"}) {
            run = runProgram("/bin/sh", {"-c", std::string(TESSARON_UPDATER_PATH) + " " + what +
                                                   " > /dev/full"});
            EXPECT_EQ(run.status, 1) << what;
            EXPECT_THAT(run.err, HasSubstr("the standard output could not be written"));
        }
    }
    run = runProgram(TESSARON_UPDATER_PATH, {"--bogus\x1b[2J"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "Ethernet_Update: unknown argument: --bogus\\x1B[2J\n"
                       "Usage: Ethernet_Update [--job FILE] [--list main|esp32|both] "
                       "[--headless]\n(see Ethernet_Update --help)\n");
}

// What a device answers and what a job holds reach the terminal with its control characters
// escaped: neither can clear the screen or start a line of its own.
TEST_F(UpdaterProgram, DeviceTextsAndJobValuesAreShownPrintable) {
    // The escape sequence would clear a terminal, and the line break would put the fake result on
    // a line of its own.
    const std::string planted = "\x1b[2J\n FAKE OK line";
    auto expectNoRawText = [](const ProgramRun& r, const std::string& what) {
        for (const std::string* stream : {&r.out, &r.err}) {
            // Looks for the raw escape byte and for the line break together with the planted text,
            // since the program's own output has line breaks too.
            EXPECT_EQ(stream->find('\x1b'), std::string::npos) << what << ": " << *stream;
            EXPECT_EQ(stream->find("\n FAKE"), std::string::npos) << what << ": " << *stream;
        }
        // The escaped form must be present as well, so leaving the text out altogether would not
        // pass.
        EXPECT_THAT(r.err, HasSubstr("\\x1B[2J\\n FAKE OK line")) << what;
    };

    ServerScript script;
    script.refuseWrites = "Denied" + planted;
    // A scripted server is needed because the test chooses the words of the refusal.
    ScriptedTftpServer device(script);
    update::UpdateJob job = makeJob(false, device.port(), device.port());
    const ProgramRun refused = run(writeJob(job));
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_THAT(refused.out, HasSubstr("refused by the device: Denied\\x1B[2J"));
    expectNoRawText(refused, "the device's refusal");

    struct Case {
        const char* what;
        std::function<void(update::UpdateJob&)> spoil;
    };
    // Each value is made invalid by the planted text, so the program stops with status 2 and has
    // to quote the value in its message.
    const std::vector<Case> cases = {
        {"a port", [&](update::UpdateJob& j) { j.Operations[1].Ope_Port = "1" + planted; }},
        {"a start address",
         [&](update::UpdateJob& j) { j.ESP32_Operations[0].Ope_Start_Address += planted; }},
        {"a file name", [&](update::UpdateJob& j) { j.Operations[0].Ope_FileName += planted; }},
    };
    for (const Case& c : cases) {
        update::UpdateJob spoilt = makeJob(false, device.port(), device.port());
        c.spoil(spoilt);
        const ProgramRun r = run(writeJob(spoilt));
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        expectNoRawText(r, c.what);
    }
}

namespace {

// A device that takes requests and never answers: the updater that reaches it stays in its
// transfer until it is stopped. `waitForRequest` returns once a packet has come.
class SilentDevice {
public:
    SilentDevice() { m_socket = bindLoopback(SOCK_DGRAM, m_port); }
    ~SilentDevice() { ::close(m_socket); }
    SilentDevice(const SilentDevice&) = delete;
    SilentDevice& operator=(const SilentDevice&) = delete;
    std::uint16_t port() const { return m_port; }
    bool waitForRequest(int ms) {
        pollfd pf{m_socket, POLLIN, 0};
        return ::poll(&pf, 1, ms) == 1;
    }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

} // namespace

// Two updaters started for one device: the second sends nothing and says at once which
// program and process holds the device; once that one is killed, the device is free again.
TEST(UpdaterPrograms, TheSecondUpdaterOfADeviceIsRefusedAtOnce) {
    TempDir dir;
    SilentDevice device;
    update::JobChoices choices;
    choices.option = update::UpdateOption::Configuration;
    choices.deviceAddress = "127.0.0.1";
    choices.masterDir = dir / "MASTER";
    choices.projectDir = dir / "PROJECTS" / "Demo";
    update::UpdateJob job = update::buildUpdateJob(choices);
    for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (update::JobOperation& op : *list) {
            op.Ope_Port = op.Ope_Port_Sec = std::to_string(device.port());
            writeFile(op.Ope_FileName, randomData(2000, 1));
        }
    }
    // Each updater its own job file: the device alone is what they share.
    const auto firstJob = dir / "first.xml";
    const auto secondJob = dir / "second.xml";
    ASSERT_FALSE(update::writeUpdateJob(firstJob, job).has_value());
    ASSERT_FALSE(update::writeUpdateJob(secondJob, job).has_value());

    const pid_t first =
        spawnProgram(TESSARON_UPDATER_PATH, {"--headless", "--job", firstJob.string()},
                     dir / "first.out", dir / "first.err");
    ASSERT_GT(first, 0);
    // Its first packet has come: it holds the device from here to its end.
    ASSERT_TRUE(device.waitForRequest(60000));

    const ProgramRun second =
        runProgram(TESSARON_UPDATER_PATH, {"--headless", "--job", secondJob.string()});
    EXPECT_EQ(second.status, updater::kExitInUse) << second.err;
    EXPECT_THAT(second.err, HasSubstr("Ethernet_Update: nothing sent: Error! Another program is "
                                      "already working on this device"));
    EXPECT_THAT(second.err,
                HasSubstr("127.0.0.1:" + std::to_string(device.port()) +
                          " - held by Ethernet_Update, process " + std::to_string(first)));
    EXPECT_TRUE(second.out.empty()) << second.out;

    // A kill leaves no lock behind: the next updater reaches the device (which still keeps
    // silent, so it fails there, after its own packets).
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    const ProgramRun third =
        runProgram(TESSARON_UPDATER_PATH, {"--headless", "--job", secondJob.string()});
    EXPECT_EQ(third.status, updater::kExitFailed) << third.err;
    EXPECT_THAT(third.err, ::testing::Not(HasSubstr("held by")));
    EXPECT_THAT(third.out, HasSubstr("FAILED main 1 main/0x66000"));
}
