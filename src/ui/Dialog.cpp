/*
 * Builds the common dialog frame, a title panel above and a 40 px button strip below, and leaves
 * the controls between them to the first show. Showing the dialog leads through LazyDialog to
 * createControls, which builds, fills in the texts and lays out, in that order. Set_Lang runs the
 * same text steps again on a language change, and resizeEvent refits both panels before the
 * layout.
 */
#include "ui/Dialog.h"
#include "ui/PlainText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace ui {

Dialog::Dialog(const QString& objectName, int clientWidth, int clientHeight, const QString& swCode,
               const lang::StringTable& table, const FrameTexts& texts, bool resizable)
    : LazyDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              (resizable ? Qt::WindowFlags() : Qt::MSWindowsFixedSizeDialogHint)),
      m_table(table), m_texts(texts) {
    setObjectName(objectName);
    setModal(true);
    applyWindowLook(this);
    // Both panels must exist before the size is set below, since resizeEvent uses them without a
    // null check.
    m_title = makeTitlePanel(this, clientWidth, swCode);
    // The labels are found by the object names makeTitlePanel gives them; a name changed on one
    // side only leaves a null pointer here.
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
    setWindowTitle(text(m_texts.caption));
}

QString Dialog::text(int index) const {
    return QString::fromStdString(m_table.text(index));
}

// The texts come before the layout, so that layOutControls can work with labels already fitted to
// their text.
void Dialog::createControls() {
    buildControls();
    setFrameTexts();
    setControlTexts();
    layOutControls();
}

void Dialog::Set_Lang() {
    setWindowTitle(text(m_texts.caption));
    // Before the first show only the caption exists; createControls fetches the other texts later.
    if (controlsCreated()) {
        setFrameTexts();
        setControlTexts();
    }
}

void Dialog::setFrameTexts() {
    setAutoText(m_desc, text(m_texts.description));
    const auto button = [this](FlatButton* b, int caption, int hint) {
        // A dialog may lack either button.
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

// The buttons start without captions; setFrameTexts supplies them, so this must run before it.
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

void centreOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // With a free area of 1920 x 1040 at 0,0, a 600 x 400 window goes to 660,320. Adding
        // avail.x() and avail.y() keeps it clear of a task bar at the left or top.
        window->move(avail.x() + (avail.width() - window->width()) / 2,
                     avail.y() + (avail.height() - window->height()) / 2);
    }
}

void Dialog::centreOnScreen() {
    ui::centreOnScreen(this);
}

void Dialog::showEvent(QShowEvent* event) {
    centreOnScreen();
    LazyDialog::showEvent(event);
}

void Dialog::resizeEvent(QResizeEvent* event) {
    LazyDialog::resizeEvent(event);
    m_title->resize(width(), m_title->height());
    m_buttons->setGeometry(0, height() - 40, width(), 40);
    // A resize can arrive before there are controls to lay out.
    if (controlsCreated()) {
        layOutControls();
    }
}

} // namespace ui
