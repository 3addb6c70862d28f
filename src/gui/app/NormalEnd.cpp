#include "gui/app/NormalEnd.h"

#include <QApplication>
#include <QWidget>

void closeTheNormalWay(QWidget& mainWindow) {
    // Innermost first; a box that cannot be closed without an answer stays and is answered.
    for (int i = 0; i < 32; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (open == nullptr) {
            open = QApplication::activeModalWidget();
        }
        if (open == nullptr || open == &mainWindow || !open->close()) {
            break;
        }
    }
    mainWindow.close();
}
