// Opening Set Communication and pressing OK: read, convert and check, then write. Each
// benchmark works in a folder of its own and checks every iteration's result, so that a failed
// read or write stops it instead of being timed.
#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <string>

namespace {

class BenchFolder {
public:
    BenchFolder() {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() /
                ("tessaron-bench-pargen-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::filesystem::path file() const { return m_dir / "ParGen.xml"; }

private:
    std::filesystem::path m_dir;
};

// Values that pass every check and differ from the defaults, so that a read that fell back to
// the defaults is noticed.
comm::ParGenValues sampleValues() {
    comm::ParGenValues v;
    v.MTCPs_IP3 = "1";
    v.MTCPs_IP4 = "50";
    v.MTCPs_EN_GAT = true;
    v.MTCPs_GAT3 = "1";
    v.MODBUS_SLAVE_DALI_MAP = true;
    v.DALI_TIMEOUT = "30000";
    v.DALI_ENABLE_DALI_2 = true;
    return v;
}

void BM_ParGenReadAndCheck(benchmark::State& state) {
    const BenchFolder folder;
    const comm::ParGenValues written = sampleValues();
    if (const auto error = comm::writeParGen(folder.file(), written)) {
        state.SkipWithError(("document not written: " + error->reason).c_str());
        return;
    }
    for (auto _ : state) {
        const comm::ParGenEntries entries = comm::readParGenEntries(folder.file());
        const comm::ParGenValues values = comm::dialogValues(entries);
        const auto failed = comm::Controllo_Dati(values);
        if (!entries.found || entries.error || !(values == written) || failed) {
            state.SkipWithError(("document not read back as written: " +
                                 (entries.error ? entries.error->reason : ""))
                                    .c_str());
            break;
        }
    }
}
BENCHMARK(BM_ParGenReadAndCheck)->Unit(benchmark::kMicrosecond);

void BM_ParGenWrite(benchmark::State& state) {
    const BenchFolder folder;
    comm::ParGenValues values = sampleValues();
    int n = 0;
    for (auto _ : state) {
        values.MODBUS_SLAVE_IDDEVICE = std::to_string(n++ % 247 + 1); // a new document each time
        if (const auto error = comm::writeParGen(folder.file(), values)) {
            state.SkipWithError(("document not written: " + error->reason).c_str());
            return;
        }
    }
    // The last write is the file's content.
    const comm::ParGenEntries entries = comm::readParGenEntries(folder.file());
    if (!entries.found || entries.error || !(comm::dialogValues(entries) == values)) {
        state.SkipWithError("the file does not hold the last document written");
    }
}
BENCHMARK(BM_ParGenWrite)->Unit(benchmark::kMicrosecond);

} // namespace
