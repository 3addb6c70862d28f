/*
 * Shows error, warning and yes/no boxes, or, once scripting is started, records them and takes the
 * answers from a queue without opening a window. One Script object shared by the whole process
 * holds the mode, the queue and the record. startScripting must come before scriptAnswers, because
 * it replaces the whole object.
 */
#include "ui/Messages.h"

#include <QMessageBox>

namespace ui {

namespace {

struct Script {
    bool active = false;
    QList<bool> answers;
    QList<ShownMessage> shown;
    int unanswered = 0;
};

Script& script() {
    static Script s;
    return s;
}

const QString& title() {
    static const QString t = QStringLiteral("SW40217");
    return t;
}

} // namespace

void Messages::error(QWidget* parent, const QString& text) {
    if (script().active) {
        script().shown.append({MessageKind::Error, text});
        return;
    }
    QMessageBox::critical(parent, title(), text, QMessageBox::Ok);
}

void Messages::warning(QWidget* parent, const QString& text) {
    if (script().active) {
        script().shown.append({MessageKind::Warning, text});
        return;
    }
    QMessageBox::warning(parent, title(), text, QMessageBox::Ok);
}

bool Messages::confirm(QWidget* parent, const QString& text) {
    if (script().active) {
        script().shown.append({MessageKind::Confirm, text});
        // With answers true and false queued, three questions return true, false and false, and
        // unanswered becomes 1.
        if (script().answers.isEmpty()) {
            ++script().unanswered;
            return false;
        }
        return script().answers.takeFirst();
    }
    // No is the default button, so Enter alone does not confirm; a result other than Yes counts as
    // false.
    return QMessageBox::question(parent, title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void Messages::startScripting() {
    script() = Script();
    script().active = true;
}

// Appends, so answers from several calls are used in the order given.
void Messages::scriptAnswers(std::initializer_list<bool> answers) {
    for (bool a : answers) {
        script().answers.append(a);
    }
}

QList<ShownMessage> Messages::shown() {
    return script().shown;
}

QStringList Messages::shownTexts() {
    QStringList out;
    for (const ShownMessage& m : script().shown) {
        out << m.text;
    }
    return out;
}

// Leaves scripting active, so the next message is still recorded and not displayed.
void Messages::clearShown() {
    script().shown.clear();
    script().answers.clear();
    script().unanswered = 0;
}

int Messages::unansweredQuestions() {
    return script().unanswered;
}

} // namespace ui
