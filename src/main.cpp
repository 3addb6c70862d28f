#include "app/AppState.h"
#include "app/ui/NormalEnd.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"
#include "ui/Application.h"
#include "ui/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::setUpApplication();

    // A logout, Ctrl+C or a closed terminal closes the program as its Close button does, so the
    // settings are saved. Taken over before the windows exist; handled once the loop runs.
    QWidget* mainWindow = nullptr;
    const ui::TerminationSignals endSignals([&mainWindow] {
        if (mainWindow != nullptr) {
            closeTheNormalWay(*mainWindow);
        }
    });

    app::AppState state;
    state.Exe_Dir = QCoreApplication::applicationDirPath().toStdString();
    Windows windows(state);
    mainWindow = windows.FTessaroneFirmWare.get();
    windows.FTessaroneFirmWare->show();
    return application.exec();
}
