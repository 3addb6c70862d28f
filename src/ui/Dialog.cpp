#include "ui/Dialog.h"

#include "ui/Style.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace ui {

Dialog::Dialog(const QString& objectName, int clientWidth, int clientHeight, const QString& swCode,
               bool resizable)
    : LazyDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              (resizable ? Qt::WindowFlags() : Qt::MSWindowsFixedSizeDialogHint)) {
    setObjectName(objectName);
    setModal(true);
    applyWindowLook(this);
    m_title = makeTitlePanel(this, clientWidth, swCode);
    m_code = m_title->findChild<QLabel*>(QStringLiteral("L_SW_Code"));
    m_desc = m_title->findChild<QLabel*>(QStringLiteral("L_SW_Desc"));
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("P_Buttons"));
    m_buttons->setGeometry(0, clientHeight - 40, clientWidth, 40);
    if (resizable) {
        resize(clientWidth, clientHeight);
    } else {
        setFixedSize(clientWidth, clientHeight);
    }
}

void centreOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        window->move(avail.x() + (avail.width() - window->width()) / 2,
                     avail.y() + (avail.height() - window->height()) / 2);
    }
}

void Dialog::centreOnScreen() {
    ui::centreOnScreen(this);
}

void Dialog::showEvent(QShowEvent* event) {
    ensureControls();
    centreOnScreen();
    LazyDialog::showEvent(event);
}

void Dialog::resizeEvent(QResizeEvent* event) {
    LazyDialog::resizeEvent(event);
    m_title->resize(width(), m_title->height());
    m_buttons->setGeometry(0, height() - 40, width(), 40);
}

} // namespace ui
