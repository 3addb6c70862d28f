// The fleet benchmark: `tessaron-cli fleet` against simulated gateways (tessaron-gateway-sim, a
// process of its own), each on its own loopback address from 127.0.1.1 on, each answering a
// round trip (2 ms) after every packet and a flash write (20 ms) later for every window of a
// write, as a device on site does. Every gateway gets its own configuration's three images and,
// with option all, the firmware (a 360 KiB Sim40217.sim, which fits below the configuration at
// 0x66000, 96 KiB web files written to both processors, a 64 KiB ESP32 firmware), read back and
// compared.
//
//   tessaron-fleet-bench [--pairs N] [--only LIST] [--sim-threads N] [--sim PROGRAM]
//
// --pairs: 15 by default; --only: which of the measurements below, as digits ("2" for the 1000
// alone; 1 to 4 by default, 5 only when named); --sim-threads: the simulator's serving threads
// (4 by default); --sim: another build of tessaron-gateway-sim, to compare simulators by.
//
// Interleaved pairs, each run's files compared with their sources on every gateway (a run that
// did not land every file stops the benchmark with an error):
//  1. one gateway alone, 32 at --parallel 32, and the floor doing the 32 gateways' transfers at
//     once (tessaron-fleet-floor), option all;
//  2. one gateway alone and 1000 at --parallel 256, option all, against 1000 / 256 times the
//     one alone;
//  3. 32 at --parallel 1 and 32 at --parallel 32, option configuration: the processor time
//     each costs per gateway;
//  4. a fleet file of the most lines allowed (10000, 1000 configurations) at --parallel 256,
//     option configuration: the peak memory of the process, beside one of 256 lines;
//  5. (only when asked for) the same with a configuration of its own for every line.
// Each figure is the median of the pairs' ratios, with the middle half and the extremes.
#include "support/GatewayPeers.h"
#include "support/RunProgram.h"
#include "support/SimulatedGateways.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <queue>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr long kRoundTripUs = 2000;
constexpr long kCommitUs = 20000;
constexpr int kLargestFleet = 10000; // the fleet file's limit of gateway lines

struct Spread {
    double median = 0, lowQuarter = 0, highQuarter = 0, low = 0, high = 0;
    std::size_t n = 0;
};

Spread spread(std::vector<double> v) {
    Spread s;
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        const double pos = q * static_cast<double>(v.size() - 1);
        const auto i = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    s.median = at(0.5);
    s.lowQuarter = at(0.25);
    s.highQuarter = at(0.75);
    s.low = v.front();
    s.high = v.back();
    s.n = v.size();
    return s;
}

struct Measured {
    int status = -1;
    double wall = 0;
    double cpu = 0;   // user + system of the process and its threads
    long peakKiB = 0; // the largest resident set
    std::string out, err;
};

