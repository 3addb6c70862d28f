// Transfer benchmark of the updater's TFTP client: 1 MiB and 4 MiB written to atftpd through
// the fault proxy with 1 ms delay each way, clean and with 1 % loss. Each run of the windowed
// client (blksize 1428, windowsize 16) is paired with, interleaved:
//   - the same client forced to windowsize 1 (lock-step),
//   - curl -T (libcurl's TFTP) on the same link,
//   - the floor: tessaron-tftp-floor, the same windows of bytes over the same link to a bare
//     responder, nothing more.
// Reports the median of the pair ratios and checks the targets: lock-step / windowed >= 5
// clean, curl / windowed >= 20 with 1 % loss, windowed / floor <= 1.5 clean, and windowed
// within 1.5 x of the link's bound, size / (window x block / round trip). Then the lock-step
// peer, tftpd-hpa with every option refused: its write at 1 % loss within 3 x the same write
// clean, with the lock-step floor and the read-back's time beside it. Every write is checked
// byte for byte on the server, every read-back against the file.
//
//   tessaron-tftp-bench [--reps N] [--curl-reps N] [--sizes 1,4] [--lock-step-mib N]
//                       [--no-curl]
// (--sizes 0 leaves out the atftpd part, --lock-step-mib 0 the lock-step peer.)
#include "support/AtftpdServer.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"
#include "tftp/TftpClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

using namespace testing_support;

