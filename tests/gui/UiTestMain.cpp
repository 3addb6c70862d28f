// Window tests run real widgets on the offscreen platform; no message box ever blocks.
#include "gui/parts/Application.h"
#include "gui/parts/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class ScriptedMessages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ui::Messages::startScripting(); }
};

} // namespace

int main(int argc, char** argv) {
    // One screen of 1366 x 768, the smallest the windows are made for (offscreen's own is
    // 800 x 800); a run that names a screen of its own keeps it (tests of small screens).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" TESSARON_FIXTURES_DIR "/screens/1366x768.json");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ui::setUpApplication();
    ui::Messages::startScripting();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptedMessages);
    return RUN_ALL_TESTS();
}
