// The configurator's start as main() does it, with the workspace given, up to the first painted
// frame of the main window and on to the first idle moment after it.
// Usage: bench-startup-program WORKSPACE REPORT
//        bench-startup-program WORKSPACE --grab PNG   (a picture of it)
#include "FirstFrame.h"
#include "app/AppState.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/app/Windows.h"
#include "gui/parts/Application.h"

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 3) {
        return 2;
    }
    ui::setUpApplication();

    app::AppState state;
    state.Exe_Dir = argv[1];
    Windows windows(state);
    windows.FTessaroneFirmWare->show();
    first_frame::waitForFirstFrame(*windows.FTessaroneFirmWare);
    const first_frame::Mark frame = first_frame::frameMark();
    if (std::strcmp(argv[2], "--grab") == 0 && argc >= 4) {
        return windows.FTessaroneFirmWare->grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    // What the window queued for after its frame (the dialogs prepared ahead) runs before the
    // user can act.
    first_frame::waitForIdle();
    first_frame::reportAndExit(argv[2], frame);
}
