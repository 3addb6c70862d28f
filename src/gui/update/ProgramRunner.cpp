#include "gui/update/ProgramRunner.h"

#include "gui/parts/BusyWait.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "platform/Process.h"

#include <QApplication>
#include <QTimer>

namespace {

// A program left running is looked at this often: the sign that it runs goes soon after.
constexpr int kWatchMs = 250;

} // namespace

ProgramRunner::ProgramRunner(const lang::StringTable& table) : m_table(table) {
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, [this] { noticeEnd(); });
}

ProgramRunner::~ProgramRunner() = default;

bool ProgramRunner::running() const {
    return m_ended != nullptr && !m_ended->load();
}

QWidget* ProgramRunner::messageParent(QWidget* parent) const {
    if (parent != nullptr) {
        return parent;
    }
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : QApplication::activeWindow();
}

bool ProgramRunner::refuseWhileRunning(QWidget* parent) const {
    if (!running()) {
        return false;
    }
    ui::Messages::error(messageParent(parent),
                        ui::qs(m_table.text(lang::added::kUpdaterStillRunning)));
    return true;
}

bool ProgramRunner::Start_Program(const std::filesystem::path& program,
                                  const std::vector<std::string>& parameters, bool /*hidden*/) {
    noticeEnd(); // one that ended since the last look
    if (refuseWhileRunning(nullptr)) {
        return false;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::optional<util::Failure> notStarted;
    {
        // The windows keep painting and show the busy cursor, but take no input until it ends.
        const ui::BusyWait busy;
        notStarted = platform::startProgramAndWait(
            program, parameters, m_waitMs,
            [this, &ended] {
                if (m_ended != ended) {
                    // Running now: the windows show it while the wait goes on.
                    m_ended = ended;
                    emit runningChanged(true);
                }
                ui::BusyWait::processEvents();
            },
            ended);
    }
    if (notStarted) {
        ui::Messages::error(
            messageParent(nullptr),
            ui::qs(m_table.text(lang::added::kProgramNotStarted)) + ui::qpath(program) +
                ui::qs(m_table.text(lang::added::kReasonSeparator)) + ui::qs(notStarted->reason));
        return false;
    }
    if (m_ended != ended) {
        return true; // ended before the first look: there was nothing to show
    }
    noticeEnd();
    if (running()) {
        m_watch->start();
    }
    return true;
}

void ProgramRunner::noticeEnd() {
    if (m_ended != nullptr && m_ended->load()) {
        m_watch->stop();
        m_ended.reset();
        emit runningChanged(false);
    }
}
