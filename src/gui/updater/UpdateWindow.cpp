#include "gui/updater/UpdateWindow.h"

#include "gui/parts/Dialog.h"
#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace updater {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 69 + 8 + 24 + 6 + 190 + 6 + 150 + 8 + 40;

enum Column { ColList, ColFile, ColStart, ColSize, ColProgress, ColResult, ColCount };

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text); // plain text, never rich text
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

int listIndex(ListChoice c) {
    return c == ListChoice::Both ? 0 : c == ListChoice::Main ? 1 : 2;
}

ListChoice listFromIndex(int i) {
    return i == 1 ? ListChoice::Main : i == 2 ? ListChoice::Esp32 : ListChoice::Both;
}

} // namespace

UpdateWindow::UpdateWindow(const update::UpdateJob& job, ListChoice lists, tftp::Settings settings)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_job(job), m_lists(lists), m_settings(std::move(settings)), m_runner(runPlan) {
    setObjectName(QStringLiteral("TFUpdate"));
    setWindowTitle(qs(job.Title));
    ui::applyWindowLook(this);
    setFixedSize(kWidth, kHeight);
    createControls();
}

UpdateWindow::~UpdateWindow() {
    m_cancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void UpdateWindow::createControls() {
    QWidget* title = ui::makeTitlePanel(this, kWidth, QString());
    auto* code = title->findChild<QLabel*>(QStringLiteral("L_SW_Code"));
    code->setTextFormat(Qt::PlainText);
    ui::setAutoText(code, qs(m_job.IP_Address_Dev));
    auto* desc = title->findChild<QLabel*>(QStringLiteral("L_SW_Desc"));
    ui::setAutoText(desc, QStringLiteral("Device address"));
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("P_Buttons"));
    buttons->setGeometry(0, kHeight - 40, kWidth, 40);

    int y = 69 + 8;
    auto* listLabel = ui::makeLabel(this, QStringLiteral("L_List"), 16, y + 4);
    ui::setAutoText(listLabel, QStringLiteral("Lists to carry out"));
    m_listBox = new QComboBox(this);
    m_listBox->setObjectName(QStringLiteral("CB_List"));
    m_listBox->addItems({QStringLiteral("Main processor, then ESP32"),
                         QStringLiteral("Main processor"), QStringLiteral("ESP32")});
    m_listBox->setCurrentIndex(listIndex(m_lists));
    m_listBox->setGeometry(140, y, 240, 22);
    connect(m_listBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_lists = listFromIndex(index);
        fillRows();
    });
    y += 24 + 6;

    m_table = new QTableWidget(0, ColCount, this);
    m_table->setObjectName(QStringLiteral("T_Operations"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("List"), QStringLiteral("File"),
                                        QStringLiteral("Start address"), QStringLiteral("Size"),
                                        QStringLiteral("Progress"), QStringLiteral("Result")});
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setGeometry(16, y, kWidth - 32, 190);
    m_table->setColumnWidth(ColList, 50);
    m_table->setColumnWidth(ColFile, 200);
    m_table->setColumnWidth(ColStart, 90);
    m_table->setColumnWidth(ColSize, 80);
    m_table->setColumnWidth(ColProgress, 110);
    m_table->horizontalHeader()->setStretchLastSection(true);
    y += 190 + 6;

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("M_Log"));
    m_log->setReadOnly(true);
    m_log->setGeometry(16, y, kWidth - 32, 150);

    m_start = new ui::FlatButton(buttons, QStringLiteral("Btn_Start"),
                                 QStringLiteral("update_firmware"), 24);
    m_start->setText(QStringLiteral("Start"));
    m_start->setGeometry(16, 6, 110, 28);
    m_cancelButton =
        new ui::FlatButton(buttons, QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), 24);
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_cancelButton->setGeometry(132, 6, 110, 28);
    m_close = new ui::FlatButton(buttons, QStringLiteral("Btn_Close"), QStringLiteral("close"), 24);
    m_close->setText(QStringLiteral("Close"));
    m_close->setGeometry(kWidth - 16 - 110, 6, 110, 28);
    connect(m_start, &QPushButton::clicked, this, &UpdateWindow::start);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { askToStop(); });
    connect(m_close, &QPushButton::clicked, this, &UpdateWindow::reject);

    fillRows();
    setRunning(false);
}

