#pragma once

#include <QObject>

namespace ui {

// While it lives: the busy cursor over every window, and no keyboard or mouse input reaches
// any window (it is dropped, not kept for later), while painting, timers and other events go
// on. For a wait on the user-interface thread that must not look like a crash.
class BusyWait : public QObject {
public:
    BusyWait();
    ~BusyWait() override;
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    // Lets the windows repaint and the rest of the queued events run; input is dropped.
    static void processEvents();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
