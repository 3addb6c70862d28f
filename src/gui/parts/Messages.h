#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ui {

enum class MessageKind { Error, Warning, Confirm };

struct ShownMessage {
    MessageKind kind;
    QString text;
};

// Every message of the program goes through here: error (OK), warning (OK) and confirmation
// (Yes / No). In the program each is a modal message box; once a test has called
// startScripting(), nothing is shown: confirmations take the scripted answers in order (No
// when none is left) and every message is recorded for the test to read.
class Messages {
public:
    static void error(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    static bool confirm(QWidget* parent, const QString& text);

    // Captions of the boxes' buttons in the user's language (the toolkit's own are English).
    static void setButtonTexts(const QString& yes, const QString& no, const QString& ok);
    static QStringList buttonTexts(); // Yes, No, OK

    static void startScripting();
    static void stopScripting(); // the boxes are shown again
    static void scriptAnswers(std::initializer_list<bool> answers);
    static QList<ShownMessage> shown();
    static QStringList shownTexts();
    static void clearShown();
    static int unansweredQuestions();
};

} // namespace ui
