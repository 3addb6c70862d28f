// tessaron-cli fleet against a building's worth of simulated gateways, each with a device's own
// round trip and flash writes: every gateway ends with byte-identical images, and the report
// has every row.
#include "support/GatewayPeers.h"
#include "support/RunProgram.h"
#include "support/SimulatedGateways.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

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

// The fleet builds a gateway's images from the very set of documents it checked, though it no
// longer holds them meanwhile: a configuration changed after the check is refused for its
// gateway, with nothing sent to it.
TEST(FleetScale, AConfigurationChangedAfterTheCheckIsNotSent) {
    TempDir tmp;
    for (const char* name : {"PlantA", "PlantB"}) {
        fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", tmp / name,
                 fs::copy_options::recursive);
        fs::remove_all(tmp / name / "bin");
    }
    std::unique_ptr<SimulatedGateways> devices;
    std::vector<GatewayEndpoint> endpoints;
    // The first gateway's first request comes after every line was checked and before the
    // second gateway's images are built (one gateway at a time): PlantB changes then.
    std::atomic<bool> changed{false};
    const auto changeB = [&](std::size_t gateway) {
        if (gateway == 0 && !changed.exchange(true)) {
            const fs::path parGen = tmp / "PlantB" / "ParGen.xml";
            writeFile(parGen, readFile(parGen) + "\n");
        }
    };
    for (int attempt = 0; attempt < 5 && !(devices && devices->running()); ++attempt) {
        endpoints = gatewayAddresses("127.0.41.1", 2, freeUdpPortEverywhere());
        devices = std::make_unique<SimulatedGateways>(endpoints, GatewayDelays{}, 1, changeB);
    }
    ASSERT_TRUE(devices->running());
    writeFile(tmp / "fleet.csv", "configuration;address\nPlantA;" + endpoints[0].address +
                                     "\nPlantB;" + endpoints[1].address + "\n");
    const ProgramRun run = runProgram(TESSARON_CLI_PATH,
                                      {"fleet", (tmp / "fleet.csv").string(), "--parallel", "1",
                                       "--report", (tmp / "report.csv").string(), "--port",
                                       std::to_string(endpoints.front().port)},
                                      tmp.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(changed);
    EXPECT_EQ(devices->listing(0).size(), 3u);
    EXPECT_TRUE(devices->listing(1).empty());
    EXPECT_FALSE(fs::exists(tmp / "PlantB" / "bin"));
    EXPECT_THAT(readFile(tmp / "report.csv"),
                HasSubstr("its documents changed after the fleet was checked"));
}

// More at a time than the open files allow is refused before anything is read or sent, naming
// the limit found.
TEST(FleetScale, ParallelBeyondTheOpenFilesLimitIsRefusedWithTheLimit) {
    TempDir tmp;
    writeFile(tmp / "fleet.csv", "configuration\nPlant1\n");
    const ProgramRun run = runProgram(
        "/bin/sh",
        {"-c", "ulimit -n 200 && exec \"$0\" fleet fleet.csv --parallel 256", TESSARON_CLI_PATH},
        tmp.path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("the system allows this process 200 (ulimit -n): at most "
                                   "--parallel 42"));
}

} // namespace
