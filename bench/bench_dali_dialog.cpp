// Opening the DALI Access dialog with full documents (64 devices, 250 functions, 256 rules).
// Compare with BM_ParseDaliDocuments, which only parses the same two documents with pugixml.
#include "DaliBenchDocuments.h"

#include "app/AppState.h"
#include "dali/ui/TFDALI_Access.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void startApplication() {
    static int argc = 1;
    static char name[] = "tessaron-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// The dialog on a configuration holding the full documents, already on screen as when the user
// opens it.
struct OpenDialog {
    OpenDialog() {
        startApplication();
        state.String_Table.Fill_English_Table();
        state.SW_Code = app::kSwCode;
        state.Project_Dir = folder.dir();
        state.File_DALI_Access = folder.daliAccess();
        state.File_DALI2_Access = folder.dali2Access();
        dialog = std::make_unique<TFDALI_Access>(state);
        dialog->show();
        QApplication::processEvents();
    }
    ~OpenDialog() { dialog->hide(); }

    bench_support::FullDaliFolder folder;
    app::AppState state;
    std::unique_ptr<TFDALI_Access> dialog;
};

void BM_DaliDialogFormShow(benchmark::State& bench) {
    OpenDialog open;
    if (!open.folder.ok()) {
        bench.SkipWithError("documents not written");
        return;
    }
    for (auto _ : bench) {
        open.dialog->FormShow();
    }
}
BENCHMARK(BM_DaliDialogFormShow)->Unit(benchmark::kMicrosecond);

// The same opening with the paint of the page shown (for information: what the user waits for).
void BM_DaliDialogFormShowAndPaint(benchmark::State& bench) {
    OpenDialog open;
    for (auto _ : bench) {
        open.dialog->FormShow();
        open.dialog->repaint();
    }
}
BENCHMARK(BM_DaliDialogFormShowAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