void UpdateWindow::fillRows() {
    if (!m_table) {
        return;
    }
    m_table->setRowCount(0);
    m_bars.clear();
    if (const auto fault = planJob(m_job, m_lists, m_plan)) {
        appendLog(qs(fault->reason));
        m_status = kExitUnusable;
        return;
    }
    m_table->setRowCount(static_cast<int>(m_plan.size()));
    for (std::size_t i = 0; i < m_plan.size(); ++i) {
        const PlannedOperation& op = m_plan[i];
        const int row = static_cast<int>(i);
        m_table->setItem(row, ColList, cell(qs(op.list)));
        m_table->setItem(row, ColFile, cell(qs(op.file.filename().string())));
        m_table->item(row, ColFile)->setToolTip(ui::plainToolTip(qs(op.file.string())));
        m_table->setItem(row, ColStart, cell(qs(op.startAddress)));
        m_table->setItem(row, ColSize, cell(QString::number(op.size)));
        m_table->setItem(row, ColResult, cell(QString()));
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("PB_%1").arg(row));
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setTextVisible(true);
        m_table->setCellWidget(row, ColProgress, bar);
        m_bars.push_back(bar);
    }
}

void UpdateWindow::appendLog(const QString& text) {
    if (m_log) {
        m_log->appendPlainText(text);
    }
}

void UpdateWindow::setRunning(bool isRunning) {
    m_start->setEnabled(!isRunning && !m_plan.empty());
    m_listBox->setEnabled(!isRunning);
    m_cancelButton->setEnabled(isRunning);
    m_close->setEnabled(!isRunning);
}

void UpdateWindow::start() {
    if (running()) {
        return;
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // The files are looked at again: they may have changed since the window opened.
    std::vector<PlannedOperation> plan;
    if (const auto fault = planJob(m_job, m_lists, plan)) {
        m_status = kExitUnusable;
        appendLog(qs(fault->reason));
        ui::Messages::error(this, QStringLiteral("Nothing was sent to the device.\n") +
                                      qs(fault->reason));
        return;
    }
    if (plan.size() != m_bars.size()) {
        fillRows();
    } else {
        m_plan = std::move(plan);
    }
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const int row = static_cast<int>(i);
        m_bars[i]->setValue(0);
        m_table->item(row, ColSize)->setText(QString::number(m_plan[i].size));
        m_table->item(row, ColResult)->setText(QString());
    }
    m_cancel = false;
    m_finished = false;
    m_refusal.clear();
    m_warnings.clear();
    setRunning(true);
    appendLog(QStringLiteral("Update of %1 started").arg(qs(m_job.IP_Address_Dev)));

    RunEvents events;
    events.started = [this](std::size_t index) {
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                if (index < m_plan.size()) {
                    m_table->item(static_cast<int>(index), ColResult)
                        ->setText(QStringLiteral("writing"));
                }
            },
            Qt::QueuedConnection);
    };
    events.progress = [this](std::size_t index, std::uint64_t done, std::uint64_t total) {
        const int value = total ? static_cast<int>(done * 1000 / total) : 1000;
        QMetaObject::invokeMethod(
            this,
            [this, index, value] {
                if (index < m_bars.size()) {
                    m_bars[index]->setValue(value);
                }
            },
            Qt::QueuedConnection);
    };
    events.finished = [this](std::size_t index, const OperationOutcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, index, outcome] { onFinished(index, outcome); }, Qt::QueuedConnection);
    };
    events.log = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this, [this, t = qs(text)] { appendLog(t); }, Qt::QueuedConnection);
    };
    events.refused = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this,
            [this, t = qs(text)] {
                m_refusal = t;
                appendLog(t);
            },
            Qt::QueuedConnection);
    };
    const std::vector<PlannedOperation> work = m_plan;
    const tftp::Settings settings = m_settings;
    m_worker = std::thread([this, work, settings, events, runner = m_runner] {
        const int status = runner(work, settings, events, &m_cancel);
        QMetaObject::invokeMethod(
            this, [this, status] { onRunEnded(status); }, Qt::QueuedConnection);
    });
}

