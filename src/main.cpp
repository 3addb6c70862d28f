#include "app/AppState.h"
#include "gui/app/NormalEnd.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/app/Windows.h"
#include "gui/parts/Application.h"
#include "gui/parts/TerminationSignals.h"
#include "util/Utf8Path.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::setUpApplication();

    // A logout, Ctrl+C or a closed terminal closes the program as its Close button does, so the
    // settings are saved. Taken over before the windows exist; handled by whichever event loop
    // runs first, which may be that of a message the main window shows as it first comes up,
    // before the program's own loop has started.
    QWidget* mainWindow = nullptr;
    bool ending = false;
    const ui::TerminationSignals endSignals([&mainWindow, &ending] {
        ending = true;
        if (mainWindow != nullptr) {
            closeTheNormalWay(*mainWindow);
        }
    });

    app::AppState state;
    state.Exe_Dir = util::pathFromUtf8(QCoreApplication::applicationDirPath().toStdString());
    Windows windows(state);
    mainWindow = windows.FTessaroneFirmWare.get();
    if (!ending) {
        windows.FTessaroneFirmWare->show();
    }
    if (ending) {
        // The signal came before the loop ran: the main window is closed (or, not yet shown,
        // closed now, which saves the settings), and the loop would wait for a window that
        // never comes.
        closeTheNormalWay(*mainWindow);
        return 0;
    }
    return application.exec();
}
