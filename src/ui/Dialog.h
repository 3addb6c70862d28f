#pragma once

#include "ui/LazyDialog.h"

class QLabel;
class QWidget;

namespace ui {

// Moves a window to the middle of the primary screen's free area.
void centreOnScreen(QWidget* window);

// The common frame of the program's dialogs: fixed single border with only the system menu,
// the window colour and font, the title panel (69 px) and the button panel (40 px).
class Dialog : public LazyDialog {
    Q_OBJECT
public:
    Dialog(const QString& objectName, int clientWidth, int clientHeight, const QString& swCode,
           bool resizable = false);

    QLabel* titleCode() const { return m_code; }
    QLabel* titleDesc() const { return m_desc; }
    QWidget* titlePanel() const { return m_title; }
    QWidget* buttonPanel() const { return m_buttons; }

    // Centred on the screen, as every dialog opens.
    void centreOnScreen();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_title = nullptr;
    QWidget* m_buttons = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_desc = nullptr;
};

} // namespace ui
