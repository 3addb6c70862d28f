// tessaron-cli fleet against a building's worth of simulated gateways, each with a device's own
// round trip and flash writes: every gateway ends with byte-identical images, and the report
// has every row.
#include "support/ExamplePlant.h"
#include "support/GatewayPeers.h"
#include "support/RunProgram.h"
#include "support/SimulatedGateways.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>

using namespace testing_support;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

struct ScaleCase {
    const char* name;
    int gateways;
    int parallel;
    const char* option;
};

class FleetScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FleetScale, EveryGatewayHoldsItsImagesAndTheReportEveryRow) {
    const ScaleCase& c = GetParam();
    TempDir tmp;
    fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", tmp / "Plant1",
             fs::copy_options::recursive);
    const std::uint32_t seed = 11;
    for (const char* name : {"Sim40217.sim", "web_files_dali.bin", "Sim40217_ESP32.sim"}) {
        writeFile(tmp / "MASTER" / name, randomData(40000, seed + name[0]));
    }
    std::unique_ptr<SimulatedGateways> devices;
    std::vector<GatewayEndpoint> endpoints;
    for (int attempt = 0; attempt < 5 && !(devices && devices->running()); ++attempt) {
        endpoints = gatewayAddresses("127.0.40.1", c.gateways, freeUdpPortEverywhere());
        devices = std::make_unique<SimulatedGateways>(
            endpoints,
            GatewayDelays{std::chrono::microseconds(2000), std::chrono::microseconds(20000)});
    }
    ASSERT_TRUE(devices->running());
    // One configuration on every line, each line its own device.
    std::string fleet = "configuration;address;option\n";
    for (const GatewayEndpoint& e : endpoints) {
        fleet += "Plant1;" + e.address + ";" + c.option + "\n";
    }
    writeFile(tmp / "fleet.csv", fleet);
    const ProgramRun run =
        runProgram(TESSARON_CLI_PATH,
                   {"fleet", (tmp / "fleet.csv").string(), "--parallel", std::to_string(c.parallel),
                    "--report", (tmp / "report.csv").string(), "--master",
                    (tmp / "MASTER").string(), "--port", std::to_string(endpoints.front().port)},
                   tmp.path());
    ASSERT_EQ(run.status, 0) << readFile(tmp / "report.csv").substr(0, 3000);
    EXPECT_EQ(run.out, std::to_string(c.gateways) + " of " + std::to_string(c.gateways) +
                           " gateways updated\n");

    std::vector<std::pair<std::string, fs::path>> files = {
        {"main/0x66000", tmp / "Plant1" / "bin" / "bank.bin"},
        {"esp32/0x09000", tmp / "Plant1" / "bin" / "bank_ESP32_1.bin"},
        {"esp32/0x310000", tmp / "Plant1" / "bin" / "bank_ESP32_2.bin"}};
    if (std::string(c.option) == "all") {
        files.push_back({"main/0x8000", tmp / "MASTER" / "Sim40217.sim"});
        files.push_back({"main/0xC0000", tmp / "MASTER" / "web_files_dali.bin"});
        files.push_back({"esp32/0x110000", tmp / "MASTER" / "Sim40217_ESP32.sim"});
        files.push_back({"esp32/0x350000", tmp / "MASTER" / "web_files_dali.bin"});
    }
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        EXPECT_EQ(devices->listing(i).size(), files.size()) << endpoints[i].address;
        for (const auto& [remote, local] : files) {
            EXPECT_EQ(devices->held(i, remote), readFile(local))
                << endpoints[i].address << " " << remote;
        }
    }
    // Every line's row, in the fleet's order, each updated.
    const std::string report = readFile(tmp / "report.csv");
    const std::regex row("\\nPlant1;([0-9.]+);updated;[0-9.]+;[0-9]+;");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), row);
         it != std::sregex_iterator(); ++it) {
        rows.push_back((*it)[1]);
    }
    ASSERT_EQ(rows.size(), endpoints.size()) << report.substr(0, 2000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], endpoints[i].address) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fleets, FleetScale,
                         ::testing::Values(ScaleCase{"ThreeHundredAt256", 300, 256,
                                                     "configuration"},
                                           ScaleCase{"FortyWithFirmwareAt40", 40, 40, "all"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Plant configurations without images, named `names`, in `tmp`.
void copyPlants(const TempDir& tmp, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        testing_support::copyExamplePlant(tmp / name);
    }
}

// Simulated gateways, one per configuration, with `onRequest` as their seam; one serving thread.
std::unique_ptr<SimulatedGateways> gatewaysFor(const char* first, int count,
                                               std::function<void(std::size_t)> onRequest,
                                               std::vector<GatewayEndpoint>& endpoints) {
    std::unique_ptr<SimulatedGateways> devices;
    for (int attempt = 0; attempt < 5 && !(devices && devices->running()); ++attempt) {
        endpoints = gatewayAddresses(first, count, freeUdpPortEverywhere());
        devices = std::make_unique<SimulatedGateways>(endpoints, GatewayDelays{}, 1, onRequest);
    }
    return devices;
}

ProgramRun runFleetOneAtATime(const TempDir& tmp, const std::vector<const char*>& names,
                              const std::vector<GatewayEndpoint>& endpoints) {
    std::string fleet = "configuration;address\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        fleet += std::string(names[i]) + ";" + endpoints[i].address + "\n";
    }
    writeFile(tmp / "fleet.csv", fleet);
    return runProgram(TESSARON_CLI_PATH,
                      {"fleet", (tmp / "fleet.csv").string(), "--parallel", "1", "--report",
                       (tmp / "report.csv").string(), "--port",
                       std::to_string(endpoints.front().port)},
                      tmp.path());
}

