/*
 * Filters the whole application's events while an object exists: input events are swallowed before
 * their receivers see them, and the rest pass through. The constructor and destructor pair the
 * cursor and the filter, so a scope sets the length of the wait. Code that is busy in that scope
 * calls processEvents to run the queue through the filter.
 */
#include "gui/parts/BusyWait.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace ui {

BusyWait::BusyWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

BusyWait::~BusyWait() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

void BusyWait::processEvents() {
    // AllEvents includes user input, so clicks made meanwhile are taken off the queue and dropped
    // here; excluding them would leave them queued until after the wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool BusyWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The window's close box; the program's own closing is not an input event.
        if (event->spontaneous()) {
            // A close event starts out accepted, so swallowing it alone would still let the window
            // close.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
