#include "gui/app/VersionCheckSchedule.h"

#include <QTimer>

namespace {

constexpr int kFirstCheckMs = 60000;
constexpr int kLaterChecksMs = 7200000;

} // namespace

VersionCheckSchedule::VersionCheckSchedule(QObject* parent,
                                           std::function<void(bool newer)> answered)
    : QObject(parent), m_answered(std::move(answered)) {
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer_Update"));
    m_timer->setInterval(kFirstCheckMs);
    connect(m_timer, &QTimer::timeout, this, [this] { check(); });
}

void VersionCheckSchedule::setEnabled(bool enabled) {
    m_wanted = enabled;
    if (!enabled) {
        m_timer->stop();
    } else if (!m_timer->isActive() && !m_checkRunning) {
        m_timer->start();
    }
}

void VersionCheckSchedule::check() {
    m_timer->stop();
    // Once answered, the timer runs again (unless the options turn it off meanwhile).
    m_wanted = true;
    if (m_checkRunning || !m_check) {
        return;
    }
    m_checkRunning = true;
    m_check(this, [this](bool newer) { checked(newer); });
}

void VersionCheckSchedule::checked(bool newer) {
    m_checkRunning = false;
    m_answered(newer);
    m_timer->setInterval(kLaterChecksMs);
    // Options turned the check off while it ran: the timer stays off.
    if (m_wanted) {
        m_timer->start();
    }
}
