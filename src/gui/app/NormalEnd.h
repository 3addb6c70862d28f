#pragma once

class QWidget;

// Ends the program the normal way, as its Close button does: the open dialogs and menus are
// closed first (as Escape closes them), then the main window, which saves the settings.
void closeTheNormalWay(QWidget& mainWindow);
