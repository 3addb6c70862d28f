// tessaron-cli update and fleet against real TFTP servers on loopback addresses of their own.
#include "platform/OwnerLock.h"
#include "support/GatewayPeers.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

// The remote names and the files they must hold, for a configuration in `config`.
std::vector<std::pair<std::string, fs::path>> configurationFiles(const fs::path& config) {
    // These are paths alone: nothing is opened here, and the files in bin are compared after the
    // command has written them.
    return {{"main/0x66000", config / "bin" / "bank.bin"},
            {"esp32/0x09000", config / "bin" / "bank_ESP32_1.bin"},
            {"esp32/0x310000", config / "bin" / "bank_ESP32_2.bin"}};
}

// One temporary folder holds everything a test uses. The folder named after an address is what the
// server on that address serves, so a test reads a device's content from disk; the configurations,
// MASTER and the reports lie beside it.
class GatewayUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveAtftpd()) {
            GTEST_SKIP() << "atftpd is not installed (scripts/install-deps.sh)";
        }
    }

    // A copy of examples/Plant1 whose ParGen.xml holds `address`.
    fs::path configuration(const std::string& name, const std::string& address) {
        const fs::path dir = tmp / name;
        fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", dir, fs::copy_options::recursive);
        std::string parGen = readFile(dir / "ParGen.xml");
        std::stringstream parts(address);
        std::string part;
        for (int i = 1; std::getline(parts, part, '.'); ++i) {
            const std::string tag = "MTCPs_IP" + std::to_string(i);
            parGen = std::regex_replace(parGen, std::regex("<" + tag + ">[^<]*</" + tag + ">"),
                                        "<" + tag + ">" + part + "</" + tag + ">");
        }
        writeFile(dir / "ParGen.xml", parGen);
        return dir;
    }

    // The firmware and web files, each of its own size and content.
    void master() {
        // Seeds 7, 8 and 9 give 67063, 68072 and 69081 bytes. With a size and content of its own
        // for each file, one sent to another's place would fail the comparison.
        std::uint32_t seed = 7;
        for (const char* name : {"Sim40217.sim", "web_files_dali.bin", "Sim40217_ESP32.sim"}) {
            writeFile(tmp / "MASTER" / name, randomData(60000 + seed * 1009, seed));
            ++seed;
        }
    }

    // The temporary folder is the working folder, which is what lets a test name fleet.csv without
    // a path.
    ProgramRun cli(std::vector<std::string> args) {
        return runProgram(TESSARON_CLI_PATH, args, tmp.path());
    }

    fs::path served(const std::string& address, const std::string& remote) {
        return tmp / address / remote;
    }

    // With the error code a missing folder lists as empty instead of throwing. main comes before
    // esp32, and each name is followed by a space, so nothing stored gives an empty string.
    std::string listServed(const std::string& address) {
        std::string out;
        for (const char* sub : {"main", "esp32"}) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(tmp / address / sub, ec)) {
                out += std::string(sub) + "/" + e.path().filename().string() + " ";
            }
        }
        return out;
    }

    TempDir tmp;
};

TEST_F(GatewayUpdate, UpdateWritesByteIdenticalCopiesToTheAddressInParGen) {
    master();
    // No address stands on the command line below, so the program has to take this one from
    // ParGen.xml.
    const fs::path config = configuration("Floor1", "127.0.21.2");
    AtftpdFleet devices(tmp.path(), {"127.0.21.2"});
    ASSERT_TRUE(devices.running());
    const ProgramRun run =
        cli({"update", config.string(), "--option", "all", "--master", (tmp / "MASTER").string(),
             "--port", std::to_string(devices.port())});
    ASSERT_EQ(run.status, 0) << run.err;
    // Option all adds four transfers to the three images. web_files_dali.bin is sent twice, to
    // main/0xC0000 and to esp32/0x350000, so both places are compared with the same file.
    auto files = configurationFiles(config);
    files.push_back({"main/0x8000", tmp / "MASTER" / "Sim40217.sim"});
    files.push_back({"main/0xC0000", tmp / "MASTER" / "web_files_dali.bin"});
    files.push_back({"esp32/0x110000", tmp / "MASTER" / "Sim40217_ESP32.sim"});
    files.push_back({"esp32/0x350000", tmp / "MASTER" / "web_files_dali.bin"});
    for (const auto& [remote, local] : files) {
        ASSERT_TRUE(fs::exists(local)) << local;
        EXPECT_EQ(readFile(served("127.0.21.2", remote)), readFile(local)) << remote;
    }
    EXPECT_THAT(run.out, HasSubstr("OK main 3 main/0x66000"));
    EXPECT_THAT(run.out, HasSubstr("written, verified"));
}

