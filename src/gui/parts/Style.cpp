#include "gui/parts/Style.h"

#include "gui/parts/Icons.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace ui {

bool fontInstalled(const QString& family) {
    // QFontDatabase::hasFamily() asks the system to resolve aliases first, which costs a round
    // of font matching; the list of installed families is enough here.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QFont baseFont() {
    // Verdana where it is installed; else DejaVu Sans, the free font of the same design lineage
    // and widths; else the system's sans-serif font. Picked once, by a real family name: an
    // alias such as the system's "Sans Serif" costs a round of font matching for each size and
    // weight the windows use.
    static const QFont base = [] {
        const QString verdana = QStringLiteral("Verdana");
        const QString dejaVu = QStringLiteral("DejaVu Sans");
        QFont font = fontInstalled(verdana)  ? QFont(verdana)
                     : fontInstalled(dejaVu) ? QFont(dejaVu)
                                             : QGuiApplication::font();
        font.setPixelSize(11);
        return font;
    }();
    return base;
}

void applyWindowLook(QWidget* window) {
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kBackground);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->setFont(baseFont());
}

FlatButton::FlatButton(QWidget* parent, const QString& objectName, const QString& iconName,
                       int iconSize, HotTrack hot)
    : QPushButton(parent), m_iconName(iconName), m_iconSize(iconSize),
      m_hot(hot == HotTrack::Yellow ? kYellow : kSkyBlue) {
    setObjectName(objectName);
    setFlat(true);
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(iconSize, iconSize));
}

void FlatButton::loadIcon() {
    // Pictures are drawn when the button is first shown, so windows that are created at start
    // but not yet opened cost nothing for them.
    if (!m_iconLoaded && !m_iconName.isEmpty()) {
        m_iconLoaded = true;
        setIcon(ui::icon(m_iconName, m_iconSize));
    }
}

void FlatButton::showEvent(QShowEvent* event) {
    loadIcon();
    QPushButton::showEvent(event);
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (isEnabled()) {
            animateClick();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool pressed = isDown() || isChecked();
    if (isEnabled() && (pressed || underMouse())) {
        p.fillRect(r, pressed ? kPressed : m_hot);
        p.setPen(m_hot.darker(130));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    const QString caption = text();
    int x = 4;
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pm = icon().pixmap(iconSize(), mode);
        const int iw = iconSize().width();
        const int ih = iconSize().height();
        // picture only: centred; with a caption: at the left, the caption after it
        const int ix = caption.isEmpty() ? (r.width() - iw) / 2 : x;
        if (!isEnabled()) {
            p.setOpacity(0.4);
        }
        p.drawPixmap(ix, (r.height() - ih) / 2, iw, ih, pm);
        p.setOpacity(1.0);
        x = ix + iw + 4;
    }
    if (!caption.isEmpty()) {
        p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : kGreyText);
        p.setFont(font());
        p.drawText(QRect(x, 0, r.width() - x - 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   caption);
    }
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, int x, int y, bool bold, bool grey,
                  int pointSize) {
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText); // its texts come from the string table: never markup
    QFont f = baseFont();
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

QWidget* makeTitlePanel(QWidget* parent, int width, const QString& swCode) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setGeometry(0, 0, width, 69);
    QLabel* code = makeLabel(panel, QStringLiteral("L_SW_Code"), 16, 8, false, true, 24);
    setAutoText(code, swCode);
    makeLabel(panel, QStringLiteral("L_SW_Desc"), 16, 42, true, true);
    return panel;
}

} // namespace ui

namespace ui {

namespace {

constexpr const char* kSizePending = "tessaronSizePending";
constexpr const char* kSizerInstalled = "tessaronSizerInstalled";

// Fits the labels of a window to their texts when the window is shown: measuring text is the
// costly part of creating a window, and windows are created at start long before they show.
class LabelSizer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                for (QLabel* l : w->findChildren<QLabel*>()) {
                    if (l->property(kSizePending).toBool()) {
                        l->setProperty(kSizePending, false);
                        l->adjustSize();
                    }
                }
            }
        }
        return false;
    }
};

LabelSizer* labelSizer() {
    static auto* sizer = new LabelSizer;
    return sizer;
}

} // namespace

void setAutoText(QLabel* label, const QString& text) {
    label->setText(text);
    QWidget* window = label->window();
    if (window->isVisible()) {
        label->adjustSize();
        return;
    }
    label->setProperty(kSizePending, true);
    if (!window->property(kSizerInstalled).toBool()) {
        window->setProperty(kSizerInstalled, true);
        window->installEventFilter(labelSizer());
    }
}

} // namespace ui
