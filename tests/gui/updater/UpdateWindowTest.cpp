// The updater's window, driven as a user does, against atftpd through the fault proxy.
#include "gui/updater/UpdateWindow.h"
#include "gui/parts/Messages.h"
#include "platform/OwnerLock.h"
#include "support/AtftpdServer.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "support/UdpFaultProxy.h"
#include "update/UpdateJob.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <unistd.h>

using namespace testing_support;
using testing_support::ScriptedTftpServer;
using testing_support::ServerScript;

namespace {

update::UpdateJob makeJob(const TempDir& dir, std::uint16_t port, std::size_t size,
                          const std::string& project = "Demo") {
    update::JobChoices choices;
    choices.option = update::UpdateOption::Configuration;
    choices.readBack = true;
    choices.deviceAddress = "127.0.0.1";
    choices.masterDir = dir / "MASTER";
    choices.projectDir = dir / "PROJECTS" / project;
    update::UpdateJob job = update::buildUpdateJob(choices);
    std::mt19937 rng(5);
    for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (update::JobOperation& op : *list) {
            op.Ope_Port = op.Ope_Port_Sec = std::to_string(port);
            std::string data(size, '\0');
            for (char& c : data) {
                c = static_cast<char>(rng());
            }
            writeFile(op.Ope_FileName, data);
        }
    }
    return job;
}

template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control named " << name;
    return c;
}

// Stands in for the transfer: it reports the first operation started and then holds until the
// window tells it to stop (it ends "cancelled", status 1) or the test lets it finish (status 0).
class HeldTransfer {
public:
    updater::UpdateWindow::Runner runner() {
        return [this](const std::vector<updater::PlannedOperation>&, const tftp::Settings&,
                      const updater::RunEvents& events, const std::atomic<bool>* cancel) {
            events.started(0);
            events.progress(0, 1, 2);
            std::unique_lock lock(m_mutex);
            m_running = true;
            m_changed.notify_all();
            // The window's cancel flag is a plain atomic: look at it in short steps.
            while (!m_released && !*cancel) {
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
            }
            m_sawCancel = cancel->load();
            updater::OperationOutcome outcome;
            outcome.ok = !m_sawCancel;
            outcome.cancelled = m_sawCancel;
            outcome.text = m_sawCancel ? "cancelled" : "written, verified";
            events.finished(0, outcome);
            return m_sawCancel ? updater::kExitFailed : updater::kExitDone;
        };
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool sawCancel() {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }
    bool running() {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
    bool m_sawCancel = false;
};

// The ways a user asks the window to go away, or the transfer to stop.
enum class Request { Escape, CloseBox, CancelButton };

const char* requestName(Request r) {
    return r == Request::Escape ? "Escape" : r == Request::CloseBox ? "close box" : "Cancel";
}

void ask(updater::UpdateWindow& window, Request request) {
    switch (request) {
    case Request::Escape:
        QTest::keyClick(&window, Qt::Key_Escape);
        break;
    case Request::CloseBox: {
        // What the window system sends for the close box and for Alt+F4.
        QCloseEvent event;
        QApplication::sendEvent(&window, &event);
        if (event.isAccepted()) {
            window.hide();
        }
        break;
    }
    case Request::CancelButton:
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")),
                          Qt::LeftButton);
        break;
    }
}

} // namespace

