// tessaron-cli report of a maximal configuration with long names (64 devices, 256 enabled
// rules, 255 functions named in some 60 characters), as HTML and as PDF, against its floor,
// bench/probes/report_floor.cpp: a program of its own, linking nothing but Qt Gui, that lays
// out and draws tables of ready-made text of the report's shape (the same rows, columns and
// mean cell length, the same fonts) on a PDF, or writes an HTML file of the report's size. The two
// run one after the other, the median of the pairs' ratios is the figure; `tessaron-cli build` of
// the same configuration is run in each pair too, as an extra figure: what a report costs beside
// the build it describes.
#include "Interleaved.h"
#include "Verdicts.h"
#include "support/MaximalConfiguration.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "lang/StringTable.h"
#include "report/Report.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Workspace {
    Workspace() {
        fs::create_directories(config);
        testing_support::MaximalConfiguration::withLongNames().write(config);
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

// The shape of every table the report of the maximal configuration holds, as the floor takes
// it: ROWSxCOLUMNS:MEAN_CELL_LENGTH:HEADER.
std::vector<std::string> reportShapes() {
    lang::StringTable table;
    table.Fill_English_Table();
    const report::Report r =
        report::buildReport(workspace().config, table, {"now", "English", '.'});
    std::vector<std::string> shapes;
    for (const report::Section& s : r.sections) {
        for (const report::Part& p : s.parts) {
            if (p.table.rows.empty()) {
                continue;
            }
            const bool header = !p.table.header.empty();
            const std::size_t columns = header ? p.table.header.size() : p.table.rows[0].size();
            std::size_t cells = 0;
            std::size_t bytes = 0;
            for (const auto& row : p.table.rows) {
                for (const std::string& cell : row) {
                    ++cells;
                    bytes += cell.size();
                }
            }
            shapes.push_back(std::to_string(p.table.rows.size()) + "x" + std::to_string(columns) +
                             ":" + std::to_string(cells ? bytes / cells : 0) + ":" +
                             (header ? "1" : "0"));
        }
    }
    return shapes;
}

// One run of `program` with `args`; false when it failed or left no file of at least `atLeast`
// bytes at `out`.
bool runOnce(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
             std::uintmax_t atLeast) {
    fs::remove(out);
    const auto run = testing_support::runProgram(program, args);
    return run.status == 0 && sizeOf(out) >= atLeast;
}

bool buildOnce() {
    const fs::path bank = workspace().config / "bin" / "bank.bin";
    fs::remove(bank);
    const auto run =
        testing_support::runProgram(TESSARON_CLI_PATH, {"build", workspace().config.string()});
    return run.status == 0 && sizeOf(bank) == 10496;
}

// The PDF's pages as pdfinfo counts them; 0 when it cannot tell.
int pagesOf(const fs::path& pdf) {
    const auto info = testing_support::runProgram("/usr/bin/pdfinfo", {pdf.string()});
    const std::size_t at = info.out.find("Pages:");
    return info.status == 0 && at != std::string::npos ? std::stoi(info.out.substr(at + 6)) : 0;
}

void reportAgainstFloor(benchmark::State& st, const char* form, std::uintmax_t atLeast) {
    bench_support::qtPlatform();
    const fs::path out = workspace().tmp.path() / (std::string("report.") + form);
    const fs::path floorOut = workspace().tmp.path() / (std::string("floor.") + form);
    const std::vector<std::string> reportArgs = {"report", workspace().config.string(),
                                                 out.string()};
    // A first run warms the caches and gives the size the HTML floor writes.
    if (!runOnce(TESSARON_CLI_PATH, reportArgs, out, atLeast)) {
        bench_support::fail(st, "tessaron-cli report failed or wrote nothing");
        return;
    }
    std::vector<std::string> floorArgs = {form, floorOut.string()};
    if (std::string(form) == "pdf") {
        for (const std::string& shape : reportShapes()) {
            floorArgs.push_back(shape);
        }
    } else {
        floorArgs.push_back(std::to_string(sizeOf(out)));
    }
    bench_support::Interleaved pairs;
    std::vector<double> ratios;
    std::vector<double> buildRatios;
    for (auto _ : st) {
        const double report = bench_support::seconds(
            [&] { return runOnce(TESSARON_CLI_PATH, reportArgs, out, atLeast); });
        const double floor = bench_support::seconds(
            [&] { return runOnce(TESSARON_REPORT_FLOOR_PATH, floorArgs, floorOut, atLeast); });
        const double build = bench_support::seconds(buildOnce);
        if (report < 0 || floor < 0 || build < 0) {
            bench_support::fail(st, "a run failed or wrote nothing");
            return;
        }
        pairs.add(report, floor);
        ratios.push_back(report / floor);
        buildRatios.push_back(report / build);
    }
    pairs.report(st);
    st.counters["ratio_q1"] = bench_support::quantile(ratios, 0.25);
    st.counters["ratio_q3"] = bench_support::quantile(ratios, 0.75);
    st.counters["cores"] = std::thread::hardware_concurrency();
    st.counters["bytes"] = static_cast<double>(sizeOf(out));
    st.counters["floor_bytes"] = static_cast<double>(sizeOf(floorOut));
    st.counters["build_ratio"] = bench_support::median(buildRatios);
    if (std::string(form) == "pdf") {
        bench_support::verdicts().push_back({"tessaron-cli report, maximal, long names, PDF, wall",
                                             "cells laid out and drawn on a PDF", "-", ratios});
        st.counters["pages"] = pagesOf(out);
        st.counters["floor_pages"] = pagesOf(floorOut);
    }
}

// The HTML of every row is some 90 kB, the PDF of its pages some 200 kB.
void BM_ReportHtml(benchmark::State& st) {
    reportAgainstFloor(st, "html", 80000);
}
BENCHMARK(BM_ReportHtml)->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_ReportPdf(benchmark::State& st) {
    reportAgainstFloor(st, "pdf", 100000);
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
