/*
 * Shows errors, warnings and yes/no questions, or records them while scripting is on. error(),
 * warning() and confirm() look first at the shared Script: while it is active they append to its
 * record and open no box, and confirm() takes its result from the queued answers. Otherwise
 * showBox() runs a modal box and returns once it is closed. The button captions are shared too and
 * are read each time a box is built.
 */
#include "gui/parts/Messages.h"

#include <QMessageBox>
#include <QPushButton>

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

struct ButtonTexts {
    QString yes = QStringLiteral("Yes");
    QString no = QStringLiteral("No");
    QString ok = QStringLiteral("OK");
};

ButtonTexts& buttons() {
    static ButtonTexts b;
    return b;
}

// A modal box with the buttons in the user's language; true when Yes was pressed.
bool showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             bool question) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText); // the texts come from the string table and from files
    QPushButton* yes = nullptr;
    if (question) {
        yes = box.addButton(buttons().yes, QMessageBox::YesRole);
        QPushButton* no = box.addButton(buttons().no, QMessageBox::NoRole);
        // No is both default and escape button, so Enter pressed at once, Esc and closing the box
        // all mean No.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
    } else {
        QPushButton* ok = box.addButton(buttons().ok, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    // `yes` stays null in a box with only OK, so the result is false. The clicked button is
    // compared because exec() returns an opaque value for custom buttons.
    return yes != nullptr && box.clickedButton() == yes;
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
    showBox(parent, QMessageBox::Critical, title(), text, false);
}

void Messages::warning(QWidget* parent, const QString& text) {
    if (script().active) {
        script().shown.append({MessageKind::Warning, text});
        return;
    }
    showBox(parent, QMessageBox::Warning, title(), text, false);
}

bool Messages::confirm(QWidget* parent, const QString& text) {
    if (script().active) {
        script().shown.append({MessageKind::Confirm, text});
        if (script().answers.isEmpty()) {
            ++script().unanswered;
            return false;
        }
        return script().answers.takeFirst();
    }
    return showBox(parent, QMessageBox::Question, title(), text, true);
}

void Messages::setButtonTexts(const QString& yes, const QString& no, const QString& ok) {
    buttons() = ButtonTexts{yes, no, ok};
}

QStringList Messages::buttonTexts() {
    return {buttons().yes, buttons().no, buttons().ok};
}

void Messages::startScripting() {
    // Drops answers and records from an earlier run, so scriptAnswers() must come after this call.
    script() = Script();
    script().active = true;
}

void Messages::stopScripting() {
    // The record goes too: read shown() and unansweredQuestions() before stopping.
    script() = Script();
}

void Messages::scriptAnswers(std::initializer_list<bool> answers) {
    for (bool a : answers) {
        // Added behind answers still waiting: {true} and then {false} answers Yes first, No
        // second.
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

void Messages::clearShown() {
    script().shown.clear();
    // Unused answers are dropped with the record, but `active` is kept, so scripting goes on.
    script().answers.clear();
    script().unanswered = 0;
}

int Messages::unansweredQuestions() {
    return script().unanswered;
}

} // namespace ui