// While a transfer runs, every way out asks first; No lets the transfer go on to its end, Yes
// stops it, and Escape or the close box then close the window once it has stopped.
TEST(UpdateWindow, StoppingARunningTransferAsksFirst) {
    struct Case {
        Request request;
        bool answer;
        bool closes; // the window goes once the transfer has ended
    };
    const Case cases[] = {
        {Request::Escape, false, false},       {Request::Escape, true, true},
        {Request::CloseBox, false, false},     {Request::CloseBox, true, true},
        {Request::CancelButton, false, false}, {Request::CancelButton, true, false},
    };
    TempDir dir;
    const update::UpdateJob job = makeJob(dir, 9, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(requestName(c.request)) + (c.answer ? ", Yes" : ", No"));
        ui::Messages::clearShown();
        HeldTransfer transfer;
        updater::UpdateWindow window(job, updater::ListChoice::Both);
        window.setRunner(transfer.runner());
        QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
        QSignalSpy closed(&window, &QDialog::finished);
        window.show();
        QTRY_VERIFY(transfer.running());
        ASSERT_TRUE(window.running());

        ui::Messages::scriptAnswers({c.answer});
        ask(window, c.request);
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Confirm);
        EXPECT_EQ(ui::Messages::shownTexts().front(), updater::UpdateWindow::stopQuestion());
        EXPECT_THAT(ui::Messages::shownTexts().front().toStdString(),
                    testing::HasSubstr("without a working firmware"));
        // Nothing closes while the transfer is still on its way out.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(closed.count(), 0);

        if (!c.answer) {
            transfer.release();
        }
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(transfer.sawCancel(), c.answer);
        EXPECT_EQ(window.exitStatus(), c.answer ? updater::kExitFailed : updater::kExitDone);
        auto* table = window.findChild<QTableWidget*>(QStringLiteral("T_Operations"));
        EXPECT_EQ(table->item(0, 5)->text(), c.answer ? "cancelled" : "written, verified");
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        EXPECT_EQ(ui::Messages::shown().size(), 1); // asked once only
    }
}

// With nothing running, Escape and the close box close the window at once, without a question.
TEST(UpdateWindow, WithNothingRunningItClosesAtOnce) {
    TempDir dir;
    const update::UpdateJob job = makeJob(dir, 9, 100);
    for (Request request : {Request::Escape, Request::CloseBox}) {
        SCOPED_TRACE(requestName(request));
        ui::Messages::clearShown();
        HeldTransfer transfer;
        updater::UpdateWindow window(job, updater::ListChoice::Both);
        window.setRunner(transfer.runner());
        QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
        window.show();
        QTRY_VERIFY(transfer.running());
        transfer.release();
        ASSERT_TRUE(finished.wait(5000));
        ASSERT_FALSE(window.running());
        ask(window, request);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(ui::Messages::shown().isEmpty());
    }
}

TEST(UpdateWindow, StartsAtOnceAndShowsEveryOperation) {
    if (!haveAtftpd()) {
        GTEST_SKIP() << "atftpd is not installed";
    }
    TempDir dir;
    AtftpdServer server(dir / "device");
    ASSERT_TRUE(server.running());
    const update::UpdateJob job = makeJob(dir, server.port(), 30000, "<b>Demo</b>");
    updater::UpdateWindow window(job, updater::ListChoice::Both);
    QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
    window.show();
    EXPECT_EQ(window.windowTitle(), QString::fromStdString(job.Title));
    auto* table = child<QTableWidget>(&window, "T_Operations");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("main"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("bank.bin"));
    // A path is data: its hint shows it as written even when it looks like markup.
    QTextDocument hint;
    hint.setHtml(table->item(0, 1)->toolTip());
    EXPECT_EQ(hint.toPlainText(), QString::fromStdString(job.Operations[0].Ope_FileName));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("0x09000"));
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("30000"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(),
              QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(window.exitStatus(), updater::kExitDone);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table->item(row, 5)->text(), QStringLiteral("written, verified"));
        EXPECT_EQ(child<QProgressBar>(table, QString("PB_%1").arg(row).toLatin1())->value(), 1000);
    }
    EXPECT_TRUE(child<QPushButton>(&window, "Btn_Close")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "Btn_Cancel")->isEnabled());
    EXPECT_EQ(readFile(dir / "device/esp32/0x310000"),
              readFile(job.ESP32_Operations[1].Ope_FileName));

    // The other choice of lists, started again from the window.
    auto* lists = child<QComboBox>(&window, "CB_List");
    lists->setCurrentIndex(2); // ESP32 only
    EXPECT_EQ(table->rowCount(), 2);
    QTest::mouseClick(child<QPushButton>(&window, "Btn_Start"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(window.exitStatus(), updater::kExitDone);

    QSignalSpy closed(&window, &QDialog::finished);
    QTest::mouseClick(child<QPushButton>(&window, "Btn_Close"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
}

// Cancel in the middle of a transfer, confirmed, stops it, tells the server and ends with
// status 1.
TEST(UpdateWindow, CancelInTheMiddle) {
    if (!haveAtftpd()) {
        GTEST_SKIP() << "atftpd is not installed";
    }
    TempDir dir;
    AtftpdServer server(dir / "device", {"--no-windowsize"});
    ASSERT_TRUE(server.running());
    // 2 ms each way, one block per round trip: the first file takes seconds.
    UdpFaultProxy proxy(server.port(), LinkFaults{0, 0, 0, 2000}, LinkFaults{0, 0, 0, 2000});
    const update::UpdateJob job = makeJob(dir, proxy.port(), 2 << 20);
    updater::UpdateWindow window(job, updater::ListChoice::Both);
    QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
    window.show();
    auto* table = child<QTableWidget>(&window, "T_Operations");
    auto* bar = child<QProgressBar>(table, "PB_0");
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);
    auto* cancel = child<QPushButton>(&window, "Btn_Cancel");
    ASSERT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&window, "Btn_Close")->isEnabled());
    ui::Messages::scriptAnswers({true});
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(ui::Messages::shownTexts(), QStringList{updater::UpdateWindow::stopQuestion()});
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(window.exitStatus(), updater::kExitFailed);
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("cancelled"));
    EXPECT_EQ(table->item(1, 5)->text(), QStringLiteral("not done"));
    EXPECT_LT(bar->value(), 1000);
    // The proxy reads the last packet on a thread of its own.
    QTRY_VERIFY_WITH_TIMEOUT(proxy.lastFromClient().size() >= 4 && proxy.lastFromClient()[1] == 5,
                             2000);
    EXPECT_TRUE(child<QPushButton>(&window, "Btn_Close")->isEnabled());
}

