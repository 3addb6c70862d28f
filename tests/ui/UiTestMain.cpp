// Window tests run real widgets on the offscreen platform; no message box ever blocks.
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class ScriptedMessages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ui::Messages::startScripting(); }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ui::setUpApplication();
    ui::Messages::startScripting();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptedMessages);
    return RUN_ALL_TESTS();
}
