#include "gui/parts/ComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace ui {

namespace {

// The first number of an item that begins with a word ("DALI Channel 2" gives "2"); empty for
// an item that begins with anything else ("1 - Toggle" is found by its first letter already).
QString numberAfterWord(const QString& item) {
    if (item.isEmpty() || !item.front().isLetter()) {
        return {};
    }
    qsizetype i = 0;
    while (i < item.size() && !item[i].isDigit()) {
        ++i;
    }
    qsizetype end = i;
    while (end < item.size() && item[end].isDigit()) {
        ++end;
    }
    return item.mid(i, end - i);
}

} // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {}

int ComboBox::popupWidthForItems() const {
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    const QStyle* s = view()->style();
    // the item's own margins and the frame, as the list draws them
    int width = widest + 2 * s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) +
                2 * view()->frameWidth() + 12;
    if (count() > maxVisibleItems()) {
        width += s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view()->verticalScrollBar());
    }
    return width;
}

void ComboBox::showPopup() {
    view()->setMinimumWidth(std::max(width(), popupWidthForItems()));
    // A list longer than the popup shows where it stands (the style's popup hides the bar).
    view()->setVerticalScrollBarPolicy(count() > maxVisibleItems() ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAsNeeded);
    QComboBox::showPopup();
}

int ComboBox::findByNumber(const QString& digits) const {
    int prefixMatch = -1;
    for (int i = 0; i < count(); ++i) {
        const QString number = numberAfterWord(itemText(i));
        if (number == digits) {
            return i;
        }
        if (prefixMatch < 0 && !number.isEmpty() && number.startsWith(digits)) {
            prefixMatch = i;
        }
    }
    return prefixMatch;
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool digit = text.size() == 1 && text[0].isDigit() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!digit || isEditable()) {
        m_typedNumber.clear();
        QComboBox::keyPressEvent(event);
        return;
    }
    // Digits typed in quick succession make one number, as letters make one word in a search.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastDigitAt > QApplication::keyboardInputInterval()) {
        m_typedNumber.clear();
    }
    m_lastDigitAt = now;
    int found = findByNumber(m_typedNumber + text);
    if (found >= 0) {
        m_typedNumber += text;
    } else {
        m_typedNumber = text;
        found = findByNumber(text);
    }
    if (found >= 0) {
        setCurrentIndex(found);
        event->accept();
        return;
    }
    m_typedNumber.clear();
    QComboBox::keyPressEvent(event); // items that begin with the digit itself
}

} // namespace ui