void UpdateWindow::onFinished(std::size_t index, const OperationOutcome& outcome) {
    if (index >= m_plan.size()) {
        return;
    }
    QTableWidgetItem* item = m_table->item(static_cast<int>(index), ColResult);
    item->setText(qs(outcome.text));
    item->setToolTip(ui::plainToolTip(qs(outcome.text)));
    const bool warned = !outcome.warning.empty();
    item->setForeground(!outcome.ok ? QColor(192, 0, 0)
                        : warned    ? QColor(176, 96, 0)
                                    : QColor(0, 128, 0));
    if (warned) {
        const PlannedOperation& op = m_plan[index];
        m_warnings << qs(op.list + " " + std::to_string(op.number) + " (" + op.remoteName +
                         "): " + outcome.warning);
    }
    if (outcome.ok) {
        m_bars[index]->setValue(1000);
    }
}

void UpdateWindow::onRunEnded(int status) {
    m_finished = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_status = status;
    if (status == kExitInUse) {
        appendLog(QStringLiteral("Update not started: nothing was sent to the device"));
    } else if (status != kExitDone) {
        appendLog(QStringLiteral("Update ended with a failure"));
    } else if (m_warnings.isEmpty()) {
        appendLog(QStringLiteral("Update finished: every operation succeeded"));
    } else {
        appendLog(
            m_warnings.size() == 1
                ? QStringLiteral("Update finished: every operation succeeded, with a warning:")
                : QStringLiteral("Update finished: every operation succeeded, with %1 "
                                 "warnings:")
                      .arg(m_warnings.size()));
        for (const QString& warning : m_warnings) {
            appendLog(QStringLiteral("Warning: ") + warning);
        }
    }
    setRunning(false);
    if (status == kExitInUse) {
        ui::Messages::error(this, QStringLiteral("Nothing was sent to the device.\n") + m_refusal);
    }
    emit runFinished(status);
    if (m_closeWhenDone) {
        QDialog::reject();
    }
}

void UpdateWindow::showEvent(QShowEvent* event) {
    ui::centreOnScreen(this);
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Starts once the window is on the screen.
        QTimer::singleShot(0, this, &UpdateWindow::start);
    }
}

QString UpdateWindow::stopQuestion() {
    return QStringLiteral(
        "The update is still running. If it is stopped now, the file being written stays "
        "incomplete on the device, and the device may be left without a working firmware.\n\n"
        "Stop the update?");
}

UpdateWindow::StopAnswer UpdateWindow::askToStop() {
    if (!running()) {
        return StopAnswer::NotRunning;
    }
    if (m_cancel) {
        return StopAnswer::Stopping; // already told: it ends in a moment
    }
    if (m_asking) {
        return StopAnswer::KeepRunning; // a second key while the question is open
    }
    m_asking = true;
    const bool stop = ui::Messages::confirm(this, stopQuestion());
    m_asking = false;
    if (!stop) {
        return StopAnswer::KeepRunning; // even when it ended meanwhile: the results stay shown
    }
    // The transfer goes on while the question is open and may have ended meanwhile.
    if (!running()) {
        return StopAnswer::NotRunning;
    }
    m_cancel = true;
    appendLog(QStringLiteral("Cancelling..."));
    return StopAnswer::Stopping;
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    switch (askToStop()) {
    case StopAnswer::NotRunning:
        QDialog::closeEvent(event);
        return;
    case StopAnswer::Stopping:
        m_closeWhenDone = true; // closes when the transfer has stopped
        break;
    case StopAnswer::KeepRunning:
        break;
    }
    event->ignore();
}

void UpdateWindow::reject() {
    switch (askToStop()) {
    case StopAnswer::NotRunning:
        QDialog::reject();
        return;
    case StopAnswer::Stopping:
        m_closeWhenDone = true;
        return;
    case StopAnswer::KeepRunning:
        return;
    }
}

} // namespace updater
