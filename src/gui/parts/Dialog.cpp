#include "gui/parts/Dialog.h"
#include "gui/parts/PlainText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace ui {

Dialog::Dialog(const QString& objectName, int clientWidth, int clientHeight, const QString& swCode,
               const lang::StringTable& table, const FrameTexts& texts, bool resizable)
    : LazyDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              (resizable ? Qt::WindowFlags() : Qt::MSWindowsFixedSizeDialogHint)),
      Translatable(table), m_texts(texts) {
    setObjectName(objectName);
    setModal(true);
    applyWindowLook(this);
    m_title = makeTitlePanel(this, clientWidth, swCode);
    m_code = m_title->findChild<QLabel*>(QStringLiteral("L_SW_Code"));
    m_desc = m_title->findChild<QLabel*>(QStringLiteral("L_SW_Desc"));
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("P_Buttons"));
    m_buttons->setGeometry(0, clientHeight - 40, clientWidth, 40);
    m_designSize = QSize(clientWidth, clientHeight);
    if (resizable) {
        resize(clientWidth, clientHeight);
    } else {
        setFixedSize(clientWidth, clientHeight);
    }
    setWindowTitle(text(m_texts.caption));
}

void Dialog::createControls() {
    buildControls();
    setFrameTexts();
    setControlTexts();
    layOutControls();
}

void Dialog::Set_Lang() {
    setWindowTitle(text(m_texts.caption));
    if (controlsCreated()) {
        setFrameTexts();
        setControlTexts();
    }
}

void Dialog::setFrameTexts() {
    setAutoText(m_desc, text(m_texts.description));
    const auto button = [this](FlatButton* b, int caption, int hint) {
        if (b == nullptr) {
            return;
        }
        b->setText(text(caption));
        if (hint != kNoText) {
            ui::setHint(b, text(hint));
        }
    };
    button(m_ok, m_texts.ok, m_texts.okHint);
    button(m_cancel, m_texts.cancel, m_texts.cancelHint);
}

void Dialog::addCommandButtons(QWidget* parent, const QRect& ok, const QRect& cancel,
                               HotTrack hot) {
    m_ok = new FlatButton(parent, QStringLiteral("Btn_OK"), QStringLiteral("ok"), 24, hot);
    m_cancel =
        new FlatButton(parent, QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), 24, hot);
    m_ok->setGeometry(ok);
    m_cancel->setGeometry(cancel);
    connect(m_ok, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
}

void Dialog::Btn_OKClick() {
    accept();
}

void Dialog::Btn_CancelClick() {
    reject();
}

namespace {

// The window manager's frame around a window that has been on screen; none before.
QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

bool hasFrame(const QMargins& m) {
    return m.left() > 0 || m.top() > 0 || m.right() > 0 || m.bottom() > 0;
}

// The frame around `window`. Its size is known once the window has been on screen; before
// that, another window's frame (the window manager gives every window the same) stands in.
QMargins expectedFrame(const QWidget* window) {
    QMargins frame = frameMargins(window);
    if (!hasFrame(frame)) {
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other != window && other->isVisible() && hasFrame(frameMargins(other))) {
                frame = frameMargins(other);
                break;
            }
        }
    }
    return frame;
}

QScreen* screenOf(const QWidget* window) {
    QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QRect availableClientArea(const QWidget* window) {
    const QScreen* screen = screenOf(window);
    if (screen == nullptr) {
        return {};
    }
    return screen->availableGeometry().marginsRemoved(expectedFrame(window));
}

void keepOnScreen(QWidget* window) {
    const QRect room = availableClientArea(window);
    if (room.isEmpty()) {
        return;
    }
    const QRect at = window->geometry();
    QPoint move;
    if (at.bottom() > room.bottom()) {
        move.ry() = room.bottom() - at.bottom();
    }
    if (at.top() + move.y() < room.top()) {
        move.ry() = room.top() - at.top(); // the title bar stays reachable
    }
    if (at.right() > room.right()) {
        move.rx() = room.right() - at.right();
    }
    if (at.left() + move.x() < room.left()) {
        move.rx() = room.left() - at.left();
    }
    if (!move.isNull()) {
        // The client area's place, as centreOnScreen sets it.
        window->setGeometry(at.translated(move));
    }
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame is centred, title bar included.
    const QMargins frame = expectedFrame(window);
    const QRect avail = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frame);
    const QPoint frameTopLeft(avail.x() + (avail.width() - outer.width()) / 2,
                              avail.y() + (avail.height() - outer.height()) / 2);
    // The client area's place, not move(): move() places the frame once the window manager has
    // framed the window but the client area before, which put every later opening a title
    // bar's height lower than the first.
    window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window->size()));
}

void Dialog::centreOnScreen() {
    ui::centreOnScreen(this);
}

void Dialog::showEvent(QShowEvent* event) {
    if (m_fitsSmallScreens) {
        const QSize room = availableClientArea(this).size();
        if (!room.isEmpty()) {
            setFixedSize(m_designSize.boundedTo(room));
        }
    }
    centreOnScreen();
    keepOnScreen(this); // taller than the screen: the title bar at its top
    LazyDialog::showEvent(event);
}

void Dialog::resizeEvent(QResizeEvent* event) {
    LazyDialog::resizeEvent(event);
    if (isVisible()) {
        keepOnScreen(this); // a dialog that grows moves up rather than off the screen
    }
    m_title->resize(width(), m_title->height());
    m_buttons->setGeometry(0, height() - 40, width(), 40);
    if (controlsCreated()) {
        layOutControls();
    }
}

} // namespace ui
