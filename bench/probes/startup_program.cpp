// The configurator's start as main() does it, with the workspace given, up to the first painted
// frame of the main window. Usage: bench-startup-program WORKSPACE REPORT
#include "FirstFrame.h"
#include "app/AppState.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 3) {
        return 2;
    }
    Q_INIT_RESOURCE(resources);

    app::AppState state;
    state.Exe_Dir = argv[1];
    Windows windows(state);
    windows.FTessaroneFirmWare->show();
    first_frame::waitForFirstFrame(*windows.FTessaroneFirmWare);
    first_frame::reportAndExit(argv[2]);
}
