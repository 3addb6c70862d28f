#pragma once

#include <QObject>
#include <functional>

class QTimer;

// When the main window asks for the published version: first 60 s after the check is turned
// on, then every two hours, never two requests at once. The request itself is the options
// dialog's Check_Version, handed in by the window set.
class VersionCheckSchedule : public QObject {
    Q_OBJECT
public:
    // `done` runs on `owner`'s thread with true when a newer version is published.
    using Check = std::function<void(QObject* owner, std::function<void(bool newer)> done)>;

    // `answered` gets every answer, once the check is done.
    VersionCheckSchedule(QObject* parent, std::function<void(bool newer)> answered);

    void setCheck(Check check) { m_check = std::move(check); }
    // Runs the timer or stops it; a timer already running keeps its countdown.
    void setEnabled(bool enabled);
    // Timer_UpdateTimer: starts the check; its answer is applied when it arrives.
    void check();
    bool checkRunning() const { return m_checkRunning; }
    QTimer* timer() const { return m_timer; }

private:
    void checked(bool newer);

    QTimer* m_timer = nullptr;
    Check m_check;
    std::function<void(bool)> m_answered;
    bool m_wanted = false; // the timer runs, or runs again once a check is answered
    bool m_checkRunning = false;
};