Measured measure(const fs::path& program, const std::vector<std::string>& args,
                 const fs::path& outFile) {
    Measured m;
    const fs::path errFile = outFile.string() + ".err";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnProgram(program, args, outFile, errFile);
    if (pid < 0) {
        return m;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.out = readFile(outFile);
    m.err = readFile(errFile);
    return m;
}

// tessaron-gateway-sim, spoken to through its standard input and output.
class Simulator {
public:
    Simulator(int count, std::uint16_t port, int threads, const std::string& program) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {program,
                                         "127.0.1.1",
                                         std::to_string(count),
                                         std::to_string(port),
                                         std::to_string(kRoundTripUs),
                                         std::to_string(kCommitUs),
                                         std::to_string(threads)};
        std::vector<char*> argv = argvOf(args);
        if (posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = ::fdopen(in[1], "w");
        m_out = ::fdopen(out[0], "r");
        m_ready = line() == "ready";
    }
    ~Simulator() {
        if (m_in) {
            std::fclose(m_in);
        }
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out) {
            std::fclose(m_out);
        }
    }
    bool ready() const { return m_ready; }

    // The mean lateness of the gateways' answers and the mean turnaround of the peers, in ms,
    // since the last listing.
    std::pair<double, double> timing() {
        std::fputs("timing\n", m_in);
        std::fflush(m_in);
        long answers = 0, turnarounds = 0;
        long long late = 0, turnaround = 0;
        if (std::sscanf(line().c_str(), "%ld %lld %ld %lld", &answers, &late, &turnarounds,
                        &turnaround) != 4 ||
            answers == 0 || turnarounds == 0) {
            return {0, 0};
        }
        return {static_cast<double>(late) / 1e6 / static_cast<double>(answers),
                static_cast<double>(turnaround) / 1e6 / static_cast<double>(turnarounds)};
    }

    // The simulator's processor time so far (user + system, all its threads), in seconds.
    double cpu() const {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // After the command's name in brackets: fields 3 on; utime and stime are 14 and 15.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            if (n == 14) {
                user = std::stoull(field);
            } else if (n == 15) {
                system = std::stoull(field);
            }
        }
        return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // What every gateway holds: (index, name) -> (size, hash); then forgotten.
    std::map<std::pair<int, std::string>, std::pair<std::size_t, std::uint64_t>> takeListing() {
        std::map<std::pair<int, std::string>, std::pair<std::size_t, std::uint64_t>> out;
        std::fputs("list\n", m_in);
        std::fflush(m_in);
        for (std::string l; (l = line()) != "end" && !l.empty();) {
            int index = 0;
            char name[256];
            std::size_t size = 0;
            unsigned long long hash = 0;
            if (std::sscanf(l.c_str(), "%d %255s %zu %llu", &index, name, &size, &hash) == 4) {
                out[{index, name}] = {size, hash};
            }
        }
        std::fputs("clear\n", m_in);
        std::fflush(m_in);
        line();
        return out;
    }

private:
    std::string line() {
        char buf[512];
        if (!m_out || !std::fgets(buf, sizeof buf, m_out)) {
            return "";
        }
        std::string s(buf);
        while (!s.empty() && s.back() == '\n') {
            s.pop_back();
        }
        return s;
    }
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
    bool m_ready = false;
};

