// What a user waits for, each in a fresh process beside a floor program that does the same
// visible work with nothing but Qt Widgets (bench/probes): the start of the configurator to its
// first painted main window, and on to the first idle moment after it (the work the window leaves
// for after its frame done), against a program showing one label, and the first opening of DALI
// Access on full documents to its first painted frame and on to the first idle moment after it
// (when the user can act) against a bare dialog of the same modality with a table of the same
// shape, painted with the same number of threads. The windows are shown on QT_QPA_PLATFORM's
// platform (offscreen when it is unset), and every figure is labelled with it. The two programs run
// interleaved (program, floor, program, floor ...); the figures are medians, the ratios medians of
// the pairs' ratios.
#include "DaliBenchDocuments.h"
#include "Verdicts.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPairs = 15;

struct Report {
    long long atNs = 0;        // CLOCK_MONOTONIC at the first frame
    long long regionNs = 0;    // the measured region, when the probe measures one
    long peakKiB = 0;          // VmHWM
    long long cpuNs = 0;       // the process's CPU time up to the first frame
    long long regionCpuNs = 0; // the CPU time of the region
    long long idleNs = 0;      // the region up to the first idle moment after the frame (without a
                               // region: CLOCK_MONOTONIC at that moment)
    long long idleCpuNs = 0;   // its CPU time (without a region: the process's up to it)
};

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::filesystem::path probe(const char* name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() /
                ("tessaron-bench-frame-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// Runs one probe to its end. Returns false with `error` set when it did not start, failed, or
// wrote no report: a run whose frame was never painted is never counted.
bool runProbe(const std::vector<std::string>& args, const std::filesystem::path& reportFile,
              long long& spawnedNs, Report& report, std::string& error,
              std::string* output = nullptr) {
    std::filesystem::remove(reportFile);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string outFile = reportFile.string() + ".out";
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string errFile = reportFile.string() + ".err";
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    spawnedNs = nowNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "cannot start " + args[0];
        return false;
    }
    // A probe that never paints (a modal message in the way, say) is stopped after a minute.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (nowNs() - spawnedNs > 60000000000LL) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            error = args[0] + " painted no frame within a minute";
            return false;
        }
        usleep(200);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream err(errFile);
        const std::string messages((std::istreambuf_iterator<char>(err)),
                                   std::istreambuf_iterator<char>());
        error = args[0] + " failed (status " + std::to_string(status) + "): " + messages;
        return false;
    }
    if (output) {
        std::ifstream out(outFile);
        std::getline(out, *output);
        return !output->empty() || (error = args[0] + " printed nothing", false);
    }
    std::ifstream in(reportFile);
    if (!(in >> report.atNs >> report.regionNs >> report.peakKiB >> report.cpuNs >>
          report.regionCpuNs >> report.idleNs >> report.idleCpuNs) ||
        report.peakKiB <= 0 || report.atNs < spawnedNs || report.cpuNs <= 0 || report.idleNs <= 0 ||
        report.idleCpuNs <= 0) {
        error = args[0] + " wrote no report: its first frame was not painted";
        return false;
    }
    return true;
}

struct Samples {
    std::vector<double> programMs, floorMs, ratio, programCpuMs, floorCpuMs, cpuRatio, programMiB,
        floorMiB, memoryRatio;

    // Wall times, CPU times (ns) and peak memories (KiB) of one pair.
    void add(double p, double f, long long pc, long long fc, long pk, long fk) {
        programMs.push_back(p);
        floorMs.push_back(f);
        ratio.push_back(p / f);
        programCpuMs.push_back(static_cast<double>(pc) / 1e6);
        floorCpuMs.push_back(static_cast<double>(fc) / 1e6);
        cpuRatio.push_back(static_cast<double>(pc) / static_cast<double>(fc));
        programMiB.push_back(static_cast<double>(pk) / 1024.0);
        floorMiB.push_back(static_cast<double>(fk) / 1024.0);
        memoryRatio.push_back(static_cast<double>(pk) / static_cast<double>(fk));
    }
    void report(benchmark::State& st) const {
        st.counters["ms"] = median(programMs);
        st.counters["floor_ms"] = median(floorMs);
        st.counters["ratio"] = median(ratio);
        st.counters["cpu_ms"] = median(programCpuMs);
        st.counters["floor_cpu_ms"] = median(floorCpuMs);
        st.counters["cpu_ratio"] = median(cpuRatio);
        st.counters["MiB"] = median(programMiB);
        st.counters["floor_MiB"] = median(floorMiB);
        st.counters["MiB_ratio"] = median(memoryRatio);
    }
};

