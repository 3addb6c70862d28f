/*
 * Runs one blocking version check on a worker thread and brings the answer back through a call
 * queued to the job itself.
 */
#include "gui/app/VersionCheckJob.h"

#include "app/VersionCheck.h"

VersionCheckJob::VersionCheckJob(QObject* parent, std::string baseUrl, long timeoutMs,
                                 std::function<void(bool newer)> done)
    : QObject(parent), m_done(std::move(done)) {
    m_thread = std::thread([this, url = std::move(baseUrl), timeoutMs] {
        const bool newer = app::Check_Version(url, timeoutMs, &m_cancel);
        // Queued to this object: dropped if the job is destroyed before it is delivered.
        QMetaObject::invokeMethod(
            this, [this, newer] { finish(newer); }, Qt::QueuedConnection);
    });
}

VersionCheckJob::~VersionCheckJob() {
    m_cancel = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void VersionCheckJob::finish(bool newer) {
    // The worker's last act was to queue this call, so the join barely waits; destroying a thread
    // still joinable would terminate the program.
    m_thread.join();
    const auto done = std::move(m_done);
    deleteLater();
    if (done) {
        done(newer);
    }
}
