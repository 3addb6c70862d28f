// Building the configuration images of a maximal configuration (64 devices, 256 enabled
// rules, 250 functions), against only parsing its three documents and writing three files of
// the images' sizes, interleaved in the same process (a program of its own would add a start
// far longer than the work).
#include "Interleaved.h"
#include "MaximalDocuments.h"
#include "app/ConfigurationImages.h"
#include "image/ImageBuilder.h"
#include "platform/FolderSet.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <pugixml.hpp>
#include <random>

namespace {

struct MaximalConfiguration {
    MaximalConfiguration() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("tessaron-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir / "bin");
        state.Project_Dir = dir;
        app::Set_Files(state);
        state.String_Table.Fill_English_Table();

        ok = bench_support::writeMaximalDocuments(dir);
    }
    ~MaximalConfiguration() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    app::AppState state;
    bool ok = true;
};

MaximalConfiguration& configuration() {
    static MaximalConfiguration c;
    return c;
}

void BM_BuildImagesOnly(benchmark::State& st) {
    auto& c = configuration();
    const image::ImageSources sources = app::sourcesOf(c.state);
    for (auto _ : st) {
        image::ConfigurationImages images;
        const auto error = image::Build_Configuration_Images(sources, images);
        benchmark::DoNotOptimize(images.bank.data());
        if (error || images.bank.size() != image::kBankSize ||
            images.esp32First.size() != image::kEsp32FirstSize ||
            images.esp32Second.size() != image::kEsp32SecondSize) {
            st.SkipWithError("images of the wrong size");
            break;
        }
    }
}
BENCHMARK(BM_BuildImagesOnly)->Unit(benchmark::kMicrosecond);

// Parses the three documents; false when one of them did not parse.
bool parseDocuments(const MaximalConfiguration& c) {
    bool ok = true;
    for (const auto* p :
         {&c.state.File_ParGen, &c.state.File_DALI_Access, &c.state.File_DALI2_Access}) {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_file(p->c_str());
        benchmark::DoNotOptimize(doc.first_child());
        ok = ok && parsed;
    }
    return ok;
}

// The floor: parse the three documents and write three files of the images' sizes, into a
// folder of their own: as one set, the same safe way as the images (written into a fresh folder,
// flushed to disk, put in the folder's place in one step), or plainly.
template <bool Atomic> bool parseAndWrite(const MaximalConfiguration& c) {
    static const std::string sizes[] = {std::string(image::kBankSize, '\1'),
                                        std::string(image::kEsp32FirstSize, '\2'),
                                        std::string(image::kEsp32SecondSize, '\3')};
    static const platform::NamedFile files[] = {
        {"base1.bin", sizes[0]}, {"base2.bin", sizes[1]}, {"base3.bin", sizes[2]}};
    bool ok = parseDocuments(c);
    if constexpr (Atomic) {
        ok = !platform::replaceFolderFiles(c.dir, "floor", files) && ok;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(c.dir / "floor", ec);
        for (const platform::NamedFile& file : files) {
            std::ofstream out(c.dir / "floor" / file.name, std::ios::binary | std::ios::trunc);
            out << file.data;
            out.close();
            ok = out.good() && ok;
        }
    }
    return ok;
}

// Building and writing the images against the floor, interleaved: one of each per iteration.
template <bool Atomic> void BM_BuildAndWriteImages(benchmark::State& st) {
    auto& c = configuration();
    if (!c.ok) {
        st.SkipWithError("documents not written");
        return;
    }
    bench_support::Interleaved pairs;
    for (auto _ : st) {
        const double program = bench_support::seconds([&] {
            const auto error = app::makeConfigurationImages(c.state);
            return !error;
        });
        const double floor = bench_support::seconds([&] { return parseAndWrite<Atomic>(c); });
        if (program < 0 || floor < 0) {
            st.SkipWithError("the images or the floor's files were not written");
            return;
        }
        pairs.add(program, floor);
        st.SetIterationTime(program);
    }
    // The images are there, of their sizes.
    for (const auto& [name, size] : {std::pair{"bank.bin", image::kBankSize},
                                     std::pair{"bank_ESP32_1.bin", image::kEsp32FirstSize},
                                     std::pair{"bank_ESP32_2.bin", image::kEsp32SecondSize}}) {
        std::error_code ec;
        if (std::filesystem::file_size(c.dir / "bin" / name, ec) != size || ec) {
            st.SkipWithError("an image was not written");
            return;
        }
    }
    pairs.report(st);
}
BENCHMARK(BM_BuildAndWriteImages<true>)
    ->Name("BM_BuildAndWriteImages/against_atomic_write")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK(BM_BuildAndWriteImages<false>)
    ->Name("BM_BuildAndWriteImages/against_plain_write")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

void BM_ParseDocumentsOnly(benchmark::State& st) {
    auto& c = configuration();
    for (auto _ : st) {
        if (!parseDocuments(c)) {
            st.SkipWithError("a document did not parse");
            break;
        }
    }
}
BENCHMARK(BM_ParseDocumentsOnly)->Unit(benchmark::kMicrosecond);

} // namespace
