// tessaron_screenshots OUT_DIR [CONFIG_DIR]: every window of the program in every shipped
// language, as a PNG of the whole screen (window manager frame included) per window and page,
// then the states that move a window or open a list (state-*.png).
// Run it under a real X server with a window manager, for instance:
//   xvfb-run -s "-screen 0 1280x1024x24" sh -c 'openbox & sleep 1; build/bin/tessaron_screenshots
//   shots'
#include "app/AppState.h"
#include "dali/DaliGrids.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/app/Windows.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/parts/Application.h"
#include "gui/parts/LazyDialog.h"
#include "gui/parts/Links.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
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

QWidget* named(QWidget* window, const char* name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

void click(QWidget* window, const char* name) {
    if (QWidget* w = named(window, name)) {
        QTest::mouseClick(w, Qt::LeftButton);
    }
}

// The states that move a window or open a list, in the language last shown: Set Communication
// grown from its collapsed boxes, a long list open in DALI Access, a language name reached with
// the keyboard in Software Options. False when a picture was not written.
bool shootStates(const QString& out, Windows& windows) {
    bool written = true;
    const char* const boxes[] = {"Modbus_Slave", "DALI", "Modbus_TCP_Slave"};
    QWidget* parGen = windows.FParGen.get();
    parGen->show();
    settle(300);
    for (const char* b : boxes) {
        click(parGen, (QByteArray("Btn_") + b + "_Collapse").constData());
    }
    parGen->hide();
    parGen->show();
    settle(300);
    for (const char* b : boxes) {
        click(parGen, (QByteArray("Btn_") + b + "_Expande").constData());
    }
    written = shoot(out + QStringLiteral("/state-FParGen-grown.png"), parGen) && written;
    parGen->hide();

    QWidget* dali = windows.FDALI_Access.get();
    dali->show();
    settle(300);
    if (auto* pages = dali->findChild<QTabWidget*>(QStringLiteral("PC_DALI"))) {
        pages->setCurrentIndex(1);
        settle(200);
        if (auto* table = dali->findChild<QTableView*>(QStringLiteral("ASG"))) {
            const QModelIndex cell = table->model()->index(0, dali::rule::kFunction);
            table->setCurrentIndex(cell);
            table->edit(cell);
            settle(200);
            if (auto* list = table->findChild<QComboBox*>()) {
                list->showPopup();
            }
        }
    }
    written = shoot(out + QStringLiteral("/state-FDALI_Access-list.png"), dali) && written;
    dali->hide();

    QWidget* options = windows.FSoftOptions.get();
    options->show();
    settle(300);
    if (QWidget* second = named(options, "L_L2")) {
        second->setFocus(Qt::TabFocusReason);
    }
    written = shoot(out + QStringLiteral("/state-FSoftOptions-keyboard.png"), options) && written;
    options->hide();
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
    const bool statesWritten = shootStates(out, windows);
    return allWritten && statesWritten ? 0 : 1;
}