namespace {

constexpr int kDelayUs = 1000;
constexpr int kBlock = 1428;
constexpr int kWindow = 16;

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool landed(const std::filesystem::path& file, const std::string& data) {
    for (int i = 0; i < 300; ++i) {
        if (readFile(file) == data) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Seconds of one write by the client through a fresh proxy; negative when it failed.
double clientRun(const TftpServerProcess& server, const std::filesystem::path& root,
                 const std::string& data, int window, double loss, std::uint32_t seed,
                 const std::string& name, double* readBackSecs = nullptr) {
    std::filesystem::remove(root / name);
    const LinkFaults faults{loss, 0, 0, kDelayUs};
    UdpFaultProxy proxy(server.port(), faults, faults, seed);
    tftp::Settings s;
    s.windowSize = window;
    tftp::Client client(s);
    const auto bytes = std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const auto t0 = std::chrono::steady_clock::now();
    const tftp::Result r = client.write("127.0.0.1", proxy.port(), name, bytes);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok() || !landed(root / name, data)) {
        std::fprintf(stderr, "client write failed: %s\n", r.message.c_str());
        return -1;
    }
    if (readBackSecs) {
        tftp::Bytes back;
        const auto t1 = std::chrono::steady_clock::now();
        const tftp::Result rb = client.read("127.0.0.1", proxy.port(), name, back, data.size());
        *readBackSecs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        if (!rb.ok() || std::string(back.begin(), back.end()) != data) {
            std::fprintf(stderr, "client read-back failed: %s\n", rb.message.c_str());
            return -1;
        }
    }
    return secs;
}

double curlRun(const AtftpdServer& server, const std::filesystem::path& root,
               const std::filesystem::path& local, const std::string& data, double loss,
               std::uint32_t seed) {
    std::filesystem::remove(root / "main/curl");
    const LinkFaults faults{loss, 0, 0, kDelayUs};
    UdpFaultProxy proxy(server.port(), faults, faults, seed);
    const std::string url = "tftp://127.0.0.1:" + std::to_string(proxy.port()) + "/main/curl";
    const auto t0 = std::chrono::steady_clock::now();
    const ProgramRun r = runProgram("/usr/bin/curl", {"-s", "-T", local.string(), url});
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.status != 0 || !landed(root / "main/curl", data)) {
        std::fprintf(stderr, "curl failed (status %d)\n", r.status);
        return -1;
    }
    return secs;
}

double floorRun(std::size_t size, double loss, std::uint32_t seed, int block = kBlock,
                int window = kWindow) {
    std::ostringstream l;
    l << loss;
    const ProgramRun r =
        runProgram(TESSARON_TFTP_FLOOR_PATH,
                   {std::to_string(size), std::to_string(block), std::to_string(window),
                    std::to_string(kDelayUs), l.str(), std::to_string(seed)});
    double secs = -1;
    unsigned long long acked = 0;
    if (r.status != 0 || std::sscanf(r.out.c_str(), "%lf %llu", &secs, &acked) != 2 ||
        acked != size) {
        std::fprintf(stderr, "floor failed: %s\n", r.out.c_str());
        return -1;
    }
    return secs;
}

// The lock-step peer (tftpd-hpa with every option refused: 512-byte blocks, one at a time, as
// a small boot loader): the write at 1 % loss against the same write clean, interleaved, and
// the read-back at 1 % loss beside it. Target: lossy / clean <= 3. False when it was missed.
bool lockStepSection(const std::filesystem::path& dir, int mib, int reps, bool& failed) {
    if (!haveTftpdHpa()) {
        std::printf("lock-step peer: tftpd-hpa is not unpacked (scripts/install-deps.sh)\n");
        failed = true;
        return false;
    }
    TftpdHpaServer server(dir / "hpa", {"--create", "--refuse", "blksize", "--refuse", "tsize",
                                        "--refuse", "timeout"});
    if (!server.running()) {
        std::printf("lock-step peer: tftpd-hpa did not start\n");
        failed = true;
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(mib) << 20;
    const std::string data = randomData(size, static_cast<std::uint32_t>(mib + 100));
    std::vector<double> clean, lossy, back, fl, ratio;
    for (int rep = 0; rep < reps; ++rep) {
        const auto seed = static_cast<std::uint32_t>(rep + 1);
        const double c = clientRun(server, dir / "hpa", data, kWindow, 0, seed, "main/lock");
        double b = 0;
        const double l = clientRun(server, dir / "hpa", data, kWindow, 0.01, seed, "main/lock", &b);
        const double f = floorRun(size, 0.01, seed, 512, 1);
        if (c <= 0 || l <= 0 || f <= 0) {
            failed = true;
            continue;
        }
        clean.push_back(c);
        lossy.push_back(l);
        back.push_back(b);
        fl.push_back(f);
        ratio.push_back(l / c);
    }
    std::printf("lock-step peer (tftpd-hpa, options refused), %d MiB, 1 ms each way:\n"
                "  write clean %.3fs, write 1 %% loss %.3fs (%.2fx clean, target <= 3), floor "
                "1 %% loss %.3fs; read-back 1 %% loss %.3fs\n",
                mib, median(clean), median(lossy), median(ratio), median(fl), median(back));
    std::fflush(stdout);
    return !ratio.empty() && median(ratio) <= 3;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 5;
    int curlReps = 1;
    bool curl = true;
    std::vector<int> sizesMiB = {1, 4};
    int lockStepMiB = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--curl-reps" && i + 1 < argc) {
            curlReps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--lock-step-mib" && i + 1 < argc) {
            lockStepMiB = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--no-curl") {
            curl = false;
        } else if (a == "--sizes" && i + 1 < argc) {
            sizesMiB.clear();
            std::stringstream s(argv[++i]);
            for (std::string part; std::getline(s, part, ',');) {
                if (std::atoi(part.c_str()) > 0) {
                    sizesMiB.push_back(std::atoi(part.c_str()));
                }
            }
        } else {
            std::fprintf(stderr, "usage: tessaron-tftp-bench [--reps N] [--curl-reps N] "
                                 "[--sizes 1,4] [--lock-step-mib N] [--no-curl]\n");
            return 2;
        }
    }
    if (!haveAtftpd()) {
        std::fprintf(stderr, "atftpd is not installed (scripts/install-deps.sh)\n");
        return 2;
    }
    TempDir dir;
    AtftpdServer server(dir / "root");
    if (!server.running()) {
        std::fprintf(stderr, "atftpd did not start\n");
        return 2;
    }
    bool allMet = true;
    bool failed = false;
    std::printf("%-6s %-5s %10s %10s %10s %10s %9s %9s %9s\n", "size", "loss", "windowed",
                "lock-step", "curl", "floor", "lock/win", "curl/win", "win/floor");
    for (int mib : sizesMiB) {
        const std::size_t size = static_cast<std::size_t>(mib) << 20;
        const std::string data = randomData(size, static_cast<std::uint32_t>(mib));
        const auto local = dir / ("local-" + std::to_string(mib));
        writeFile(local, data);
        // The link's bound: size / (window x block / round trip), round trip 2 x 1 ms.
        const double bound = static_cast<double>(size) / (kWindow * kBlock / (2 * kDelayUs * 1e-6));
        double cleanWindowed = 0;
        for (double loss : {0.0, 0.01}) {
            std::vector<double> win, lock, cu, fl, lockRatio, curlRatio, floorRatio;
            for (int rep = 0; rep < reps; ++rep) {
                const auto seed = static_cast<std::uint32_t>(rep + 1);
                const double w =
                    clientRun(server, dir / "root", data, kWindow, loss, seed, "main/windowed");
                const double l =
                    clientRun(server, dir / "root", data, 1, loss, seed, "main/lockstep");
                const double f = floorRun(size, loss, seed);
                if (w <= 0 || l <= 0 || f <= 0) {
                    failed = true;
                    continue;
                }
                win.push_back(w);
                lock.push_back(l);
                fl.push_back(f);
                lockRatio.push_back(l / w);
                floorRatio.push_back(w / f);
                if (curl && rep < curlReps) {
                    const double c = curlRun(server, dir / "root", local, data, loss, seed);
                    if (c <= 0) {
                        failed = true;
                        continue;
                    }
                    cu.push_back(c);
                    curlRatio.push_back(c / w);
                }
            }
            std::printf("%3d MiB %4.0f%% %9.3fs %9.3fs %9.3fs %9.3fs %8.1fx %8.1fx %8.2fx\n", mib,
                        loss * 100, median(win), median(lock), median(cu), median(fl),
                        median(lockRatio), median(curlRatio), median(floorRatio));
            std::fflush(stdout);
            if (loss == 0) {
                cleanWindowed = median(win);
                allMet = allMet && median(lockRatio) >= 5 && median(floorRatio) <= 1.5;
            } else if (curl) {
                allMet = allMet && median(curlRatio) >= 20;
            }
        }
        std::printf("        windowed clean / bound size/(16 x 1428 / 2 ms) = %.3fs / %.3fs = "
                    "%.2fx\n",
                    cleanWindowed, bound, cleanWindowed / bound);
        allMet = allMet && cleanWindowed / bound <= 1.5;
    }
    if (lockStepMiB > 0) {
        allMet = lockStepSection(dir.path(), lockStepMiB, reps, failed) && allMet;
    }
    std::printf("targets (lock/win >= 5 clean, curl/win >= 20 at 1 %%, win/floor and "
                "win/bound <= 1.5 clean, lock-step peer 1 %% / clean <= 3): %s\n",
                failed   ? "NOT MEASURED (a run failed)"
                : allMet ? "met"
                         : "MISSED");
    return failed ? 1 : allMet ? 0 : 1;
}
