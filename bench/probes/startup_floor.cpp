// The floor of the start-up benchmark: a program with nothing but Qt Widgets that shows one
// label. Usage: bench-startup-floor REPORT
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
    first_frame::reportAndExit(argv[1]);
}
