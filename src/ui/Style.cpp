/*
 * Gives the windows their common look: the font, the background, flat buttons with a hover colour,
 * labels and the title panel. Sizes are in pixels and positions are absolute, so a label has to be
 * fitted again whenever its text changes, which setAutoText does.
 */
#include "ui/Style.h"

#include "ui/Icons.h"

#include <QLabel>
#include <QPalette>

namespace ui {

QFont baseFont() {
    QFont f(QStringLiteral("Verdana"));
    // A pixel size does not follow the screen's DPI setting, which keeps the text in step with the
    // fixed pixel positions.
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void applyWindowLook(QWidget* window) {
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kBackground);
    window->setPalette(pal);
    // Child widgets do not paint their palette background unless this is set.
    window->setAutoFillBackground(true);
    window->setFont(baseFont());
}

FlatButton::FlatButton(QWidget* parent, const QString& objectName, const QString& iconName,
                       int iconSize, HotTrack hot)
    : QPushButton(parent) {
    setObjectName(objectName);
    setFlat(true);
    // The button takes the focus by Tab only; a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    if (!iconName.isEmpty()) {
        setIcon(ui::icon(iconName, iconSize));
        setIconSize(QSize(iconSize, iconSize));
    }
    const QColor h = hot == HotTrack::Yellow ? kYellow : kSkyBlue;
    // The transparent 1 px border reserves the room of the hover border, so the content does not
    // shift under the mouse. The hover border is the hover colour darkened by a factor of 1.3.
    setStyleSheet(QStringLiteral("QPushButton { border: 1px solid transparent; background: "
                                 "transparent; text-align: left; padding-left: 4px; }"
                                 "QPushButton:hover { background-color: %1; border: 1px solid "
                                 "%2; }"
                                 "QPushButton:pressed { background-color: %3; }"
                                 "QPushButton:disabled { color: gray; }")
                      .arg(h.name(), h.darker(130).name(), kPressed.name()));
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, int x, int y, bool bold, bool grey,
                  int pointSize) {
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    QFont f = baseFont();
    // A size of 0 keeps the 11 px of baseFont. Otherwise the division is in whole numbers: 24
    // points give 32 px, 10 points give 13 px.
    if (pointSize > 0) {
        f.setPixelSize(pointSize * 4 / 3); // points at 96 dpi, never scaled
    }
    f.setBold(bold);
    l->setFont(f);
    if (grey) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, kGreyText);
        l->setPalette(pal);
    }
    l->move(x, y);
    return l;
}

// The parent owns the panel, and the panel owns its two labels. The description stays empty here
// until its text is set through setAutoText.
QWidget* makeTitlePanel(QWidget* parent, int width, const QString& swCode) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setGeometry(0, 0, width, 69);
    QLabel* code = makeLabel(panel, QStringLiteral("L_SW_Code"), 16, 8, false, true, 24);
    code->setText(swCode);
    // No layout manages the label, so it must be sized to its text by hand.
    code->adjustSize();
    makeLabel(panel, QStringLiteral("L_SW_Desc"), 16, 42, true, true);
    return panel;
}

} // namespace ui

namespace ui {

void setAutoText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace ui