TEST_F(GatewayUpdate, UpdateExitStatusSaysWhetherAnythingWasSent) {
    const fs::path good = configuration("Good", "127.0.21.3");
    const fs::path broken = configuration("Broken", "127.0.21.3");
    writeFile(broken / "DALI2_Access.xml", "<DALI2_Access><unclosed></DALI2_Access>");
    // 127.0.21.3 refuses every write (its folders are not writable); 127.0.21.4 never answers.
    AtftpdFleet devices(tmp.path(), {"127.0.21.3"});
    ASSERT_TRUE(devices.running());
    fs::permissions(tmp / "127.0.21.3" / "main", fs::perms::owner_all | fs::perms::group_read |
                                                     fs::perms::others_read |
                                                     fs::perms::others_exec);
    SilentPeer silent("127.0.21.4", devices.port());
    ASSERT_TRUE(silent.running());
    const std::string port = std::to_string(devices.port());
    writeFile(tmp / "Etc" / "passwd", "root:x:0:0::/root:/bin/sh\n");
    fs::create_directory_symlink(tmp / "Etc", tmp / "EtcLink");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {{good.string(), "127.0.21.3"}, 1, "refused by the device"},
        {{good.string(), "127.0.21.4"}, 1, "no answer"},
        {{good.string(), "127.0.21.300"}, 2, "not four numbers"},
        {{broken.string(), "127.0.21.4"}, 2, "not well-formed"},
        {{good.string(), "127.0.21.4", "--option", "firmware", "--master",
          (tmp / "NoMaster").string()},
         2,
         "Sim40217.sim, web_files_dali.bin, Sim40217_ESP32.sim are not in MASTER"},
        {{good.string(), "127.0.21.4", "--option", "everything"}, 2, "\"everything\""},
        {{(tmp / "Nowhere").string(), "127.0.21.4"}, 2, "does not exist"},
        // Addresses of no device or of many.
        {{good.string(), "0.0.0.0"}, 2, "names no device"},
        {{good.string(), "255.255.255.255"}, 2, "broadcast address"},
        {{good.string(), "224.0.0.1"}, 2, "multicast address"},
        {{good.string(), "239.255.255.250"}, 2, "multicast address"},
        // A folder that holds none of the documents, and a link to it: not a configuration.
        {{(tmp / "Etc").string(), "127.0.21.4"}, 2, "holds none of ParGen.xml"},
        {{(tmp / "EtcLink").string(), "127.0.21.4"}, 2, "holds none of ParGen.xml"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"update"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--port", port});
        // The silent device has counted requests from the case that expects no answer, so a
        // refused case is held to the count just before it, not to zero.
        const int before = silent.requests();
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << " " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.said)) << c.args[1];
        if (c.status == 2) {
            EXPECT_EQ(silent.requests(), before) << "sent although refused: " << run.err;
        }
    }
    // The refused writes must leave no file on the device. The check on Etc covers the folder and
    // the link to it: neither may be taken for a place to build images in.
    EXPECT_EQ(listServed("127.0.21.3"), "");
    EXPECT_FALSE(fs::exists(tmp / "Etc" / "bin"));
}

