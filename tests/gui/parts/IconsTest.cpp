// The icons are drawn at build time: every button of every window finds its picture drawn at its
// own size (a size missing from TESSARON_ICONS would be scaled and blurred), and the pictures are
// the icons, not blanks.
#include "gui/parts/Icons.h"
#include "gui/UiFixture.h"
#include "gui/app/TFAbout.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/parts/Style.h"
#include "gui/update/TFBoot.h"
#include "gui/updater/UpdateWindow.h"
#include "update/UpdateJob.h"

#include <QImage>

namespace {

class IconsTest : public testing_support::UiFixture {};

// Opaque pixels of a picture; a blank (transparent) picture has none.
int opaquePixels(const QPixmap& pm) {
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += qAlpha(image.pixel(x, y)) > 128;
        }
    }
    return n;
}

TEST_F(IconsTest, EveryButtonsPictureIsDrawnAtItsSize) {
    start();
    QList<QWidget*> windowList;
#define TESSARON_ADD_WINDOW(Class, name) windowList.append(windows->name.get());
    TESSARON_WINDOWS(TESSARON_ADD_WINDOW)
#undef TESSARON_ADD_WINDOW
    // and the updater's window, a program of its own that shares the icons
    updater::UpdateWindow updaterWindow(update::UpdateJob{}, updater::ListChoice::Both);
    windowList.append(&updaterWindow);
    int buttons = 0;
    for (QWidget* w : windowList) {
        if (auto* dialog = qobject_cast<ui::LazyDialog*>(w)) {
            dialog->ensureControls();
        }
        for (const ui::FlatButton* b : w->findChildren<ui::FlatButton*>()) {
            if (b->iconName().isEmpty()) {
                continue;
            }
            ++buttons;
            const int size = b->iconSize().width();
            EXPECT_TRUE(ui::predrawn(b->iconName(), size))
                << qPrintable(b->objectName()) << ": " << qPrintable(b->iconName()) << " at "
                << size << " px is not in TESSARON_ICONS";
            EXPECT_GT(opaquePixels(ui::pixmap(b->iconName(), size)), size * size / 20)
                << qPrintable(b->iconName());
        }
    }
    EXPECT_GE(buttons, 8 + 8 + 3); // the main window's, DALI Access's and the updater's at least
}

TEST_F(IconsTest, OtherSizesAreScaledAndUnknownNamesAreBlank) {
    const QPixmap scaled = ui::pixmap(QStringLiteral("ok"), 30);
    EXPECT_FALSE(ui::predrawn(QStringLiteral("ok"), 30));
    EXPECT_EQ(scaled.size(), QSize(30, 30));
    EXPECT_GT(opaquePixels(scaled), 30 * 30 / 20);
    const QPixmap unknown = ui::pixmap(QStringLiteral("no_such_icon"), 16);
    EXPECT_EQ(unknown.size(), QSize(16, 16));
    EXPECT_EQ(opaquePixels(unknown), 0);
}

} // namespace
