/*
 * Hands a URL to an external program and tells the user when that fails. openLink() prefers the
 * opener function if one is set; otherwise launch() starts a process without waiting for it, so
 * later failures arrive through the process's signals and end in reportFailure(). All of this
 * shares one LinkSettings object, which holds the opener, the program, the message texts and the
 * processes whose end is not yet handled.
 */
#include "gui/parts/Links.h"

#include "gui/parts/Messages.h"

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace ui {

namespace {

struct LinkSettings {
    std::function<void(const QUrl&)> opener;
    QString program;
    QString prefix = QStringLiteral("Error! This link could not be opened: ");
    QString separator = QStringLiteral(" : ");
    // Openers still running. They are never killed: an opener may keep running as the browser
    // itself, which outlives this program.
    QSet<QProcess*> running;
};

LinkSettings& settings() {
    static LinkSettings s;
    return s;
}

void reportFailure(const QUrl& url, const QString& reason) {
    const LinkSettings& s = settings();
    Messages::error(QApplication::activeWindow(),
                    s.prefix + url.toDisplayString() + s.separator + reason);
}

// The last line the opener wrote to its error output: that is where it says why.
QString lastLine(const QByteArray& output) {
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    // Read from the end, past blank lines: "a\nb\n\n" gives "b".
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty()) {
            return line;
        }
    }
    return {};
}

void launch(const QUrl& url) {
    LinkSettings& s = settings();
    // Only the default is looked up here; a program that was set is used as given, and a wrong one
    // shows up as FailedToStart.
    const QString program = s.program.isEmpty()
                                ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
                                : s.program;
    if (program.isEmpty()) {
        reportFailure(url, QStringLiteral("no program to open links (xdg-open) is installed"));
        return;
    }
    // Created without a parent, so finish() has to run for it to be deleted and to leave
    // `running`.
    auto* process = new QProcess;
    s.running.insert(process);
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Standard error is not redirected, since the finished handler reads the reason from it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    auto finish = [process] {
        settings().running.remove(process);
        // Deferred, because this runs inside one of the process's own signals.
        process->deleteLater();
    };
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [process, url, program, finish](QProcess::ProcessError error) {
            // After FailedToStart no finished() follows, so that case is reported and cleaned up
            // here. A crash emits both signals and is left to the finished handler; otherwise it
            // would be reported twice.
            if (error != QProcess::FailedToStart) {
                return;
            }
            reportFailure(
                url,
                QStringLiteral("%1 could not be started: %2").arg(program, process->errorString()));
            finish();
        });
    QObject::connect(process, &QProcess::finished, process,
                     [process, url, program, finish](int exitCode, QProcess::ExitStatus status) {
                         // A normal end with code 0 reports nothing, even if the opener wrote to
                         // its error output.
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             QString reason = lastLine(process->readAllStandardError());
                             if (reason.isEmpty()) {
                                 reason =
                                     status == QProcess::NormalExit
                                         ? QStringLiteral("%1 ended with exit status %2")
                                               .arg(program)
                                               .arg(exitCode)
                                         : QStringLiteral("%1 stopped unexpectedly").arg(program);
                             }
                             reportFailure(url, reason);
                         }
                         finish();
                     });
    process->start();
}

} // namespace

void openLink(const QUrl& url) {
    if (settings().opener) {
        settings().opener(url);
        return;
    }
    launch(url);
}

void setLinkOpener(std::function<void(const QUrl&)> o) {
    settings().opener = std::move(o);
}

int runningLinkOpeners() {
    return static_cast<int>(settings().running.size());
}

void setLinkProgram(const QString& program) {
    settings().program = program;
}

void setLinkFailureTexts(const QString& prefix, const QString& separator) {
    settings().prefix = prefix;
    settings().separator = separator;
}

} // namespace ui
