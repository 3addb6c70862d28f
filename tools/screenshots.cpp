// tessaron_screenshots OUT_DIR [CONFIG_DIR]: every window of the program in every shipped
// language, as a PNG of the whole screen (window manager frame included) per window and page.
// Run it under a real X server with a window manager, for instance:
//   xvfb-run -s "-screen 0 1280x1024x24" sh -c 'openbox & sleep 1; build/bin/tessaron_screenshots
//   shots'
#include "app/AppState.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"
#include "ui/Application.h"
#include "ui/LazyDialog.h"
#include "ui/Links.h"
#include "ui/Messages.h"
#include "ui/Text.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <iostream>
#include <utility>

namespace fs = std::filesystem;

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
}

// The whole screen, and the window alone (its frame included) beside it as NAME-window.png.
// False, said on standard error, when a picture was not written.
bool shoot(const QString& file, const QWidget* window) {
    settle(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QString alone = file;
    alone.replace(QStringLiteral(".png"), QStringLiteral("-window.png"));
    bool written = true;
    for (const auto& [picture, name] :
         {std::pair{shot, file}, std::pair{shot.copy(window->frameGeometry()), alone}}) {
        if (picture.isNull() || !picture.save(name)) {
            std::cerr << "not written: " << name.toStdString() << "\n";
            written = false;
        }
    }
    std::cout << file.toStdString() << "\n";
    return written;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ui::setUpApplication();
    if (argc < 2) {
        std::cerr << "Usage: tessaron_screenshots OUT_DIR [CONFIG_DIR]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    ui::setLinkOpener([](const QUrl&) {});

    // A workspace of its own next to the output, with the shipped languages.
    const fs::path exe = fs::path(QCoreApplication::applicationDirPath().toStdString());
    const fs::path workspace = fs::path(out.toStdString()) / "workspace";
    fs::remove_all(workspace);
    fs::create_directories(workspace / "LANGUAGE");
    for (const auto& entry : fs::directory_iterator(exe / "LANGUAGE")) {
        fs::copy_file(entry.path(), workspace / "LANGUAGE" / entry.path().filename());
    }
    if (argc > 2) {
        const fs::path config = argv[2];
        fs::create_directories(workspace / "PROJECTS");
        fs::copy(config, workspace / "PROJECTS" / config.filename(), fs::copy_options::recursive);
    }

    app::AppState state;
    state.Exe_Dir = workspace;
    Windows windows(state);
    if (argc > 2) {
        state.Project_Name = fs::path(argv[2]).filename().string();
        state.Project_Dir = state.Projects_Dir / state.Project_Name;
        app::Set_Files(state);
    }
    ui::Messages::startScripting(); // no message box stops the run

    bool allWritten = true;
    for (const char* language : {"English", "Italiano", "Deutsch"}) {
        state.Language_Name = language;
        app::Load_Language(state);
        windows.Change_Language();
        QList<QWidget*> tops;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) {
                tops << w;
            }
        }
        for (QWidget* w : tops) {
            if (auto* lazy = qobject_cast<ui::LazyDialog*>(w)) {
                lazy->ensureControls();
            }
            w->show();
            w->raise();
            w->activateWindow();
            const QString base =
                out + QStringLiteral("/%1-%2").arg(QLatin1String(language), w->objectName());
            const auto tabs = w->findChildren<QTabWidget*>();
            settle(300);
            const QRect f = w->frameGeometry();
            std::cout << language << " " << w->objectName().toStdString() << " frame " << f.x()
                      << "," << f.y() << " " << f.width() << "x" << f.height() << "\n";
            if (tabs.isEmpty()) {
                allWritten = shoot(base + QStringLiteral(".png"), w) && allWritten;
            } else {
                for (int i = 0; i < tabs.front()->count(); ++i) {
                    tabs.front()->setCurrentIndex(i);
                    allWritten =
                        shoot(base + QStringLiteral("-%1.png").arg(i + 1), w) && allWritten;
                }
            }
            if (w != windows.FTessaroneFirmWare.get()) {
                w->hide();
            }
        }
    }
    return allWritten ? 0 : 1;
}
