// Ethernet_Update: writes the files of an update job into the gateway over TFTP.
//
//   Ethernet_Update [--job FILE] [--list main|esp32|both] [--headless]
//
// Without --job it reads Ethernet_Update.xml from the folder the program lies in. Exit status
// 0 when every operation succeeded (and was verified where asked), 1 when one failed or the
// update was cancelled, 2 when the job cannot be used (nothing was sent), 3 when another
// program works on the device or writes the job (nothing was sent).
#include "Headless.h"

#include "gui/parts/Application.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Style.h"
#include "gui/updater/UpdateWindow.h"
#include "update/UpdateJob.h"
#include "updater/UpdateRun.h"
#include "util/Convert.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    updater::UpdaterArguments arguments;
    if (const auto status = updater::parseArguments(argc, argv, arguments)) {
        return *status;
    }
    if (arguments.headless) {
        return updater::headlessMain(arguments, argv[0]);
    }

    const updater::PreparedJob prepared = updater::prepareJob(arguments, argv[0]);
    QApplication app(argc, argv);
    ui::setUpApplication();
    if (prepared.status != 0) {
        ui::Messages::error(nullptr, QStringLiteral("Nothing was sent to the device.\n") +
                                         QString::fromStdString(prepared.reason));
        return prepared.status;
    }
    updater::UpdateWindow window(prepared.job, arguments.lists, updater::defaultTransferSettings());
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.show();
    app.exec();
    return window.exitStatus();
}
