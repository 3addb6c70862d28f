// The floor of the start-up benchmark: a program with nothing but Qt Widgets that shows one
// label, to its first frame and on to the first idle moment. Usage: bench-startup-floor REPORT
#include "FirstFrame.h"

#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QLabel label(QStringLiteral("Hello"));
    label.show();
    first_frame::waitForFirstFrame(label);
    const first_frame::Mark frame = first_frame::frameMark();
    first_frame::waitForIdle();
    first_frame::reportAndExit(argv[1], frame);
}
