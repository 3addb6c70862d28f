// The first opening of DALI Access on full documents (64 devices, 250 functions, 256 rules) in a
// fresh process, from show() to the first painted frame and on to the first idle moment after it.
// The program starts as main() does: every window created, the main window shown and painted; a
// moment later (a human's reaction) the configuration is the current one and the user opens the
// dialog. Usage: bench-dali-program CONFIG_DIR REPORT        measure
//        bench-dali-program CONFIG_DIR --layout      print what the first page shows
//        bench-dali-program CONFIG_DIR --write       write the full documents there
//        bench-dali-program CONFIG_DIR --grab PNG    save a picture of the first frame
#include "../DaliBenchDocuments.h"
#include "FirstFrame.h"
#include "app/AppState.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/app/Windows.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/parts/Application.h"

#include <QHeaderView>
#include <QTableView>
#include <QThreadPool>
#include <cstring>
#include <iostream>

namespace {

// The paint threads, the dialog's modality, its size, the table's place in it, its row height and
// count and the width of every shown column: the floor draws a table of the same shape.
void printLayout(TFDALI_Access& dialog) {
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("ACG_DALI_Device"));
    if (!view || !view->isVisible()) {
        std::cerr << "device table not shown\n";
        std::exit(3);
    }
    const QPoint at = view->mapTo(&dialog, QPoint(0, 0));
    std::cout << QThreadPool::globalInstance()->maxThreadCount() << ' '
              << static_cast<int>(dialog.windowModality()) << ' ' << dialog.width() << ' '
              << dialog.height() << ' ' << at.x() << ' ' << at.y() << ' ' << view->width() << ' '
              << view->height() << ' ' << view->horizontalHeader()->height() << ' '
              << view->model()->rowCount() << ' ' << view->verticalHeader()->defaultSectionSize();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->isColumnHidden(c)) {
            std::cout << ' ' << view->columnWidth(c);
        }
    }
    std::cout << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (std::strcmp(argv[2], "--write") == 0) {
        const bool written =
            dali::writeDaliDocuments(dir / "DALI_Access.xml", dir / "DALI2_Access.xml",
                                     *bench_support::fullDaliValues())
                .ok();
        return written ? 0 : 1;
    }
    QApplication application(argc, argv);
    ui::setUpApplication();
    // The program's own folder (settings, PROJECTS) beside the documents.
    app::AppState state;
    state.Exe_Dir = dir / "workspace";
    std::error_code ec;
    std::filesystem::create_directories(state.Exe_Dir, ec);
    Windows windows(state);
    windows.FTessaroneFirmWare->show();
    first_frame::waitForFirstFrame(*windows.FTessaroneFirmWare);
    first_frame::idle(first_frame::kReactionMs);

    state.Project_Dir = dir;
    state.File_DALI_Access = dir / "DALI_Access.xml";
    state.File_DALI2_Access = dir / "DALI2_Access.xml";
    TFDALI_Access& dialog = *windows.FDALI_Access;

    CALLGRIND_START_INSTRUMENTATION;
    const first_frame::Mark start;
    dialog.show();
    first_frame::waitForFirstFrame(dialog);
    if (std::strcmp(argv[2], "--grab") == 0 && argc >= 4) {
        return dialog.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (std::strcmp(argv[2], "--layout") == 0) {
        printLayout(dialog);
        return 0;
    }
    const first_frame::Mark frame = first_frame::frameMark();
    first_frame::waitForIdle();
    first_frame::reportAndExit(argv[2], frame, &start);
}
