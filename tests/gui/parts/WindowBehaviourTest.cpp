// How the windows behave as a desktop user expects: the keyboard presses the focused button,
// Open Configuration opens with a double-click or Enter, windows open centred, fixed-size
// windows offer no minimise or maximise box.
#include "gui/UiFixture.h"
#include "gui/app/TFAbout.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::whenModalShown;

class WindowBehaviourTest : public testing_support::UiFixture {
protected:
    // Every window of the program, its controls built.
    QList<QWidget*> everyWindow() {
        QList<QWidget*> all;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) {
                if (auto* lazy = qobject_cast<ui::LazyDialog*>(w)) {
                    lazy->ensureControls();
                }
                all << w;
            }
        }
        return all;
    }

    TFTessaroneFirmWare& main() { return *windows->FTessaroneFirmWare; }
};

// Enter and Space on a focused command button press it, in every window. (The buttons' own
// signals are held back meanwhile, so nothing they would start runs.)
TEST_F(WindowBehaviourTest, EnterOrSpaceOnAFocusedButtonPressesIt) {
    start();
    int measured = 0;
    for (QWidget* window : everyWindow()) {
        window->show();
        QApplication::processEvents();
        const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
        bool first = true;
        for (int page = 0; page < (tabs.isEmpty() ? 1 : tabs.front()->count()); ++page) {
            if (!tabs.isEmpty()) {
                tabs.front()->setCurrentIndex(page);
                QApplication::processEvents();
            }
            for (ui::FlatButton* b : window->findChildren<ui::FlatButton*>()) {
                if (!b->isVisible() || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus) {
                    continue;
                }
                SCOPED_TRACE(ui::ss(window->objectName() + " " + b->objectName()));
                const QSignalBlocker quiet(b);
                // every button with Enter; the window's first also with the keypad's Enter and
                // Space
                std::vector<Qt::Key> keys{Qt::Key_Return};
                if (page == 0 && first) {
                    keys.insert(keys.end(), {Qt::Key_Enter, Qt::Key_Space});
                    first = false;
                }
                for (const Qt::Key key : keys) {
                    b->setFocus();
                    QTest::keyPress(b, key);
                    if (key == Qt::Key_Space) {
                        EXPECT_TRUE(b->isDown());
                        QTest::keyRelease(b, key);
                    } else {
                        EXPECT_TRUE(b->isDown()); // pressed, released a moment later
                        QTest::keyRelease(b, key);
                        EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000));
                    }
                }
                ++measured;
            }
        }
        window->hide();
    }
    EXPECT_GT(measured, 20);

    // and the press does what a click does: Info opens the About box, whose OK closes it
    main().show();
    // (the press shows for a moment before it clicks, so the box opens a little later)
    bool aboutOpened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == windows->FAbout.get() && modal->isVisible() && !aboutOpened) {
            aboutOpened = true;
            auto* ok = child<QPushButton>(modal, "LbButton1");
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        }
    });
    watch.start(20);
    auto* info = child<QPushButton>(&main(), "Btn_Info");
    info->setFocus();
    QTest::keyClick(info, Qt::Key_Return);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return aboutOpened && !windows->FAbout->isVisible(); }, 5000));
    watch.stop();
    EXPECT_TRUE(aboutOpened);
    EXPECT_FALSE(windows->FAbout->isVisible());
}

// Open Configuration: a double-click on a configuration, or Enter in the list, opens it.
TEST_F(WindowBehaviourTest, OpenConfigurationOpensWithADoubleClickOrEnter) {
    for (const char* name : {"Alpha", "Plant1", "Zeta"}) {
        fs::create_directories(workspace.path() / "PROJECTS" / name);
    }
    start();
    main().show();
    auto* open = child<QPushButton>(&main(), "Btn_Open");
    const struct {
        const char* configuration;
        bool doubleClick; // else Enter
    } cases[] = {{"Zeta", true}, {"Alpha", false}, {"Plant1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        whenModalShown([&](QWidget* modal) {
            auto* list = child<QListWidget>(modal, "ListBox1");
            const auto found = list->findItems(QLatin1String(c.configuration), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            const QPoint at = list->visualItemRect(found[0]).center();
            if (c.doubleClick) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::keyClick(list, Qt::Key_Return);
            }
            if (modal->isVisible()) {
                ADD_FAILURE() << "still open";
                QTest::mouseClick(child<QPushButton>(modal, "Btn_Cancel"), Qt::LeftButton);
            }
        });
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_EQ(windows->FOpenConf->result(), QDialog::Accepted);
        EXPECT_EQ(state->Project_Name, c.configuration);
        EXPECT_EQ(state->Project_Dir, state->Projects_Dir / c.configuration);
    }
}

// Every window opens centred on the screen, each time, wherever it was moved meanwhile; the
// fixed-size ones ask for no minimise or maximise box.
TEST_F(WindowBehaviourTest, WindowsOpenCentredAndFixedOnesHaveNoMinimiseOrMaximise) {
    start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget* window : everyWindow()) {
        SCOPED_TRACE(ui::ss(window->objectName()));
        for (int opening = 0; opening < 3; ++opening) {
            window->show();
            QApplication::processEvents();
            const QPoint centre = window->frameGeometry().center();
            EXPECT_LE(std::abs(centre.x() - screen.center().x()), 2) << "opening " << opening;
            EXPECT_LE(std::abs(centre.y() - screen.center().y()), 2) << "opening " << opening;
            if (window == windows->FTessaroneFirmWare.get()) {
                break; // the main window is centred when it first shows, then stays
            }
            window->move(window->pos() + QPoint(37, 53)); // the user moves it, then closes it
            window->hide();
        }
        const bool fixed = window->minimumSize() == window->maximumSize();
        if (fixed) {
            EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_TRUE(window->windowFlags() & Qt::CustomizeWindowHint);
        }
        window->hide();
    }
    EXPECT_EQ(windows->FOpenConf->minimumSize() == windows->FOpenConf->maximumSize(), false);
}

} // namespace