class Site {
public:
    Site(int configurations, std::uint16_t port) : m_port(port) {
        m_firmware = {{"main/0x8000", m_dir / "MASTER" / "Sim40217.sim"},
                      {"main/0xC0000", m_dir / "MASTER" / "web_files_dali.bin"},
                      {"esp32/0x110000", m_dir / "MASTER" / "Sim40217_ESP32.sim"},
                      {"esp32/0x350000", m_dir / "MASTER" / "web_files_dali.bin"}};
        writeFile(m_firmware[0].second, randomData(360 * 1024, 1));
        writeFile(m_firmware[1].second, randomData(96 * 1024, 2));
        writeFile(m_firmware[2].second, randomData(64 * 1024, 3));
        for (int i = 0; i < configurations; ++i) {
            const fs::path config = m_dir / ("Gateway" + std::to_string(i + 1));
            fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", config,
                     fs::copy_options::recursive);
            // Each its own images: the address in its ParGen.xml differs (the fleet file gives
            // the one the update goes to).
            std::string parGen = readFile(config / "ParGen.xml");
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP3>[^<]*<"),
                                        "<MTCPs_IP3>" + std::to_string(i / 250) + "<");
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP4>[^<]*<"),
                                        "<MTCPs_IP4>" + std::to_string(i % 250 + 1) + "<");
            writeFile(config / "ParGen.xml", parGen);
            m_configs.push_back(config);
        }
        m_addresses = gatewayAddresses("127.0.1.1", kLargestFleet, port);
    }

    // A fleet file of `count` gateways; gateway i takes configuration i modulo `configurations`
    // (at most those there are).
    fs::path fleet(int count, const char* option, std::size_t configurations = 1000) {
        const std::size_t used = std::min(configurations, m_configs.size());
        m_used = used; // the files landed() expects follow the same configurations
        std::string text = "configuration,address,option\n";
        for (int i = 0; i < count; ++i) {
            text += m_configs[static_cast<std::size_t>(i) % used].filename().string() + "," +
                    m_addresses[static_cast<std::size_t>(i)].address + "," + option + "\n";
        }
        const fs::path file =
            m_dir / ("fleet-" + std::to_string(count) + option + std::to_string(used) + ".csv");
        writeFile(file, text);
        return file;
    }

    Measured run(const fs::path& fleetFile, int parallel) {
        return measure(TESSARON_CLI_PATH,
                       {"fleet", fleetFile.string(), "--parallel", std::to_string(parallel),
                        "--master", (m_dir / "MASTER").string(), "--report",
                        (m_dir / "report.csv").string(), "--port", std::to_string(m_port)},
                       m_dir / "out");
    }

    // Every gateway of the first `count` holds exactly its files, byte for byte (by size and
    // hash); the report has every row.
    bool landed(Simulator& sim, int count, bool firmware) {
        const auto held = sim.takeListing();
        std::size_t expected = 0;
        bool ok = true;
        for (int i = 0; i < count; ++i) {
            for (const auto& [remote, local] : files(i, firmware)) {
                ++expected;
                const auto it = held.find({i, remote});
                if (it == held.end() || it->second != fingerprint(local)) {
                    if (ok) {
                        std::fprintf(stderr, "%s %s: not written\n",
                                     m_addresses[static_cast<std::size_t>(i)].address.c_str(),
                                     remote.c_str());
                    }
                    ok = false;
                }
            }
        }
        const std::string report = readFile(m_dir / "report.csv");
        const auto rows = std::count(report.begin(), report.end(), '\n') - 1;
        return ok && held.size() == expected && rows == count;
    }

    // The seconds column of the last run's report: each gateway's time, its build included.
    std::vector<double> gatewaySeconds() const {
        std::vector<double> out;
        std::istringstream report(readFile(m_dir / "report.csv"));
        std::string row;
        std::getline(report, row); // the header
        while (std::getline(report, row)) {
            std::size_t at = 0;
            for (int column = 0; column < 3 && at != std::string::npos; ++column) {
                at = row.find(',', at);
                at = at == std::string::npos ? at : at + 1;
            }
            if (at != std::string::npos) {
                out.push_back(std::atof(row.c_str() + at));
            }
        }
        return out;
    }

    std::vector<std::pair<std::string, fs::path>> manifestFiles(int i) const {
        return files(i, true);
    }
    const std::string& address(int i) const {
        return m_addresses[static_cast<std::size_t>(i)].address;
    }
    const fs::path& dir() const { return m_dir.path(); }

private:
    std::pair<std::size_t, std::uint64_t> fingerprint(const fs::path& file) {
        auto& known = m_fingerprints[file];
        if (known.first == 0) {
            const std::string bytes = readFile(file);
            known = {bytes.size(), contentHash(bytes)};
        }
        return known;
    }
    std::vector<std::pair<std::string, fs::path>> files(int i, bool firmware) const {
        std::vector<std::pair<std::string, fs::path>> out;
        if (firmware) {
            out = m_firmware;
        }
        const fs::path bin = m_configs[static_cast<std::size_t>(i) % m_used] / "bin";
        out.push_back({"main/0x66000", bin / "bank.bin"});
        out.push_back({"esp32/0x09000", bin / "bank_ESP32_1.bin"});
        out.push_back({"esp32/0x310000", bin / "bank_ESP32_2.bin"});
        return out;
    }

    TempDir m_dir;
    std::uint16_t m_port;
    std::size_t m_used = 1; // the configurations the last fleet file took, in order
    std::vector<std::pair<std::string, fs::path>> m_firmware;
    std::vector<fs::path> m_configs;
    std::vector<GatewayEndpoint> m_addresses;
    std::map<fs::path, std::pair<std::size_t, std::uint64_t>> m_fingerprints;
};

