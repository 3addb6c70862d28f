#pragma once

#include "updater/UpdateRun.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace updater {

// The updater's window: the job's title as caption, the device address, one row per operation
// (list, file, start address, size, progress, result), a log, and Start, Cancel and Close. The
// transfer starts when the window is first shown and runs on a thread of its own. It has the
// look of the configurator's dialogs (window colour and font, title panel, flat buttons).
//
// While a transfer runs, Escape, the close box (Alt+F4) and Cancel ask first whether to stop it
// (No is the default): a stopped transfer leaves the device with part of a file. After Yes the
// transfer is stopped and the device told; Escape and the close box then close the window once
// the transfer has ended. With nothing running they close at once.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    // What carries out a plan on the window's thread of work: runPlan, or a stand-in of a test.
    using Runner = std::function<int(const std::vector<PlannedOperation>&, const tftp::Settings&,
                                     const RunEvents&, const std::atomic<bool>*)>;

    UpdateWindow(const update::UpdateJob& job, ListChoice lists, tftp::Settings settings = {});
    ~UpdateWindow() override;

    // The status of the last run (kExitDone, kExitFailed, kExitInUse when another program
    // worked on the device), or kExitUnusable when the chosen lists cannot be carried out;
    // kExitFailed until a run has ended.
    int exitStatus() const { return m_status; }
    bool running() const { return m_worker.joinable() && !m_finished; }

    // Starts a run of the chosen lists; nothing when one is running.
    void start();

    // Replaces what carries out the plan (before the window is shown).
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // The question asked before a running transfer is stopped.
    static QString stopQuestion();

signals:
    void runFinished(int status);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createControls();
    void fillRows();
    void appendLog(const QString& text);
    void onFinished(std::size_t index, const OperationOutcome& outcome);
    void onRunEnded(int status);
    void setRunning(bool running);

    // What a request to stop or close leads to.
    enum class StopAnswer {
        NotRunning,  // nothing runs (any more): close at once
        Stopping,    // the transfer was told to stop
        KeepRunning, // the user said No, or the question is already open
    };
    StopAnswer askToStop();

    update::UpdateJob m_job;
    ListChoice m_lists;
    tftp::Settings m_settings;
    std::vector<PlannedOperation> m_plan;

    QComboBox* m_listBox = nullptr;
    QTableWidget* m_table = nullptr;
    QPlainTextEdit* m_log = nullptr;
    std::vector<QProgressBar*> m_bars;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;

    Runner m_runner;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    bool m_finished = true;
    bool m_started = false;
    bool m_closeWhenDone = false;
    bool m_asking = false;
    int m_status = kExitFailed;
    QString m_refusal;      // of the last run: who holds the device
    QStringList m_warnings; // of the last run: what the device answered without failing
};

} // namespace updater
