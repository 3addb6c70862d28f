// The frame every dialog shares: OK and Cancel with their texts, the controls built at the
// first need and not before.

#include "gui/UiFixture.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"

#include <QPushButton>

using ui::Messages;

namespace {

// Checks that five dialogs put off creating their controls until something needs them, and that
// their OK and Cancel buttons behave alike. Each test calls start() first and then reaches the
// dialogs through windows. The first two tests act on dialogs not yet shown and read
// controlsCreated() to see what was built; the last shows each dialog in turn and clicks Cancel.
class DialogFrameTest : public testing_support::UiFixture {
protected:
    QList<ui::Dialog*> dialogs() const {
        return {windows->FNew_Project.get(), windows->FOpenConf.get(), windows->FSoftOptions.get(),
                windows->FParGen.get(), windows->FDALI_Access.get()};
    }
};

TEST_F(DialogFrameTest, ALanguageChangeBeforeTheFirstShowingBuildsNothing) {
    start();
    // Entry 100 comes back below as the window title, 103 as the text of OK and 109 as its
    // tooltip.
    state->String_Table.set(100, "Neue Konfiguration");
    state->String_Table.set(103, "Anlegen");
    state->String_Table.set(109, "Legt die Konfiguration an");
    windows->Change_Language();
    for (ui::Dialog* d : dialogs()) {
        EXPECT_FALSE(d->controlsCreated()) << qPrintable(d->objectName());
        // Looks for the button itself, so the flag alone is not taken as proof.
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("Btn_OK")), nullptr);
    }
    auto& dialog = *windows->FNew_Project;
    // The title belongs to the dialog and not to a control, so it is already changed before
    // show().
    EXPECT_EQ(dialog.windowTitle(), "Neue Konfiguration");
    dialog.show();
    auto* ok = child<QPushButton>(&dialog, "Btn_OK");
    EXPECT_EQ(ok->text(), "Anlegen");
    EXPECT_EQ(ok->toolTip(), "Legt die Konfiguration an");
    EXPECT_EQ(child<QPushButton>(&dialog, "Btn_Cancel")->text(), "Cancel");
    dialog.hide();
}

TEST_F(DialogFrameTest, HandlersRunBeforeTheFirstShowingBuildTheControlsTheyNeed) {
    start();
    windows->FNew_Project->Btn_OKClick(); // no name typed
    EXPECT_TRUE(windows->FNew_Project->controlsCreated());
    // Stops the test here on failure, because the next line indexes the first message.
    ASSERT_EQ(Messages::shown().size(), 1);
    EXPECT_EQ(Messages::shown()[0].kind, ui::MessageKind::Error);

    windows->FParGen->Btn_GB_Collapse(nullptr);
    EXPECT_TRUE(windows->FParGen->controlsCreated());
    windows->FSoftOptions->Update_CheckBox();
    EXPECT_TRUE(windows->FSoftOptions->controlsCreated());
    EXPECT_FALSE(windows->FOpenConf->controlsCreated()) << "nothing asked for its controls";
}

TEST_F(DialogFrameTest, CancelClosesEveryDialogAndOkIsWhereTheDialogPutIt) {
    start();
    for (ui::Dialog* d : dialogs()) {
        d->show();
        auto* ok = child<QPushButton>(d, "Btn_OK");
        auto* cancel = child<QPushButton>(d, "Btn_Cancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(ok->isVisible()) << qPrintable(d->objectName());
        // Both positions are mapped into the dialog's coordinates, so they compare even if the
        // buttons have different parents.
        EXPECT_LT(ok->mapTo(d, QPoint()).x(), cancel->mapTo(d, QPoint()).x());
        EXPECT_FALSE(ok->autoDefault());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible()) << qPrintable(d->objectName());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(Messages::shown().isEmpty());
}

} // namespace
