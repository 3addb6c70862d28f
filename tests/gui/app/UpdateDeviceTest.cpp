/*
 * Presses the main window's image button against real project folders, then checks the files in
 * bin, the messages and whether the update dialog opened. Each test prepares state and files first
 * and calls clickUpdate(), which leaves its finding in updateDialogShown. Two of the failing cases
 * also check that no bank.bin is left behind.
 */
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/update/TFBoot.h"

#include <QAbstractButton>
#include <gmock/gmock.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class UpdateDeviceTest : public testing_support::UiFixture {
protected:
    // A configuration Plant1 opened as the open dialog leaves it.
    void openConfiguration() {
        start();
        state->Project_Name = "Plant1";
        state->Project_Dir = state->Projects_Dir / "Plant1";
        std::filesystem::create_directories(state->Project_Dir);
        // Called once name and folder are set; the tests write to state->File_ParGen and
        // state->File_DALI2_Access only after it.
        app::Set_Files(*state);
    }
    // Presses "Update Device UDP"; the update dialog, when it opens, is cancelled at once.
    void clickUpdate() {
        QWidget* main = windows->FTessaroneFirmWare.get();
        // Queued before the click, because a modal dialog holds mouseClick() until it closes; the
        // timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, windows->FBoot.get(), [this] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                updateDialogShown = modal == static_cast<QDialog*>(windows->FBoot.get());
                modal->reject();
            }
        });
        QTest::mouseClick(child<QAbstractButton>(main, "Btn_CreateBin"), Qt::LeftButton);
    }
    bool updateDialogShown = false;
    std::filesystem::path bin(const char* name) const { return state->Project_Dir / "bin" / name; }
};

TEST_F(UpdateDeviceTest, WritesTheImagesOfTheOpenConfiguration) {
    openConfiguration();
    writeFile(state->File_ParGen, "<Par_Gen><MTCPs_IP4>99</MTCPs_IP4></Par_Gen>");
    clickUpdate();
    EXPECT_TRUE(ui::Messages::shown().isEmpty());
    const std::string bank = readFile(bin("bank.bin"));
    ASSERT_EQ(bank.size(), 10496u);
    // The 99 from the document must stand at offset 8235; the cast keeps bytes above 127 from
    // comparing as negative. The two part images add up to the bank: 2048 + 8448 = 10496.
    EXPECT_EQ(static_cast<unsigned char>(bank[8192 + 43]), 99);
    EXPECT_EQ(readFile(bin("bank_ESP32_1.bin")).size(), 2048u);
    EXPECT_EQ(readFile(bin("bank_ESP32_2.bin")).size(), 8448u);
    EXPECT_TRUE(updateDialogShown); // then the update dialog
}

TEST_F(UpdateDeviceTest, ABrokenDocumentIsReportedAndNothingIsWritten) {
    openConfiguration();
    // Both elements stay open: 14 + 23 characters make 37, the column in the message.
    writeFile(state->File_DALI2_Access, "<DALI2_Access><DALI2_SetAccess_Rules>");
    clickUpdate();
    const QStringList texts = ui::Messages::shownTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Error);
    EXPECT_THAT(texts.front().toStdString(),
                HasSubstr("Error! This document is not well-formed XML: " +
                          state->File_DALI2_Access.string() +
                          " : line 1, column 37: Start-end tags mismatch"));
    EXPECT_FALSE(std::filesystem::exists(bin("bank.bin")));
    EXPECT_FALSE(updateDialogShown);
}

TEST_F(UpdateDeviceTest, AnImageThatCannotBeWrittenIsReportedByName) {
    openConfiguration();
    // A folder under the image's name cannot be opened as a file for writing, so this one image
    // fails.
    std::filesystem::create_directories(bin("bank_ESP32_1.bin"));
    clickUpdate();
    const QStringList texts = ui::Messages::shownTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_THAT(texts.front().toStdString(),
                HasSubstr("Error! This configuration image could not be written (no image was "
                          "changed): " +
                          bin("bank_ESP32_1.bin").string()));
    EXPECT_FALSE(std::filesystem::exists(bin("bank.bin")));
}

TEST_F(UpdateDeviceTest, WithoutAConfigurationNothingIsBuilt) {
    start();
    clickUpdate();
    EXPECT_EQ(ui::Messages::shown().size(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(state->Projects_Dir));
}

} // namespace
