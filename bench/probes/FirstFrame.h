#pragma once
// Shared by the measured programs and their floors (header only, Qt Widgets only): waits for a
// window's first painted frame and the first idle moment after it, then writes the figures to a
// report file and ends the process at once. The report holds seven numbers: the CLOCK_MONOTONIC
// time of the first frame in ns, the time the measured region took in ns (0 when the region is the
// whole process), the process's peak resident memory (VmHWM) in KiB, the CPU time the process used
// up to the frame in ns, the CPU time of the region up to the first frame in ns (0 when there is no
// region), and the wall and CPU time of the region up to the first idle moment after the frame;
// when the region is the whole process, those two are the CLOCK_MONOTONIC time of that moment and
// the process's CPU time up to it. CPU times do not count waiting for a processor, which on a busy
// machine is most of the variation of the wall times.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <valgrind/callgrind.h>

namespace first_frame {

inline long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline long long cpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A moment, by the wall clock and by the process's CPU time.
struct Mark {
    long long wall = nowNs();
    long long cpu = cpuNs();
};

inline long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Notes the first paint event a widget receives.
class PaintSeen : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

// Shows nothing itself: runs the event loop until `window` is exposed and its first frame has
// been painted and handed to the platform. Gives up (exit 3) after 30 s.
inline void waitForFirstFrame(QWidget& window) {
    PaintSeen seen;
    window.installEventFilter(&seen);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        std::fputs("no frame painted within 30 s\n", stderr);
        std::_Exit(3);
    });
    deadline.start(30000);
    while (!seen.painted || !(window.windowHandle() && window.windowHandle()->isExposed())) {
        // One round of the loop at a time, waiting while nothing is due. The round that paints
        // the frame hands it to the platform before it returns and ends the wait: work the
        // window queues for after its frame runs in later rounds and is not counted. (Giving
        // each call a time budget instead would let that work run inside the measured time.)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    window.removeEventFilter(&seen);
}

// The quickest a user clicks a button after a window has appeared.
constexpr int kReactionMs = 200;

// Blocks in the event loop for `ms` milliseconds, as a program waiting for a click does: the
// time between a window's first frame and the user's first click on it, which is never shorter
// than a human reaction. Whatever is due meanwhile runs; otherwise the process sleeps.
inline void idle(int ms) {
    bool over = false;
    QTimer::singleShot(ms, [&over] { over = true; });
    while (!over) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Counts every event delivered to any object of the process.
class EventCount : public QObject {
public:
    long long events = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++events;
        return false;
    }
};

// Runs what is due, one round at a time without waiting, until a round finds nothing to do (no
// timer due, no event delivered): the event loop is idle and would block, and the user can act.
// Work a window queued for after its first frame (zero timers, posted events) is done by then.
inline void waitForIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    EventCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    for (;;) {
        count.events = 0;
        const bool dispatched = dispatcher->processEvents(QEventLoop::AllEvents);
        if (!dispatched && count.events == 0) {
            break;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}

// What every process has done before a dialog opens: the platform, fonts and style loaded by a
// first window shown and painted. Both sides of a comparison of dialogs call it first.
inline void warmUp() {
    QLabel first(QStringLiteral("Hello"));
    first.show();
    waitForFirstFrame(first);
}

// Under callgrind (bench/callgrind.sh): the instructions up to the first frame go to a dump of
// their own, those after it to the last; the frame's count is the first, the idle moment's both.
inline Mark frameMark() {
    const Mark frame;
    CALLGRIND_DUMP_STATS_AT("first frame");
    return frame;
}

// Writes the report (argument `path`) and ends the process: the measurement ends here, at the
// first idle moment after the first frame `frame`. The region, when given, runs from
// `regionStart`; otherwise it is the whole process.
[[noreturn]] inline void reportAndExit(const char* path, const Mark& frame,
                                       const Mark* regionStart = nullptr) {
    const Mark end;
    CALLGRIND_STOP_INSTRUMENTATION;
    {
        std::ofstream out(path);
        out << frame.wall << ' ' << (regionStart ? frame.wall - regionStart->wall : 0) << ' '
            << peakKiB() << ' ' << frame.cpu << ' '
            << (regionStart ? frame.cpu - regionStart->cpu : 0) << ' '
            << (regionStart ? end.wall - regionStart->wall : end.wall) << ' '
            << (regionStart ? end.cpu - regionStart->cpu : end.cpu) << '\n';
        if (!out) {
            std::_Exit(4);
        }
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace first_frame
