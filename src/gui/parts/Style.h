#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>

class QLabel;
class QWidget;

namespace ui {

inline const QColor kBackground(248, 247, 237);
inline const QColor kPressed(255, 128, 0);
inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kYellow(255, 255, 0);
inline const QColor kGreyText(128, 128, 128);

enum class HotTrack { SkyBlue, Yellow };

// Verdana 8 pt as the program's windows use it (11 pixels high).
QFont baseFont();

// Whether a font family of that name is installed (the system's list, read once).
bool fontInstalled(const QString& family);

// Background colour, font and fixed 96 dpi look of a window.
void applyWindowLook(QWidget* window);

// A flat button with a picture and a left-aligned caption; hot-track colour while the mouse
// is over it, orange while pressed, its hint as tooltip.
class FlatButton : public QPushButton {
    Q_OBJECT
public:
    FlatButton(QWidget* parent, const QString& objectName, const QString& iconName, int iconSize,
               HotTrack hot = HotTrack::SkyBlue);

    const QString& iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Enter presses the focused button as Space does, in dialogs and the main window alike.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadIcon();

    QString m_iconName;
    int m_iconSize;
    QColor m_hot;
    bool m_iconLoaded = false;
};

// A grey label showing plain text: `pointSize` 0 keeps the base size.
QLabel* makeLabel(QWidget* parent, const QString& objectName, int x, int y, bool bold = false,
                  bool grey = false, int pointSize = 0);

// Sets a label's text and fits the label to it, as an auto-sized label does.
void setAutoText(QLabel* label, const QString& text);

// The title panel of a dialog (69 pixels high): L_SW_Code in grey 24 pt at (16, 8) and
// L_SW_Desc in grey bold at (16, 42). Returns the panel.
QWidget* makeTitlePanel(QWidget* parent, int width, const QString& swCode);

} // namespace ui
