/*
 * A self-pipe carries a Unix signal into Qt's event loop: the handler writes one byte, the
 * notifier wakes readSignals, and that runs the callback outside the handler. The pipe is
 * file-wide because a signal handler is given no object pointer.
 */
#include "gui/parts/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandlers(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the loop in readSignals
    // stops once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return; // the signals keep their default actions
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    setHandlers(onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    // The handlers go first, so that none writes to a closed descriptor.
    setHandlers(SIG_DFL);
    delete m_notifier;
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
}

void TerminationSignals::readSignals() {
    char bytes[16];
    bool received = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        received = true;
    }
    if (received) {
        setHandlers(SIG_DFL);
        m_onSignal();
    }
}

} // namespace ui
