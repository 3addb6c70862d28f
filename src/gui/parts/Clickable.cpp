/*
 * Recognises a click from a widget's press and release events, using a filter object that is the
 * widget's child and is deleted with it.
 */
#include "gui/parts/Clickable.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace ui {

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            // A press of another button clears the flag, so only a left press can start a click.
            m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            const auto* e = static_cast<QMouseEvent*>(event);
            // The widget pressed on also receives a release made outside it, so the position
            // decides whether the click counts.
            if (e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint())) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
    bool m_pressed = false;
};

} // namespace

// With two calls on one widget, the newer filter runs first and consumes the release, so only the
// newer action runs.
void onClick(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new ClickFilter(widget, std::move(action)));
}

} // namespace ui