// The fleet builds a gateway's images from the very set of documents it checked, though it no
// longer holds them meanwhile: a configuration changed after the check is refused for its
// gateway, with nothing sent to it.
TEST(FleetScale, AConfigurationChangedAfterTheCheckIsNotSent) {
    TempDir tmp;
    copyPlants(tmp, {"PlantA", "PlantB", "PlantC"});
    // A job is made at most --parallel gateways ahead of those started: one at a time,
    // PlantC's images are built once PlantB has started, after the first gateway's first
    // request, which is when PlantC changes.
    std::atomic<bool> changed{false};
    const auto changeC = [&](std::size_t gateway) {
        if (gateway == 0 && !changed.exchange(true)) {
            const fs::path parGen = tmp / "PlantC" / "ParGen.xml";
            writeFile(parGen, readFile(parGen) + "\n");
        }
    };
    std::vector<GatewayEndpoint> endpoints;
    const auto devices = gatewaysFor("127.0.41.1", 3, changeC, endpoints);
    ASSERT_TRUE(devices->running());
    const ProgramRun run = runFleetOneAtATime(tmp, {"PlantA", "PlantB", "PlantC"}, endpoints);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(changed);
    EXPECT_EQ(devices->listing(0).size(), 3u);
    EXPECT_EQ(devices->listing(1).size(), 3u);
    EXPECT_TRUE(devices->listing(2).empty());
    EXPECT_FALSE(fs::exists(tmp / "PlantC" / "bin"));
    EXPECT_THAT(readFile(tmp / "report.csv"),
                HasSubstr("PlantC;" + endpoints[2].address + ";failed;")); // and its reason, below
    EXPECT_THAT(readFile(tmp / "report.csv"),
                HasSubstr("its documents changed after the fleet was checked"));
}

// The next gateway's images are written while the one before it still runs, so that its place
// among the --parallel is the device's time only: the first gateway's device waits (the seam)
// until the second configuration's images are there.
TEST(FleetScale, TheNextGatewaysImagesAreWrittenWhileTheOneBeforeRuns) {
    TempDir tmp;
    copyPlants(tmp, {"PlantA", "PlantB"});
    std::atomic<bool> seenAhead{false};
    const auto waitForB = [&](std::size_t gateway) {
        // The bound only keeps a broken build from hanging the suite.
        for (int i = 0; gateway == 0 && !seenAhead && i < 3000; ++i) {
            seenAhead = fs::exists(tmp / "PlantB" / "bin" / "bank.bin");
            if (!seenAhead) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    };
    std::vector<GatewayEndpoint> endpoints;
    const auto devices = gatewaysFor("127.0.42.1", 2, waitForB, endpoints);
    ASSERT_TRUE(devices->running());
    const ProgramRun run = runFleetOneAtATime(tmp, {"PlantA", "PlantB"}, endpoints);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(seenAhead);
    EXPECT_EQ(devices->listing(1).size(), 3u);
}

// More at a time than the open files allow is refused before anything is read or sent, naming
// the limit found. Each running gateway may hold four, and so may each thread that writes
// images ahead (one per processor, at most one per gateway), the process 32 besides: 48 allow
// two at a time on a machine of two processors or more.
TEST(FleetScale, ParallelBeyondTheOpenFilesLimitIsRefusedWithTheLimit) {
    TempDir tmp;
    writeFile(tmp / "fleet.csv", "configuration\nPlant1\n");
    const ProgramRun run = runProgram(
        "/bin/sh",
        {"-c", "ulimit -n 48 && exec \"$0\" fleet fleet.csv --parallel 256", TESSARON_CLI_PATH},
        tmp.path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("the system allows this process 48 (ulimit -n): at most "
                                   "--parallel 2\n"));
}

} // namespace
