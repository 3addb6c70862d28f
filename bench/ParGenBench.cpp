// Opening Set Communication and pressing OK: read, convert and check, then write.
#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace {

std::filesystem::path benchFile() {
    static const std::filesystem::path p = [] {
        std::random_device rd;
        const auto dir =
            std::filesystem::temp_directory_path() / ("tessaron-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        return dir / "ParGen.xml";
    }();
    return p;
}

void BM_ParGenReadAndCheck(benchmark::State& state) {
    std::string error;
    comm::writeParGen(benchFile(), comm::ParGenValues{}, error);
    for (auto _ : state) {
        const comm::ParGenEntries entries = comm::readParGenEntries(benchFile());
        const comm::ParGenValues values = comm::dialogValues(entries);
        benchmark::DoNotOptimize(comm::Controllo_Dati(values));
    }
}
BENCHMARK(BM_ParGenReadAndCheck);

void BM_ParGenWrite(benchmark::State& state) {
    std::string error;
    const comm::ParGenValues values;
    for (auto _ : state) {
        benchmark::DoNotOptimize(comm::writeParGen(benchFile(), values, error));
    }
    std::filesystem::remove_all(benchFile().parent_path());
}
BENCHMARK(BM_ParGenWrite);

} // namespace