// Five gateways: three that take their update, one that never answers, one that refuses.
TEST_F(GatewayUpdate, FleetUpdatesEveryGatewayWithItsOwnImagesAndReportsTheRest) {
    const std::vector<std::string> good = {"127.0.21.10", "127.0.21.11", "127.0.21.12"};
    std::vector<fs::path> configs;
    for (std::size_t i = 0; i < good.size(); ++i) {
        configs.push_back(configuration("Floor" + std::to_string(i + 1), good[i]));
    }
    configuration("Cellar", "127.0.21.13");
    // Roof's own address differs from the one in its fleet line, so its result shows that the
    // line's address goes first.
    configuration("Roof", "192.168.2.50");
    std::vector<std::string> addresses = good;
    addresses.push_back("127.0.21.14");
    AtftpdFleet devices(tmp.path(), addresses);
    ASSERT_TRUE(devices.running());
    fs::permissions(tmp / "127.0.21.14" / "main",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    SilentPeer silent("127.0.21.13", devices.port());
    ASSERT_TRUE(silent.running());

    // A spreadsheet's semicolons, byte-order mark and line ends; Floor1 and Cellar take the
    // address in their ParGen.xml.
    writeFile(tmp / "site" / "fleet.csv", "\xEF\xBB\xBF"
                                          "Configuration;Address;Option;Read_Back\r\n"
                                          "# the building's gateways\r\n"
                                          "../Floor1;;;\r\n"
                                          "\r\n" +
                                              (tmp / "Floor2").string() +
                                              ";127.0.21.11;configuration;yes\r\n"
                                              "../Floor3;127.0.21.12;;0\r\n"
                                              "../Cellar;;configuration;\r\n"
                                              "../Roof;127.0.21.14;;\r\n");
    // The paths with ".." are read from the fleet file's folder: from tmp/site, ../Floor1 is the
    // configuration, while from the working folder tmp it would lie outside. The remark and the
    // blank line do not count, which leaves five gateways.
    const ProgramRun run =
        cli({"fleet", (tmp / "site" / "fleet.csv").string(), "--parallel", "3", "--report",
             (tmp / "report.csv").string(), "--port", std::to_string(devices.port())});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith("3 of 5 gateways updated\n"));

    // Each device holds exactly its own configuration's images, and those differ.
    for (std::size_t i = 0; i < good.size(); ++i) {
        EXPECT_EQ(listServed(good[i]), "main/0x66000 esp32/0x09000 esp32/0x310000 ") << i;
        for (const auto& [remote, local] : configurationFiles(configs[i])) {
            EXPECT_EQ(readFile(served(good[i], remote)), readFile(local)) << good[i] << remote;
        }
    }
    // The configurations are copies of one plant and differ in their address, which must therefore
    // show in the bank. If the banks were equal, images sent to the wrong gateway would go
    // unnoticed above.
    EXPECT_NE(readFile(configs[0] / "bin" / "bank.bin"), readFile(configs[1] / "bin" / "bank.bin"));
    EXPECT_EQ(listServed("127.0.21.14"), "");

    const std::string report = readFile(tmp / "report.csv");
    // Groups 2 to 4 are the configuration, the address and the result, group 5 the bytes and group
    // 6 the reason; the decimal number before the bytes is matched but not kept. A heading line
    // must not match, or there would be six rows. A row ends before its line break, so the next
    // one can begin with it.
    const std::regex row("(\\n|^)([^;\\n]*);([^;\\n]*);([^;\\n]*);[0-9.]+;([0-9]+);([^\\n]*)");
    std::vector<std::smatch> rows;
    // The iterator keeps a pointer to the expression, and the matches point into report, so both
    // are named variables that outlive the loop.
    for (auto it = std::sregex_iterator(report.begin(), report.end(), row);
         it != std::sregex_iterator(); ++it) {
        rows.push_back(*it);
    }
    ASSERT_EQ(rows.size(), 5u) << report;
    // Rows come in the order of the fleet file, although up to three gateways run at a time. The
    // configuration is shown as the file writes it, and the address is filled in from ParGen.xml
    // where the line leaves it blank.
    const std::string expected[5][3] = {{"../Floor1", "127.0.21.10", "updated"},
                                        {(tmp / "Floor2").string(), "127.0.21.11", "updated"},
                                        {"../Floor3", "127.0.21.12", "updated"},
                                        {"../Cellar", "127.0.21.13", "failed"},
                                        {"../Roof", "127.0.21.14", "failed"}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i][2], expected[i][0]) << report;
        EXPECT_EQ(rows[i][3], expected[i][1]) << report;
        EXPECT_EQ(rows[i][4], expected[i][2]) << report;
    }
    EXPECT_EQ(rows[0][5], "20992"); // the three images
    EXPECT_THAT(rows[3][6].str(), HasSubstr("no answer"));
    EXPECT_THAT(rows[4][6].str(), HasSubstr("Access violation"));
    EXPECT_GT(silent.requests(), 0);
    for (const char* line :
         {"[1/5] ../Floor1 127.0.21.10: started", "[1/5] ../Floor1 127.0.21.10: 25 %",
          "[1/5] ../Floor1 127.0.21.10: updated", "[5/5] ../Roof 127.0.21.14: failed"}) {
        EXPECT_THAT(run.err, HasSubstr(line));
    }
}

