// Simulated gateways as a process of their own, so that a benchmark measures the fleet's
// processor time apart from the devices': COUNT gateways on the addresses from FIRST on (the
// last part counted past 1 to 254), all on PORT, each answering a round trip after a packet
// and a flash write later for each window of a write (tests/support/SimulatedGateways.h).
//
//   tessaron-gateway-sim FIRST COUNT PORT RTT_US COMMIT_US [THREADS]
//
// Prints "ready" once every address is bound ("unbound" and exit 1 when one is not), then
// takes commands on standard input, one a line:
//   list    "INDEX NAME SIZE HASH" for every file held, then "end"
//   timing  "ANSWERS LATE_NS TURNAROUNDS TURNAROUND_NS" since the last clear (SimulatedGateways'
//           timing(): the answers' lateness against their due moments, the peers' turnaround)
//   clear   forget every file and the timing, then "cleared"
// and ends at the end of its input.
#include "support/SimulatedGateways.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: tessaron-gateway-sim FIRST COUNT PORT RTT_US COMMIT_US [THREADS]\n");
        return 2;
    }
    const auto endpoints = testing_support::gatewayAddresses(
        argv[1], std::atoi(argv[2]), static_cast<std::uint16_t>(std::atoi(argv[3])));
    const testing_support::GatewayDelays delays{std::chrono::microseconds(std::atol(argv[4])),
                                                std::chrono::microseconds(std::atol(argv[5]))};
    testing_support::SimulatedGateways gateways(endpoints, delays,
                                                argc > 6 ? std::atoi(argv[6]) : 4);
    if (!gateways.running()) {
        std::printf("unbound\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "list") {
            for (std::size_t i = 0; i < gateways.gateways(); ++i) {
                for (const auto& [name, size, hash] : gateways.listing(i)) {
                    std::printf("%zu %s %zu %llu\n", i, name.c_str(), size,
                                static_cast<unsigned long long>(hash));
                }
            }
            std::printf("end\n");
        } else if (command == "timing") {
            const auto t = gateways.timing();
            std::printf("%ld %lld %ld %lld\n", t.answers, t.lateNs, t.turnarounds, t.turnaroundNs);
        } else if (command == "clear") {
            gateways.clear();
            std::printf("cleared\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
