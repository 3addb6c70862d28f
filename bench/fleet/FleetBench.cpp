// The fleet benchmark: `tessaron-cli fleet` against 32 atftpd servers, each bound to its own
// loopback address (127.0.0.2 to 127.0.0.33) on port 2008, the port the job names. Every gateway
// gets its own configuration's three images and the firmware (a 360 KiB Sim40217.sim, which
// fits below the configuration at 0x66000, the web files and the ESP32's firmware), read back and
// compared ("all", read-back on).
//
//   tessaron-fleet-bench [--reps N]
//
// Interleaved per repetition: one gateway alone, the 32 at --parallel 32, the floor doing the
// 32 gateways' transfers at once (tessaron-fleet-floor), and the 32 one after another
// (--parallel 1; fewer repetitions, it is slow). Then 64 gateways (127.0.0.2 to 127.0.0.65) at
// --parallel 64 once, for correctness. Every run's files are compared on every server.
#include "support/AtftpdServer.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kPort = 2008;
constexpr int kGateways = 32;
constexpr int kCorrectnessGateways = 64;

std::string address(int i) {
    return "127.0.0." + std::to_string(i + 2);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Measured {
    int status = -1;
    double wall = 0;
    double cpu = 0; // user + system of the process and its threads
    std::string out;
    std::string err;
};

// Runs a program with its output in a file, measuring wall and CPU time.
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
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.out = readFile(outFile);
    m.err = readFile(errFile);
    return m;
}

class Site {
public:
    explicit Site(int gateways) {
        m_files = {{"main/0x8000", m_dir / "MASTER" / "Sim40217.sim"},
                   {"main/0xC0000", m_dir / "MASTER" / "web_files_dali.bin"},
                   {"esp32/0x110000", m_dir / "MASTER" / "Sim40217_ESP32.sim"},
                   {"esp32/0x350000", m_dir / "MASTER" / "web_files_dali.bin"}};
        writeFile(m_files[0].second, randomData(360 * 1024, 1));
        writeFile(m_files[1].second, randomData(96 * 1024, 2));
        writeFile(m_files[2].second, randomData(64 * 1024, 3));
        for (int i = 0; i < gateways; ++i) {
            const fs::path config = m_dir / ("Gateway" + std::to_string(i + 1));
            fs::copy(fs::path(TESSARON_EXAMPLES_DIR) / "Plant1", config,
                     fs::copy_options::recursive);
            std::string parGen = readFile(config / "ParGen.xml");
            const std::string last = std::to_string(i + 2);
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP1>[^<]*<"), "<MTCPs_IP1>127<");
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP2>[^<]*<"), "<MTCPs_IP2>0<");
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP3>[^<]*<"), "<MTCPs_IP3>0<");
            parGen = std::regex_replace(parGen, std::regex("<MTCPs_IP4>[^<]*<"),
                                        "<MTCPs_IP4>" + last + "<");
            writeFile(config / "ParGen.xml", parGen);
            m_configs.push_back(config);
            m_servers.push_back(
                std::make_unique<AtftpdServer>(m_dir / "served" / address(i), address(i), kPort));
        }
    }

    bool running() const {
        return std::all_of(m_servers.begin(), m_servers.end(),
                           [](const auto& s) { return s->running(); });
    }

    // A fleet file of the first `count` gateways.
    fs::path fleet(int count) {
        std::string text = "configuration,option\n";
        for (int i = 0; i < count; ++i) {
            text += m_configs[static_cast<std::size_t>(i)].filename().string() + ",all\n";
        }
        const fs::path file = m_dir / ("fleet-" + std::to_string(count) + ".csv");
        writeFile(file, text);
        return file;
    }

    // The floor's manifest for the first `count` gateways (the images as the program wrote
    // them in its first run).
    fs::path manifest(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            for (const auto& [remote, local] : files(i)) {
                text += address(i) + " " + remote + " " + local.string() + "\n";
            }
        }
        const fs::path file = m_dir / ("manifest-" + std::to_string(count));
        writeFile(file, text);
        return file;
    }

    // Every file in its place on the first `count` servers, then cleared for the next run.
    bool landedAndCleared(int count) {
        bool ok = true;
        for (int i = 0; i < count; ++i) {
            for (const auto& [remote, local] : files(i)) {
                const fs::path served = m_dir / "served" / address(i) / remote;
                if (!fs::exists(served) || readFile(served) != readFile(local)) {
                    std::fprintf(stderr, "%s %s: not written\n", address(i).c_str(),
                                 remote.c_str());
                    ok = false;
                }
                std::error_code ec;
                fs::remove(served, ec);
            }
        }
        return ok;
    }

    const fs::path& dir() const { return m_dir.path(); }
    fs::path master() const { return m_dir / "MASTER"; }

private:
    std::vector<std::pair<std::string, fs::path>> files(int i) const {
        auto out = m_files;
        const fs::path bin = m_configs[static_cast<std::size_t>(i)] / "bin";
        out.push_back({"main/0x66000", bin / "bank.bin"});
        out.push_back({"esp32/0x09000", bin / "bank_ESP32_1.bin"});
        out.push_back({"esp32/0x310000", bin / "bank_ESP32_2.bin"});
        return out;
    }

    TempDir m_dir;
    std::vector<std::pair<std::string, fs::path>> m_files;
    std::vector<fs::path> m_configs;
    std::vector<std::unique_ptr<AtftpdServer>> m_servers;
};

} // namespace

