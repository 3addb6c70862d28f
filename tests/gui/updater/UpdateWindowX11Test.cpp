// The updater's window on a real X server (ctest runs this binary under xvfb-run with the xcb
// platform for these tests; on any other platform they are skipped). The close box is pressed
// as a window manager does it: a WM_DELETE_WINDOW message through the X server.
#include "gui/parts/Messages.h"
#include "gui/updater/UpdateWindow.h"
#include "support/TempDir.h"
#include "update/UpdateJob.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef TESSARON_TEST_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

using namespace testing_support;

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Set by the ctest entry that starts the X server: there a skip would hide a broken set-up.
bool x11Required() {
    return qEnvironmentVariableIsSet("TESSARON_TEST_REQUIRE_X11");
}

#ifdef TESSARON_TEST_XCB
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

// What a window manager sends when the close box is clicked or Alt+F4 is pressed.
void pressCloseBox(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}
#endif

update::UpdateJob smallJob(const TempDir& dir) {
    update::JobChoices choices;
    choices.option = update::UpdateOption::Configuration;
    choices.deviceAddress = "127.0.0.1";
    choices.masterDir = dir / "MASTER";
    choices.projectDir = dir / "PROJECTS" / "Demo";
    update::UpdateJob job = update::buildUpdateJob(choices);
    for (auto* list : {&job.Operations, &job.ESP32_Operations}) {
        for (update::JobOperation& op : *list) {
            writeFile(op.Ope_FileName, std::string(64, 'x'));
        }
    }
    return job;
}

// A transfer that holds until the window tells it to stop.
updater::UpdateWindow::Runner heldUntilCancelled(std::atomic<bool>& running) {
    return [&running](const std::vector<updater::PlannedOperation>&, const tftp::Settings&,
                      const updater::RunEvents& events, const std::atomic<bool>* cancel) {
        events.started(0);
        running = true;
        while (!*cancel) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        updater::OperationOutcome outcome;
        outcome.cancelled = true;
        outcome.text = "cancelled";
        events.finished(0, outcome);
        return updater::kExitFailed;
    };
}

} // namespace

TEST(UpdateWindowOnX11, CloseBoxAndEscapeAskWhileATransferRuns) {
    if (!onX11()) {
        ASSERT_FALSE(x11Required()) << "the xcb platform is not in use";
        GTEST_SKIP() << "needs the xcb platform (ctest runs it under xvfb-run)";
    }
#ifndef TESSARON_TEST_XCB
    ASSERT_FALSE(x11Required()) << "built without libxcb (libxcb1-dev)";
    GTEST_SKIP() << "built without libxcb";
#else
    TempDir dir;
    std::atomic<bool> running{false};
    updater::UpdateWindow window(smallJob(dir), updater::ListChoice::Both);
    window.setRunner(heldUntilCancelled(running));
    QSignalSpy finished(&window, &updater::UpdateWindow::runFinished);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(running.load());

    // The close box, answered No: the question, and the window stays with the transfer.
    ui::Messages::clearShown();
    ui::Messages::scriptAnswers({false});
    pressCloseBox(window);
    QTRY_COMPARE(ui::Messages::shown().size(), 1);
    EXPECT_EQ(ui::Messages::shownTexts().front(), updater::UpdateWindow::stopQuestion());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.running());

    // Escape, answered No, likewise.
    ui::Messages::scriptAnswers({false});
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(ui::Messages::shown().size(), 2);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.running());

    // The close box, answered Yes: the transfer stops, then the window closes.
    ui::Messages::scriptAnswers({true});
    pressCloseBox(window);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(ui::Messages::shown().size(), 3);
    EXPECT_EQ(window.exitStatus(), updater::kExitFailed);
    QTRY_VERIFY(!window.isVisible());

    // Shown again with nothing running: the close box closes at once, without a question.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(window.running());
    pressCloseBox(window);
    QTRY_VERIFY(!window.isVisible());
    EXPECT_EQ(ui::Messages::shown().size(), 3);
#endif
}