// One pair per iteration; the iteration's time is the program's.
void BM_StartToFirstFrame(benchmark::State& st) {
    const std::string platform = bench_support::qtPlatform();
    const TempFolder work;
    const std::string program = probe("bench-startup-program").string();
    const std::string floor = probe("bench-startup-floor").string();
    const std::string workspace = (work.dir() / "workspace").string();
    std::filesystem::create_directories(workspace);
    const auto reportFile = work.dir() / "report";
    Samples samples;
    Samples idle;
    std::string error;
    long long spawned = 0;
    Report p;
    Report f;
    // A first run of each creates the workspace and warms the file cache.
    if (!runProbe({program, workspace, reportFile.string()}, reportFile, spawned, p, error) ||
        !runProbe({floor, reportFile.string()}, reportFile, spawned, f, error)) {
        bench_support::fail(st, error);
        return;
    }
    for (auto _ : st) {
        long long ps = 0;
        long long fs = 0;
        if (!runProbe({program, workspace, reportFile.string()}, reportFile, ps, p, error) ||
            !runProbe({floor, reportFile.string()}, reportFile, fs, f, error)) {
            bench_support::fail(st, error);
            return;
        }
        const double pms = static_cast<double>(p.atNs - ps) / 1e6;
        const double fms = static_cast<double>(f.atNs - fs) / 1e6;
        samples.add(pms, fms, p.cpuNs, f.cpuNs, p.peakKiB, f.peakKiB);
        // The whole process's report: the idle moment's clock and CPU time, not a region's.
        idle.add(static_cast<double>(p.idleNs - ps) / 1e6, static_cast<double>(f.idleNs - fs) / 1e6,
                 p.idleCpuNs, f.idleCpuNs, p.peakKiB, f.peakKiB);
        st.SetIterationTime(pms / 1000.0);
    }
    samples.report(st);
    st.counters["idle_ms"] = median(idle.programMs);
    st.counters["floor_idle_ms"] = median(idle.floorMs);
    st.counters["idle_ratio"] = median(idle.ratio);
    st.counters["idle_cpu_ratio"] = median(idle.cpuRatio);
    st.SetLabel(platform);
    const std::string fair = "a bare label program";
    auto& rows = bench_support::verdicts();
    rows.push_back({"start to first frame, wall", fair, platform, samples.ratio});
    rows.push_back({"start to first frame, CPU", fair, platform, samples.cpuRatio});
    rows.push_back({"start to first idle, wall", fair, platform, idle.ratio});
    rows.push_back({"start to first idle, CPU", fair, platform, idle.cpuRatio});
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

void BM_DaliAccessOpening(benchmark::State& st) {
    const std::string platform = bench_support::qtPlatform();
    const bench_support::FullDaliFolder documents;
    const TempFolder work;
    if (!documents.ok()) {
        bench_support::fail(st, "documents not written");
        return;
    }
    const std::string program = probe("bench-dali-program").string();
    const std::string floor = probe("bench-dali-floor").string();
    const std::string dir = documents.dir().string();
    const auto reportFile = work.dir() / "report";
    std::string error;
    long long spawned = 0;
    Report p;
    Report f;
    // The paint threads, the modality and the shape of the table the dialog shows first, for
    // the floor (also the warm-up run).
    std::string layout;
    if (!runProbe({program, dir, "--layout"}, reportFile, spawned, p, error, &layout)) {
        bench_support::fail(st, error);
        return;
    }
    std::vector<std::string> floorArgs = {floor, reportFile.string()};
    std::istringstream fields(layout);
    for (std::string field; fields >> field;) {
        floorArgs.push_back(field);
    }
    if (floorArgs.size() < 14 || !runProbe(floorArgs, reportFile, spawned, f, error)) {
        bench_support::fail(st, "floor did not run: " + error);
        return;
    }
    Samples frame;
    Samples idle;
    for (auto _ : st) {
        if (!runProbe({program, dir, reportFile.string()}, reportFile, spawned, p, error) ||
            !runProbe(floorArgs, reportFile, spawned, f, error)) {
            bench_support::fail(st, error);
            return;
        }
        frame.add(static_cast<double>(p.regionNs) / 1e6, static_cast<double>(f.regionNs) / 1e6,
                  p.regionCpuNs, f.regionCpuNs, p.peakKiB, f.peakKiB);
        const double pms = static_cast<double>(p.idleNs) / 1e6;
        idle.add(pms, static_cast<double>(f.idleNs) / 1e6, p.idleCpuNs, f.idleCpuNs, p.peakKiB,
                 f.peakKiB);
        st.SetIterationTime(pms / 1000.0);
    }
    idle.report(st);
    st.counters["frame_ms"] = median(frame.programMs);
    st.counters["floor_frame_ms"] = median(frame.floorMs);
    st.counters["frame_ratio"] = median(frame.ratio);
    st.counters["frame_cpu_ratio"] = median(frame.cpuRatio);
    st.SetLabel(platform + ", table " + layout);
    const std::string fair = "a bare modal dialog with one table";
    auto& rows = bench_support::verdicts();
    rows.push_back({"DALI Access, opening to first idle, wall", fair, platform, idle.ratio});
    rows.push_back({"DALI Access, opening to first idle, CPU", fair, platform, idle.cpuRatio});
    rows.push_back({"DALI Access, opening to first frame, wall", fair, platform, frame.ratio});
    rows.push_back({"DALI Access, opening to first frame, CPU", fair, platform, frame.cpuRatio});
}
BENCHMARK(BM_DaliAccessOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

} // namespace
