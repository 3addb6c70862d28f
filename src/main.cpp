#include "app/AppState.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(resources);

    app::AppState state;
    state.Exe_Dir = QCoreApplication::applicationDirPath().toStdString();
    Windows windows(state);
    windows.FTessaroneFirmWare->show();
    return application.exec();
}
