// Opening the DALI Access dialog with full documents (64 devices, 250 functions, 256 rules),
// against only parsing the same two documents with pugixml.
#include "app/AppState.h"
#include "dali/DaliDocuments.h"
#include "dali/ui/TFDALI_Access.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <pugixml.hpp>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

QApplication& application() {
    static int argc = 1;
    static char name[] = "tessaron-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Every device, function and rule filled, with texts of a realistic length.
dali::DaliAccessValues fullValues() {
    dali::DaliAccessValues v;
    for (int n = 0; n < dali::kDeviceCount; ++n) {
        auto& d = v.devices[static_cast<std::size_t>(n)];
        d.enable = "Y";
        d.minMax = n % 2 ? "Y" : "N";
        d.recallLevel = n % 3 ? "Recall Min-Max Level for Switch" : "None";
    }
    for (int i = 0; i < dali::kFunctionRows; ++i) {
        auto& f = v.functions[static_cast<std::size_t>(i)];
        f.function = "Toggle";
        f.condition = "When Equal to Value";
        f.value = "Short Press";
        f.channel = "DALI Group " + std::to_string(i % 16 + 1);
        f.val = std::to_string(i % 256);
        f.nextFunction = std::to_string((i + 1) % dali::kFunctionRows);
        f.mnemonic = "Function of room " + std::to_string(i + 1);
    }
    for (int i = 0; i < dali::kRuleRows; ++i) {
        auto& r = v.rules[static_cast<std::size_t>(i)];
        r.enable = i % 5 != 0;
        r.deviceSensor = "Sensor";
        r.type = "Push Button";
        r.channelNumber = std::to_string(i % 64);
        r.instance = std::to_string(i % 32);
        r.command = "140";
        r.timeSend = "500";
        r.timeOut = "3000";
        r.function = std::to_string(i % 250 + 1) + " - Function of room " + std::to_string(i + 1);
        r.position = std::to_string(i * 5);
        r.numBytes = "2";
        r.mnemonic = "Push button of room " + std::to_string(i + 1);
    }
    return v;
}

// A configuration folder holding both full documents, removed at the end.
struct FullConfiguration {
    FullConfiguration() {
        dir = fs::temp_directory_path() /
              ("tessaron-bench-dali-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        state.Project_Dir = dir;
        state.File_DALI_Access = dir / "DALI_Access.xml";
        state.File_DALI2_Access = dir / "DALI2_Access.xml";
        state.SW_Code = app::kSwCode;
        state.String_Table.Fill_English_Table();
        const dali::DaliAccessValues v = fullValues();
        const dali::WriteReport written =
            dali::writeDaliDocuments(state.File_DALI_Access, state.File_DALI2_Access, v);
        if (!written.ok()) {
            throw std::runtime_error("the benchmark documents could not be written");
        }
    }
    ~FullConfiguration() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    app::AppState state;
};

void BM_DaliDialogParseOnly(benchmark::State& bench) {
    FullConfiguration conf;
    for (auto _ : bench) {
        pugi::xml_document a;
        pugi::xml_document b;
        benchmark::DoNotOptimize(a.load_file(conf.state.File_DALI_Access.c_str()));
        benchmark::DoNotOptimize(b.load_file(conf.state.File_DALI2_Access.c_str()));
    }
}
BENCHMARK(BM_DaliDialogParseOnly)->Unit(benchmark::kMicrosecond);

void BM_DaliDialogFormShow(benchmark::State& bench) {
    application();
    FullConfiguration conf;
    TFDALI_Access dialog(conf.state);
    dialog.show(); // the tables are on screen, as when the user opens the dialog
    QApplication::processEvents();
    for (auto _ : bench) {
        dialog.FormShow();
    }
    dialog.hide();
}
BENCHMARK(BM_DaliDialogFormShow)->Unit(benchmark::kMicrosecond);

// The same opening including the first paint of the page shown (for information).
void BM_DaliDialogFormShowAndPaint(benchmark::State& bench) {
    application();
    FullConfiguration conf;
    TFDALI_Access dialog(conf.state);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : bench) {
        dialog.FormShow();
        dialog.repaint();
    }
    dialog.hide();
}
BENCHMARK(BM_DaliDialogFormShowAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
