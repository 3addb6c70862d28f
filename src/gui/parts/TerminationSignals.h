#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ui {

// SIGTERM, SIGINT and SIGHUP (a desktop logout, Ctrl+C, a closed terminal) become a call of
// `onSignal` from the event loop, where the program may end the normal way. The handler only
// writes the signal's number into a pipe. After the first signal the default actions are back,
// so a second one ends a program that does not respond. One instance at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void readSignals();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace ui
