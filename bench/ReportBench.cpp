// tessaron-cli report of a maximal configuration (64 devices, 256 enabled rules, 255
// functions), as HTML and as PDF, against tessaron-cli build of the same configuration: both
// are whole runs of the program, one after the other, so the ratio says what a report costs
// beside the build it describes (the report builds the images too, writing none of them).
#include "Interleaved.h"
#include "support/MaximalConfiguration.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Workspace {
    Workspace() {
        fs::create_directories(config);
        testing_support::MaximalConfiguration().write(config);
    }
    testing_support::TempDir tmp;
    fs::path config = tmp.path() / "Maximal";
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// One run of the command; false when it failed or left no file of the expected size.
bool reportOnce(const fs::path& out, std::uintmax_t atLeast) {
    fs::remove(out);
    const auto run = testing_support::runProgram(
        TESSARON_CLI_PATH, {"report", workspace().config.string(), out.string()});
    return run.status == 0 && sizeOf(out) >= atLeast;
}

bool buildOnce() {
    const fs::path bank = workspace().config / "bin" / "bank.bin";
    fs::remove(bank);
    const auto run =
        testing_support::runProgram(TESSARON_CLI_PATH, {"build", workspace().config.string()});
    return run.status == 0 && sizeOf(bank) == 10496;
}

void reportAgainstBuild(benchmark::State& st, const char* file, std::uintmax_t atLeast) {
    const fs::path out = workspace().tmp.path() / file;
    bench_support::Interleaved pairs;
    for (auto _ : st) {
        const double report = bench_support::seconds([&] { return reportOnce(out, atLeast); });
        const double build = bench_support::seconds(buildOnce);
        if (report < 0 || build < 0) {
            st.SkipWithError("a run failed or wrote nothing");
            return;
        }
        pairs.add(report, build);
    }
    pairs.report(st);
    st.counters["bytes"] = static_cast<double>(sizeOf(out));
}

// The HTML of every row is some 90 kB, the PDF of its pages some 200 kB.
void BM_ReportHtmlAgainstBuild(benchmark::State& st) {
    reportAgainstBuild(st, "report.html", 80000);
}
BENCHMARK(BM_ReportHtmlAgainstBuild)->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_ReportPdfAgainstBuild(benchmark::State& st) {
    reportAgainstBuild(st, "report.pdf", 100000);
}
BENCHMARK(BM_ReportPdfAgainstBuild)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
