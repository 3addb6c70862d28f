// Start-up of the configurator to its first shown main window, beside a bare Qt Widgets
// window with one label, each in a process of its own so that peak memory is its own too.
#include "app/AppState.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void waitUntilExposed(QWidget& w) {
    w.show();
    while (!(w.windowHandle() && w.windowHandle()->isExposed())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

std::filesystem::path selfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// The peak resident memory of this process in KiB (VmHWM): the child's own, which a parent's
// wait4 cannot tell apart from what the parent had when it spawned the child.
long ownPeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Runs one child to its first shown window; returns seconds, sets the child's peak KiB.
double runChild(const char* mode, const std::filesystem::path& workspace, long& peakKiB) {
    const std::string self = selfPath().string();
    std::string arg = std::string("--startup-child=") + mode;
    std::string ws = workspace.string();
    std::string report = (workspace / (std::string("peak-") + mode)).string();
    char* argv[] = {const_cast<char*>(self.c_str()), arg.data(), ws.data(), report.data(), nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    std::ifstream in(report);
    in >> peakKiB;
    return std::chrono::duration<double>(end - start).count();
}

void startupBenchmark(benchmark::State& st, const char* mode) {
    const auto workspace = std::filesystem::temp_directory_path() /
                           ("tessaron-bench-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(workspace);
    long peak = 0;
    for (auto _ : st) {
        const double seconds = runChild(mode, workspace, peak);
        if (seconds < 0) {
            st.SkipWithError("child did not start");
            break;
        }
        st.SetIterationTime(seconds);
    }
    st.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    std::filesystem::remove_all(workspace);
}

} // namespace

int startupChild(const char* mode, int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string workspace = argc >= 3 ? argv[2] : "/tmp";
    if (std::string(mode) == "bare") {
        QLabel label(QStringLiteral("Hello"));
        waitUntilExposed(label);
    } else {
        Q_INIT_RESOURCE(resources);
        app::AppState state;
        state.Exe_Dir = workspace;
        Windows windows(state);
        waitUntilExposed(*windows.FTessaroneFirmWare);
    }
    if (argc >= 4) {
        std::ofstream(argv[3]) << ownPeakKiB();
    }
    std::_Exit(0); // the measurement ends at the first shown window
}

BENCHMARK_CAPTURE(startupBenchmark, bare_qt_window, "bare")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(startupBenchmark, configurator, "configurator")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