// A device another program works on: the window sends nothing, says who holds it in a box and
// in its log, and ends with its own status. Once free, Start writes; a device that answers
// ERROR after the last block of an equal copy leaves its words in the row and the summary.
TEST(UpdateWindow, AHeldDeviceIsNamedAndADevicesErrorIsAWarning) {
    TempDir dir;
    ServerScript script;
    script.errorAfterLastBlock = "Flash CRC error, image rejected";
    ScriptedTftpServer server(script);
    const update::UpdateJob job = makeJob(dir, server.port(), 700); // main: main/0x66000 alone
    std::optional<platform::LockAttempt> held = platform::lockDevice("127.0.0.1", server.port());
    ASSERT_FALSE(held->refusal);
    ui::Messages::clearShown();
    updater::UpdateWindow window(job, updater::ListChoice::Main,
                                 updater::defaultTransferSettings());
    QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
    window.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(window.exitStatus(), updater::kExitInUse);
    ASSERT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Error);
    const std::string holder = "127.0.0.1:" + std::to_string(server.port()) +
                               " - held by tessaron_ui_tes, process " + std::to_string(::getpid());
    EXPECT_THAT(ui::Messages::shownTexts().front().toStdString(),
                ::testing::AllOf(::testing::StartsWith("Nothing was sent to the device.\n"),
                                 ::testing::EndsWith(holder)));
    auto* log = child<QPlainTextEdit>(&window, "M_Log");
    EXPECT_THAT(log->toPlainText().toStdString(),
                ::testing::HasSubstr("Update not started: nothing was sent to the device"));
    EXPECT_TRUE(server.dataPerBlock().empty());
    auto* table = child<QTableWidget>(&window, "T_Operations");
    EXPECT_EQ(table->item(0, 5)->text(), QString());

    held.reset();
    QTest::mouseClick(child<QPushButton>(&window, "Btn_Start"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(window.exitStatus(), updater::kExitDone);
    const QString warning = QStringLiteral(
        "the device answered ERROR after the last block: Flash CRC error, image rejected");
    EXPECT_EQ(table->item(0, 5)->text(), "written, verified (warning: " + warning + ")");
    EXPECT_EQ(table->item(0, 5)->foreground().color(), QColor(176, 96, 0));
    EXPECT_THAT(log->toPlainText().toStdString(),
                ::testing::HasSubstr(
                    ("Update finished: every operation succeeded, with a warning:\nWarning: main 1 "
                     "(main/0x66000): " +
                     warning)
                        .toStdString()));
    EXPECT_EQ(ui::Messages::shown().size(), 1);
}
