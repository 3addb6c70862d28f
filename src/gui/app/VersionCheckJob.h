#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// One version request on a thread of its own, so that the windows stay live while the server
// is slow or silent; the answer is handed back on the thread of the window that asked.
class VersionCheckJob : public QObject {
    Q_OBJECT
public:
    // Starts the request at once; `done` runs later on `parent`'s thread, unless the job was
    // destroyed first. The job deletes itself after `done`.
    VersionCheckJob(QObject* parent, std::string baseUrl, long timeoutMs,
                    std::function<void(bool newer)> done);
    // Ends a request still running (within about a second) and waits for its thread.
    ~VersionCheckJob() override;
    VersionCheckJob(const VersionCheckJob&) = delete;
    VersionCheckJob& operator=(const VersionCheckJob&) = delete;

private:
    void finish(bool newer);

    std::function<void(bool)> m_done;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
