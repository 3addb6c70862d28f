#include "DaliBenchDocuments.h"

#include "dali/DaliChecks.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

// Parsing the two full documents with pugixml, nothing else.
void BM_ParseDaliDocuments(benchmark::State& state) {
    const bench_support::FullDaliFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("documents not written");
        return;
    }
    for (auto _ : state) {
        pugi::xml_document dali;
        pugi::xml_document dali2;
        const bool ok = dali.load_file(folder.daliAccess().c_str()) &&
                        dali2.load_file(folder.dali2Access().c_str());
        benchmark::DoNotOptimize(dali2.first_child());
        if (!ok) {
            state.SkipWithError("a document did not parse");
            break;
        }
    }
}
BENCHMARK(BM_ParseDaliDocuments)->Unit(benchmark::kMicrosecond);

// The dialog's reading: parsing plus every cell taken into the values.
void BM_ReadDaliDocuments(benchmark::State& state) {
    const bench_support::FullDaliFolder folder;
    const auto expected = bench_support::fullDaliValues();
    auto values = std::make_unique<dali::DaliAccessValues>();
    for (auto _ : state) {
        const dali::ReadReport report =
            dali::readDaliDocuments(folder.daliAccess(), folder.dali2Access(), *values);
        // the last row of each table is read as written
        if (!report.ok() || values->rules.back().mnemonic != expected->rules.back().mnemonic ||
            values->functions.back().mnemonic != expected->functions.back().mnemonic) {
            state.SkipWithError("documents not read back as written");
            break;
        }
    }
}
BENCHMARK(BM_ReadDaliDocuments)->Unit(benchmark::kMicrosecond);

// The checks of OK on full tables (all pass, so every row is checked).
void BM_ControlloDati(benchmark::State& state) {
    const auto values = bench_support::fullDaliValues();
    for (auto _ : state) {
        const auto failure = dali::Controllo_dati(values->functions, values->rules, ',');
        if (failure) {
            state.SkipWithError("the full tables did not pass the checks");
            break;
        }
    }
}
BENCHMARK(BM_ControlloDati)->Unit(benchmark::kMicrosecond);

// Writing both documents as OK does.
void BM_WriteDaliDocuments(benchmark::State& state) {
    const bench_support::FullDaliFolder folder;
    const auto values = bench_support::fullDaliValues();
    for (auto _ : state) {
        if (!dali::writeDaliDocuments(folder.daliAccess(), folder.dali2Access(), *values).ok()) {
            state.SkipWithError("documents not written");
            break;
        }
    }
}
BENCHMARK(BM_WriteDaliDocuments)->Unit(benchmark::kMicrosecond);

} // namespace