TEST_F(GatewayUpdate, FleetWithAnyProblemListsThemAllAndSendsNothing) {
    configuration("Floor1", "127.0.21.20");
    configuration("Floor2", "127.0.21.21");
    const fs::path broken = configuration("Broken", "127.0.21.22");
    writeFile(broken / "DALI2_Access.xml", "<DALI2_Access><unclosed></DALI2_Access>");
    // One port has to be free on all three addresses, since the command line takes a single --port
    // for the whole fleet.
    const std::uint16_t port = freeUdpPortEverywhere();
    std::vector<std::unique_ptr<SilentPeer>> devices;
    for (const char* address : {"127.0.21.20", "127.0.21.21", "127.0.21.22"}) {
        devices.push_back(std::make_unique<SilentPeer>(address, port));
        ASSERT_TRUE(devices.back()->running());
    }
    writeFile(tmp / "fleet.csv", "configuration,address\n"
                                 "Floor1,\n"
                                 "\"Floor2,127.0.21.21\n"
                                 "Broken,\n"
                                 "Floor2,127.0.21.20\n"
                                 "Floor2,127.0.21.21,all,1,extra\n"
                                 "Floor2,224.0.0.9\n"
                                 "Etc,127.0.21.23\n"
                                 "Floor2,255.255.255.255\n");
    writeFile(tmp / "Etc" / "passwd", "root:x:0:0::/root:/bin/sh\n");
    const ProgramRun run = cli({"fleet", "fleet.csv", "--port", std::to_string(port), "--report",
                                (tmp / "report.csv").string()});
    EXPECT_EQ(run.status, 2);
    for (const char* problem :
         {"fleet.csv: line 3: a quote is not closed",
          "fleet.csv: line 4: Broken: Error! This document is not well-formed",
          "fleet.csv: line 5: the address 127.0.21.20 is also on line 2",
          "fleet.csv: line 6: the line has 5 fields",
          "fleet.csv: line 7: Floor2: the address 224.0.0.9 is a multicast address",
          "fleet.csv: line 8: Etc: ", "is not a configuration folder: it holds none of",
          "fleet.csv: line 9: Floor2: the address 255.255.255.255 is the broadcast"}) {
        EXPECT_THAT(run.err, HasSubstr(problem));
    }
    EXPECT_THAT(run.err, HasSubstr("Nothing sent: 7 problems"));
    EXPECT_FALSE(fs::exists(tmp / "Etc" / "bin"));
    // Floor1 is in order and its device is listening, yet it gets nothing: one mistake stops the
    // whole fleet, and the report and the final count are not written either.
    for (const auto& device : devices) {
        EXPECT_EQ(device->requests(), 0);
    }
    EXPECT_FALSE(fs::exists(tmp / "report.csv"));
    EXPECT_EQ(run.out, "");
}

// A report that could not be written at the end would lose the record of every gateway
// written: its place is tried before anything is sent.
TEST_F(GatewayUpdate, FleetWhoseReportCannotBeWrittenSendsNothing) {
    configuration("Floor1", "127.0.21.25");
    const std::uint16_t port = freeUdpPortEverywhere();
    SilentPeer device("127.0.21.25", port);
    ASSERT_TRUE(device.running());
    writeFile(tmp / "fleet.csv", "configuration\nFloor1\n");
    fs::create_directories(tmp / "taken.csv");
    fs::create_directories(tmp / "locked");
    fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0; // root writes into any folder
    // The places fail in three ways: the folder is missing, the name belongs to a folder, or the
    // folder does not allow writing.
    const std::pair<fs::path, const char*> cases[] = {
        {tmp / "missing" / "report.csv", "cannot take a file"},
        {tmp / "taken.csv", "not a regular file"},
        {tmp / "locked" / "report.csv", "cannot take a file"},
    };
    for (const auto& [report, said] : cases) {
        if (root && report.parent_path() == tmp / "locked") {
            continue;
        }
        const ProgramRun run = cli(
            {"fleet", "fleet.csv", "--port", std::to_string(port), "--report", report.string()});
        EXPECT_EQ(run.status, 2) << report;
        EXPECT_THAT(run.err, HasSubstr("the report " + report.string() + " cannot be written"));
        EXPECT_THAT(run.err, HasSubstr(said)) << report;
        EXPECT_EQ(device.requests(), 0) << report;
    }
    EXPECT_FALSE(fs::exists(tmp / "Floor1" / "bin" / "bank.bin.new"));
    fs::permissions(tmp / "locked", fs::perms::owner_all);
}

