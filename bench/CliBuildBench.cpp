// `tessaron-cli build` on a maximal configuration as a whole process (start, relocations, the
// English table, the documents, the images and their flushes) against a floor program that
// parses the same three documents with pugixml and writes three files of the images' sizes as
// one set (bench/probes/build_floor.cpp), interleaved. The figure is the CPU time of the
// process (user and system, from wait4), with the wall time beside it.
#include "MaximalDocuments.h"
#include "Verdicts.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPairs = 41;

struct Run {
    double wallS = -1;
    double cpuS = -1;
};

// Runs a program to its end with its output discarded; wallS stays -1 when it failed.
Run runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return run;
    }
    run.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    run.cpuS = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

void BM_CliBuildWholeProcess(benchmark::State& st) {
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessaron-bench-cli-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    if (!bench_support::writeMaximalDocuments(dir)) {
        bench_support::fail(st, "documents not written");
        return;
    }
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::vector<std::string> program = {(bin / "tessaron-cli").string(), "build",
                                              dir.string()};
    const std::vector<std::string> floor = {(bin / "bench-build-floor").string(), dir.string()};
    // A first run of each warms the file cache and creates the folders.
    if (runProcess(program).wallS < 0 || runProcess(floor).wallS < 0) {
        bench_support::fail(st, "tessaron-cli build or its floor failed");
        return;
    }
    std::vector<double> cpuRatio;
    std::vector<double> wallRatio;
    std::vector<double> programCpu;
    std::vector<double> floorCpu;
    for (auto _ : st) {
        const Run p = runProcess(program);
        const Run f = runProcess(floor);
        if (p.wallS < 0 || f.wallS < 0 || f.cpuS <= 0) {
            bench_support::fail(st, "tessaron-cli build or its floor failed");
            return;
        }
        cpuRatio.push_back(p.cpuS / f.cpuS);
        programCpu.push_back(p.cpuS);
        floorCpu.push_back(f.cpuS);
        wallRatio.push_back(p.wallS / f.wallS);
        st.SetIterationTime(p.wallS);
    }
    // The work happened: the images are there, of their sizes.
    for (const auto& [name, size] :
         {std::pair{"bank.bin", 10496}, std::pair{"bank_ESP32_1.bin", 2048},
          std::pair{"bank_ESP32_2.bin", 8448}}) {
        std::error_code ec;
        if (std::filesystem::file_size(dir / "bin" / name, ec) !=
                static_cast<std::uintmax_t>(size) ||
            ec) {
            bench_support::fail(st, std::string("no ") + name + " of its size");
            return;
        }
    }
    st.counters["cpu_ratio"] = bench_support::quantile(cpuRatio, 0.5);
    st.counters["wall_ratio"] = bench_support::quantile(wallRatio, 0.5);
    st.counters["cpu_ms"] = bench_support::quantile(programCpu, 0.5) * 1e3;
    st.counters["floor_cpu_ms"] = bench_support::quantile(floorCpu, 0.5) * 1e3;
    const std::string floorName = "pugixml parse, 3 files as one set";
    bench_support::verdicts().push_back(
        {"tessaron-cli build, maximal, whole process, CPU", floorName, "-", cpuRatio});
    bench_support::verdicts().push_back(
        {"tessaron-cli build, maximal, whole process, wall", floorName, "-", wallRatio});
}
BENCHMARK(BM_CliBuildWholeProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPairs);

} // namespace