void row(const char* what, const Spread& s, const char* target) {
    std::printf("%-44s %6.3f (middle half %.3f to %.3f, all %.3f to %.3f, %zu pairs)  %s\n", what,
                s.median, s.lowQuarter, s.highQuarter, s.low, s.high, s.n, target);
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 15;
    int simThreads = 4;
    std::string only = "1234"; // 5 only when asked: 10000 configurations made on disk
    std::string simProgram = TESSARON_GATEWAY_SIM_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pairs" && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--sim-threads" && i + 1 < argc) {
            simThreads = std::clamp(std::atoi(argv[++i]), 1, 64);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--sim" && i + 1 < argc) {
            simProgram = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: tessaron-fleet-bench [--pairs N] [--only LIST] [--sim-threads N] "
                         "[--sim PROGRAM]\n");
            return 2;
        }
    }
    const auto wanted = [&only](char n) { return only.find(n) != std::string::npos; };
    // The largest fleet needs a socket per simulated gateway.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    const std::uint16_t port = freeUdpPortEverywhere();
    Simulator sim(kLargestFleet, port, simThreads, simProgram);
    if (!sim.ready()) {
        std::fprintf(stderr, "the simulated gateways could not bind 127.0.1.1 on port %u\n", port);
        return 2;
    }
    // The fifth measurement gives every line of the largest fleet a configuration of its own.
    Site site(wanted('5') ? kLargestFleet : 1000, port);
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("%u cores, load average %.2f at the start; round trip %ld us, flash write %ld us "
                "per window; the simulator on %d threads\n",
                std::thread::hardware_concurrency(), load[0], kRoundTripUs, kCommitUs, simThreads);
    bool failed = false;
    const auto check = [&](const Measured& m, int count, bool firmware, const char* what) {
        const std::string expected =
            std::to_string(count) + " of " + std::to_string(count) + " gateways updated\n";
        if (m.status != 0 || m.out != expected || !site.landed(sim, count, firmware)) {
            std::fprintf(stderr, "%s failed: %s%s\n", what, m.out.c_str(),
                         m.err.substr(0, 2000).c_str());
            failed = true;
        }
    };

    const fs::path one = site.fleet(1, "all");
    const fs::path thirtyTwo = site.fleet(32, "all");
    const fs::path thousand = site.fleet(1000, "all");
    // Every configuration's images exist from here on: the floor's manifest names them.
    check(site.run(thousand, 256), 1000, true, "first run of 1000");
    std::string manifest;
    for (int i = 0; i < 32; ++i) {
        for (const auto& [remote, local] : site.manifestFiles(i)) {
            manifest += site.address(i) + " " + remote + " " + local.string() + "\n";
        }
    }
    writeFile(site.dir() / "manifest", manifest);

    // 1. One alone, 32 at once, the floor.
    std::vector<double> vsOne, vsFloor, cpuVsOne, oneWall, wall32, floorWall;
    for (int p = 0; p < pairs && !failed && wanted('1'); ++p) {
        const Measured s = site.run(one, 1);
        check(s, 1, true, "one gateway");
        const Measured m = site.run(thirtyTwo, 32);
        check(m, 32, true, "32 at --parallel 32");
        const Measured f = measure(TESSARON_FLEET_FLOOR_PATH,
                                   {(site.dir() / "manifest").string(), std::to_string(port)},
                                   site.dir() / "floor-out");
        int verified = 0;
        double seconds = 0;
        if (f.status != 0 || std::sscanf(f.out.c_str(), "%lf %d", &seconds, &verified) != 2 ||
            verified != 32 * 7) {
            std::fprintf(stderr, "floor failed: %s%s\n", f.out.c_str(), f.err.c_str());
            failed = true;
        }
        sim.takeListing();
        oneWall.push_back(s.wall);
        wall32.push_back(m.wall);
        floorWall.push_back(f.wall);
        vsOne.push_back(m.wall / s.wall);
        vsFloor.push_back(m.wall / f.wall);
        cpuVsOne.push_back(m.cpu / 32 / s.cpu);
    }

    // 2. One alone and 1000 at --parallel 256.
    std::vector<double> vsIdeal, wall1000, cpu1000, simBusy1000, oneWall2, gatewayVsOne, slotsIdle,
        late1000, turnaround1000, lateOne, turnaroundOne, scheduleVsEven, outside1000;
    long peak1000 = 0;
    for (int p = 0; p < pairs && !failed && wanted('2'); ++p) {
        const Measured s = site.run(one, 1);
        const auto [lateAlone, turnaroundAlone] = sim.timing();
        lateOne.push_back(lateAlone);
        turnaroundOne.push_back(turnaroundAlone);
        check(s, 1, true, "one gateway");
        const double simBefore = sim.cpu();
        const Measured m = site.run(thousand, 256);
        // The simulator's threads busy, on average, over the run (of simThreads at most).
        simBusy1000.push_back((sim.cpu() - simBefore) / m.wall);
        const auto [late, turnaround] = sim.timing();
        late1000.push_back(late);
        turnaround1000.push_back(turnaround);
        check(m, 1000, true, "1000 at --parallel 256");
        wall1000.push_back(m.wall);
        cpu1000.push_back(m.cpu);
        oneWall2.push_back(s.wall);
        // The ratio in two factors: each gateway's own time against one alone, and the wall time
        // against the gateways' times spread evenly over the 256 threads (the start before the
        // first gateway, the last ones' tail).
        const std::vector<double> seconds = site.gatewaySeconds();
        double sum = 0;
        for (const double g : seconds) {
            sum += g;
        }
        if (seconds.size() == 1000) {
            gatewayVsOne.push_back(sum / 1000 / s.wall);
            slotsIdle.push_back(m.wall / (sum / 256));
            // The same gateways handed to 256 threads in order, each to the first one free: the
            // wall time if nothing but the gateways took any; the rest is the process's start
            // (every line checked before anything is sent) and end.
            std::priority_queue<double, std::vector<double>, std::greater<>> free;
            for (int t = 0; t < 256; ++t) {
                free.push(0);
            }
            double makespan = 0;
            for (const double g : seconds) {
                const double end = free.top() + g;
                free.pop();
                free.push(end);
                makespan = std::max(makespan, end);
            }
            scheduleVsEven.push_back(makespan / (sum / 256));
            outside1000.push_back(m.wall - makespan);
        }
        vsIdeal.push_back(m.wall / (1000.0 / 256.0 * s.wall));
        peak1000 = std::max(peak1000, m.peakKiB);
    }

    // 3. The processor time of 32 one after another and 32 at once.
    const fs::path thirtyTwoConfig = site.fleet(32, "configuration");
    std::vector<double> cpuParallelVsSequential, cpuSeq, cpuPar;
    for (int p = 0; p < pairs && !failed && wanted('3'); ++p) {
        const Measured q = site.run(thirtyTwoConfig, 1);
        check(q, 32, false, "32 at --parallel 1");
        const Measured m = site.run(thirtyTwoConfig, 32);
        check(m, 32, false, "32 at --parallel 32");
        cpuSeq.push_back(q.cpu / 32);
        cpuPar.push_back(m.cpu / 32);
        cpuParallelVsSequential.push_back(m.cpu / q.cpu);
    }

    // 4. The largest fleet file allowed.
    // Beside it, a file of 256 lines, as many as run at once: the difference is the lines'.
    std::vector<double> peakMiB, wallLargest, peak256MiB;
    for (int p = 0; p < 3 && !failed && wanted('4'); ++p) {
        const Measured m = site.run(site.fleet(kLargestFleet, "configuration"), 256);
        check(m, kLargestFleet, false, "10000 at --parallel 256");
        peakMiB.push_back(static_cast<double>(m.peakKiB) / 1024);
        wallLargest.push_back(m.wall);
        const Measured q = site.run(site.fleet(256, "configuration"), 256);
        check(q, 256, false, "256 at --parallel 256");
        peak256MiB.push_back(static_cast<double>(q.peakKiB) / 1024);
    }

    // 5. The largest fleet file allowed, every gateway its own configuration, as on a site.
    std::vector<double> peakDistinctMiB;
    for (int p = 0; p < 3 && !failed && wanted('5'); ++p) {
        const Measured m = site.run(site.fleet(kLargestFleet, "configuration", kLargestFleet), 256);
        check(m, kLargestFleet, false, "10000 configurations at --parallel 256");
        peakDistinctMiB.push_back(static_cast<double>(m.peakKiB) / 1024);
    }

    ::getloadavg(load, 3);
    std::printf("load average %.2f at the end\n", load[0]);
    std::printf("one gateway alone, all                      %7.3f s wall (median)\n",
                spread(oneWall).median);
    std::printf("32 at --parallel 32, all                    %7.3f s wall\n",
                spread(wall32).median);
    std::printf("floor, 32 at once                           %7.3f s wall\n",
                spread(floorWall).median);
    std::printf("1000 at --parallel 256, all                 %7.3f s wall, peak %ld MiB, "
                "%.1f s CPU; the simulator's threads busy %.2f of %d\n",
                spread(wall1000).median, peak1000 / 1024, spread(cpu1000).median,
                spread(simBusy1000).median, simThreads);
    std::printf("CPU per gateway, configuration: --parallel 1 %.4f s, --parallel 32 %.4f s\n",
                spread(cpuSeq).median, spread(cpuPar).median);
    std::printf("10000 lines at --parallel 256, configuration %7.3f s wall\n",
                spread(wallLargest).median);
    const Spread a = spread(vsOne), b = spread(vsIdeal), c = spread(cpuVsOne), d = spread(vsFloor),
                 e = spread(cpuParallelVsSequential), f = spread(peakMiB);
    row("32 at --parallel 32 / one alone", a, "target <= 1.1");
    row("1000 at --parallel 256 / (1000/256 x one)", b, "target <= 1.1");
    std::printf(
        "  one alone beside it %.3f s; of the ratio, a gateway's own time / one alone %.3f, "
        "the wall / (the gateways' times / 256) %.3f\n",
        spread(oneWall2).median, spread(gatewayVsOne).median, spread(slotsIdle).median);
    std::printf("  of the latter, the gateways' own schedule on 256 threads / even %.3f, and "
                "%.3f s outside every gateway (the start's checks, the end)\n",
                spread(scheduleVsEven).median, spread(outside1000).median);
    std::printf("  the simulator's answers late by %.3f ms (one alone %.3f ms), the fleet's "
                "turnaround %.3f ms (one alone %.3f ms), means per answer\n",
                spread(late1000).median, spread(lateOne).median, spread(turnaround1000).median,
                spread(turnaroundOne).median);
    row("CPU per gateway, 32 / one alone", c, "target <= 1.2");
    row("32 at --parallel 32 / floor", d, "");
    row("CPU, 32 at --parallel 32 / at --parallel 1", e, "");
    std::printf("%-44s %6.1f MiB (all %.1f to %.1f, %zu runs)  target <= 64\n",
                "peak memory, 10000 lines", f.median, f.low, f.high, f.n);
    const Spread g = spread(peakDistinctMiB);
    std::printf("%-44s %6.1f MiB (all %.1f to %.1f, %zu runs)  target <= 64\n",
                "peak memory, 10000 lines, 10000 configurations", g.median, g.low, g.high, g.n);
    std::printf("%-44s %6.1f MiB; the lines beyond it %.2f KiB each\n", "  256 lines",
                spread(peak256MiB).median,
                (f.median - spread(peak256MiB).median) * 1024 / (kLargestFleet - 256));
    const bool met =
        a.median <= 1.1 && b.median <= 1.1 && c.median <= 1.2 && f.high <= 64 && g.high <= 64;
    std::printf("targets: %s\n", failed ? "NOT MEASURED (a run failed)" : met ? "met" : "MISSED");
    return failed || !met ? 1 : 0;
}