// A child process with its output in files, signalled while it runs.
struct RunningProgram {
    // -1 stands for a program that was not started; waitpid would take it to mean any child.
    pid_t pid = -1;
    // Gives the exit status, or -1 when a signal ended the program, so an orderly stop on SIGTERM
    // can be told from being killed by it. Call it once: the first call collects the child.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

RunningProgram start(const std::vector<std::string>& args, const fs::path& out,
                     const fs::path& err) {
    // Returns as soon as the child is running and does not wait for it, unlike runProgram, so a
    // test can act during the run.
    return {spawnProgram(TESSARON_CLI_PATH, args, out, err)};
}

TEST_F(GatewayUpdate, FleetStoppedBySigtermCancelsTheRunningTransferAndReports) {
    configuration("Hanging", "127.0.21.30");
    configuration("Next1", "127.0.21.31");
    configuration("Next2", "127.0.21.32");
    AtftpdFleet devices(tmp.path(), {"127.0.21.31", "127.0.21.32"});
    ASSERT_TRUE(devices.running());
    SilentPeer hanging("127.0.21.30", devices.port(), true);
    ASSERT_TRUE(hanging.running());
    writeFile(tmp / "fleet.csv", "configuration\nHanging\nNext1\nNext2\n");
    // With one transfer at a time, Hanging blocks the other two, so they are still waiting when
    // the signal comes.
    RunningProgram program =
        start({"fleet", (tmp / "fleet.csv").string(), "--parallel", "1", "--report",
               (tmp / "report.csv").string(), "--port", std::to_string(devices.port())},
              tmp / "out", tmp / "err");
    // A pid of -1 would turn the kill below into a signal to every process it can reach.
    ASSERT_GT(program.pid, 0);
    // Mid-transfer: the device took the request and got its first block.
    for (int i = 0; i < 3000 && hanging.dataPackets() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The wait above is bounded at 3000 times 10 ms, about 30 seconds, so a program that sends
    // nothing fails here and does not hang the test.
    ASSERT_GT(hanging.dataPackets(), 0);
    ::kill(program.pid, SIGTERM);
    EXPECT_EQ(program.wait(), 1);
    // The device was told (ERROR) and nothing else was started.
    for (int i = 0; i < 200 && hanging.errorPackets() == 0; ++i) {
        // The packet may be counted a moment after the program has ended, so the count is polled
        // for up to about 2 seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(hanging.errorPackets(), 1);
    EXPECT_EQ(listServed("127.0.21.31") + listServed("127.0.21.32"), "");
    const std::string report = readFile(tmp / "report.csv");
    EXPECT_THAT(report, HasSubstr("\nHanging,127.0.21.30,failed,"));
    EXPECT_THAT(report, HasSubstr("cancelled"));
    // The waiting gateways are in the report too, with zero for both numbers and an empty reason,
    // so the file accounts for the whole fleet. With no semicolon in the fleet file the fields are
    // parted by commas.
    EXPECT_THAT(report, HasSubstr("\nNext1,127.0.21.31,not started,0.00,0,\n"
                                  "Next2,127.0.21.32,not started,0.00,0,\n"));
    EXPECT_EQ(readFile(tmp / "out"), "0 of 3 gateways updated\n");
    EXPECT_THAT(readFile(tmp / "err"), Not(HasSubstr("Next1 127.0.21.31: started")));
    // Images are written at most --parallel gateways beyond those started: Next1's may have
    // been, ahead of it; Next2's never were.
    EXPECT_FALSE(fs::exists(tmp / "Next2" / "bin"));
}

} // namespace

// A gateway another program works on: `update` sends nothing to it and exits 1 naming the
// holder; the fleet reports it refused and updates the others.
TEST_F(GatewayUpdate, AGatewayAnotherProgramHoldsIsRefusedAndTheOthersGoOn) {
    const fs::path held = configuration("Held", "127.0.21.20");
    const fs::path free = configuration("Free", "127.0.21.21");
    AtftpdFleet devices(tmp.path(), {"127.0.21.20", "127.0.21.21"});
    ASSERT_TRUE(devices.running());
    const std::string port = std::to_string(devices.port());
    // The test process takes the lock and keeps it until the test ends, so both commands meet the
    // same holder. The port is part of what is locked and has to be the servers' port.
    const platform::LockAttempt lock = platform::lockDevice("127.0.21.20", devices.port());
    ASSERT_FALSE(lock.refusal);
    const std::string holder =
        "127.0.21.20:" + port + " - held by tessaron_core_t, process " + std::to_string(::getpid());

    const ProgramRun update = cli({"update", held.string(), "--port", port});
    EXPECT_EQ(update.status, 1) << update.err;
    EXPECT_THAT(update.err, HasSubstr("Not updated: 127.0.21.20: Error! Another program is "
                                      "already working on this device"));
    EXPECT_THAT(update.err, HasSubstr(holder));
    EXPECT_EQ(listServed("127.0.21.20"), "");

    writeFile(tmp / "fleet.csv", "configuration;address\nHeld;\nFree;\n");
    const ProgramRun fleet = cli({"fleet", (tmp / "fleet.csv").string(), "--report",
                                  (tmp / "report.csv").string(), "--port", port});
    EXPECT_EQ(fleet.status, 1) << fleet.err;
    EXPECT_THAT(fleet.out, ::testing::EndsWith("1 of 2 gateways updated\n"));
    const std::string report = readFile(tmp / "report.csv");
    // The result is refused, not failed, since nothing was tried on the device. The holder ends
    // the line, as the reason is the last field.
    EXPECT_THAT(report, HasSubstr("\nHeld;127.0.21.20;refused;"));
    EXPECT_THAT(report, HasSubstr(holder + "\n"));
    EXPECT_THAT(report, HasSubstr("\nFree;127.0.21.21;updated;"));
    EXPECT_EQ(listServed("127.0.21.20"), "");
    EXPECT_EQ(listServed("127.0.21.21"), "main/0x66000 esp32/0x09000 esp32/0x310000 ");
}

// Empty firmware, and firmware that would run into the configuration, are refused before
// anything is sent, naming the file and its size; in a fleet, for the line that asks for it.
TEST_F(GatewayUpdate, EmptyOrOversizedFirmwareIsRefusedBeforeAnythingIsSent) {
    const fs::path config = configuration("Floor", "127.0.21.30");
    AtftpdFleet devices(tmp.path(), {"127.0.21.30"});
    ASSERT_TRUE(devices.running());
    const std::string port = std::to_string(devices.port());
    struct Case {
        const char* file;
        std::size_t size;
        std::string said;
    };
    // 0x66000 - 0x8000 is 385024, the room between the start of the firmware and the configuration
    // in main. One byte more, 385025, would reach into the configuration; the other cases are
    // empty files.
    const Case cases[] = {
        {"Sim40217.sim", 0, "main 1 (main/0x8000): "},
        {"Sim40217_ESP32.sim", 0, "esp32 1 (esp32/0x110000): "},
        {"web_files_dali.bin", 0, "main 2 (main/0xC0000): "},
        {"Sim40217.sim", 0x66000 - 0x8000 + 1, "main 1 (main/0x8000): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.size));
        // Writes the three files anew, so the one spoiled by the case before is whole again.
        master();
        const fs::path file = tmp / "MASTER" / c.file;
        writeFile(file, std::string(c.size, 'f'));
        const std::string named =
            c.said + file.string() +
            (c.size == 0 ? " is empty (0 bytes)" : " has 385025 bytes, more than the 385024 bytes");
        const ProgramRun update = cli({"update", config.string(), "--option", "firmware",
                                       "--master", (tmp / "MASTER").string(), "--port", port});
        EXPECT_EQ(update.status, 2) << update.err;
        EXPECT_THAT(update.err, HasSubstr("Nothing sent: " + named));
        writeFile(tmp / "fleet.csv", "configuration;option\nFloor;all\n");
        const ProgramRun fleet =
            cli({"fleet", (tmp / "fleet.csv").string(), "--master", (tmp / "MASTER").string(),
                 "--report", (tmp / "report.csv").string(), "--port", port});
        EXPECT_EQ(fleet.status, 2) << fleet.err;
        EXPECT_THAT(fleet.err, HasSubstr("line 2: Floor: " + named));
        EXPECT_EQ(listServed("127.0.21.30"), "");
    }
}