int main(int argc, char** argv) {
    int reps = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: tessaron-fleet-bench [--reps N]\n");
            return 2;
        }
    }
    if (!haveAtftpd()) {
        std::fprintf(stderr, "atftpd is not installed (scripts/install-deps.sh)\n");
        return 2;
    }
    const fs::path cli = TESSARON_CLI_PATH;
    const fs::path floor = TESSARON_FLEET_FLOOR_PATH;
    bool failed = false;
    std::vector<double> single, parallel, sequential, floorWall, cpuSingle, cpuPerGateway;
    std::vector<double> vsSingle, vsSequential, vsFloor, cpuRatio;
    {
        Site site(kGateways);
        if (!site.running()) {
            std::fprintf(stderr, "atftpd did not start on 127.0.0.2 to 127.0.0.33 port 2008 "
                                 "(taken?)\n");
            return 2;
        }
        const fs::path one = site.fleet(1);
        const fs::path all = site.fleet(kGateways);
        const std::string master = site.master().string();
        const auto fleet = [&](const fs::path& file, int parallelism, int count) {
            const Measured m =
                measure(cli,
                        {"fleet", file.string(), "--parallel", std::to_string(parallelism),
                         "--master", master, "--report", (site.dir() / "report.csv").string()},
                        site.dir() / "out");
            const std::string expected =
                std::to_string(count) + " of " + std::to_string(count) + " gateways updated\n";
            if (m.status != 0 || m.out != expected || !site.landedAndCleared(count)) {
                std::fprintf(stderr, "fleet of %d failed: %s%s\n", count, m.out.c_str(),
                             m.err.c_str());
                failed = true;
            }
            return m;
        };
        // Every configuration's images exist from here on: the floor's manifest names them.
        fleet(all, kGateways, kGateways);
        const fs::path manifest = site.manifest(kGateways);
        for (int rep = 0; rep < reps; ++rep) {
            const Measured s = fleet(one, 1, 1);
            const Measured p = fleet(all, kGateways, kGateways);
            const Measured f =
                measure(floor, {manifest.string(), std::to_string(kPort)}, site.dir() / "out");
            double floorSeconds = 0;
            int verified = 0;
            if (f.status != 0 ||
                std::sscanf(f.out.c_str(), "%lf %d", &floorSeconds, &verified) != 2 ||
                verified != kGateways * 7 || !site.landedAndCleared(kGateways)) {
                std::fprintf(stderr, "floor failed: %s%s\n", f.out.c_str(), f.err.c_str());
                failed = true;
            }
            single.push_back(s.wall);
            parallel.push_back(p.wall);
            floorWall.push_back(f.wall);
            cpuSingle.push_back(s.cpu);
            cpuPerGateway.push_back(p.cpu / kGateways);
            vsSingle.push_back(p.wall / s.wall);
            vsFloor.push_back(p.wall / f.wall);
            cpuRatio.push_back(p.cpu / kGateways / s.cpu);
            if (rep < 3) {
                const Measured q = fleet(all, 1, kGateways);
                sequential.push_back(q.wall);
                vsSequential.push_back(q.wall / p.wall);
            }
        }
    }
    std::printf("one gateway alone            %8.3f s wall, %.3f s CPU\n", median(single),
                median(cpuSingle));
    std::printf("32 at --parallel 32          %8.3f s wall, %.3f s CPU per gateway\n",
                median(parallel), median(cpuPerGateway));
    std::printf("32 one after another         %8.3f s wall\n", median(sequential));
    std::printf("floor, 32 at once            %8.3f s wall\n", median(floorWall));
    std::printf("parallel / alone             %8.2f x  (target <= 2)\n", median(vsSingle));
    std::printf("one after another / parallel %8.2f x  (target >= 10)\n", median(vsSequential));
    std::printf("CPU per gateway / alone      %8.2f x  (target <= 1)\n", median(cpuRatio));
    std::printf("parallel / floor             %8.2f x\n", median(vsFloor));
    std::fflush(stdout);

    // 64 gateways at --parallel 64: every one updated, every file in its place.
    bool correct64 = false;
    {
        Site site(kCorrectnessGateways);
        if (site.running()) {
            const Measured m = measure(cli,
                                       {"fleet", site.fleet(kCorrectnessGateways).string(),
                                        "--parallel", "64", "--master", site.master().string(),
                                        "--report", (site.dir() / "report.csv").string()},
                                       site.dir() / "out");
            correct64 = m.status == 0 && m.out == "64 of 64 gateways updated\n" &&
                        site.landedAndCleared(kCorrectnessGateways);
            std::printf("64 at --parallel 64          %8.3f s wall, %s\n", m.wall,
                        correct64 ? "every file in place" : "NOT CORRECT");
        } else {
            std::printf("64 at --parallel 64: atftpd did not start on 127.0.0.2 to 127.0.0.65\n");
        }
    }
    const bool met =
        median(vsSingle) <= 2 && median(vsSequential) >= 10 && median(cpuRatio) <= 1 && correct64;
    std::printf("targets: %s\n", failed ? "NOT MEASURED (a run failed)" : met ? "met" : "MISSED");
    return failed || !met ? 1 : 0;
}
