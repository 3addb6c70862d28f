#pragma once

#include "lang/StringTable.h"

#include <QObject>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class QWidget;

// Start_Program: starts an external program (the updater) and waits for it, at most 150 s, while
// the windows paint but take no input. A program still running then is left running and
// watched until it ends: meanwhile no second one is started, so two updaters never work on one
// device at once.
class ProgramRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 150000;

    explicit ProgramRunner(const lang::StringTable& table);
    ~ProgramRunner() override;
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // False when it cannot start, or while the program started before still runs; the user is
    // then told which program and why.
    bool Start_Program(const std::filesystem::path& program,
                       const std::vector<std::string>& parameters, bool hidden);
    // True while a program started here has not ended, during the wait and after it.
    bool running() const;
    // While a program started here runs: tells the user so (over `parent`) and returns true.
    bool refuseWhileRunning(QWidget* parent) const;
    // How long Start_Program waits; shorter in tests.
    void setWaitMs(int ms) { m_waitMs = ms; }

signals:
    // The program started here began to run (true) or has ended (false).
    void runningChanged(bool running);

private:
    QWidget* messageParent(QWidget* parent) const;
    void noticeEnd();

    const lang::StringTable& m_table;
    int m_waitMs = kWaitMs;
    std::shared_ptr<std::atomic<bool>> m_ended;
    QTimer* m_watch = nullptr; // looks for the end of a program left running after the wait
};
