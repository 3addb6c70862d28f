#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstring>

namespace testing_support {

// While it lives, what Qt writes to standard error is also noted here (one collector at a
// time): the messages of every category, and apart those of qt.modeltest, which
// QAbstractItemModelTester writes in its Warning mode.
class QtMessages {
public:
    QtMessages() {
        all().clear();
        modelTest().clear();
        s_previous = qInstallMessageHandler(&QtMessages::note);
    }
    ~QtMessages() { qInstallMessageHandler(s_previous); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    static QStringList& all() {
        static QStringList list;
        return list;
    }
    static QStringList& modelTest() {
        static QStringList list;
        return list;
    }

private:
    static void note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && std::strcmp(context.category, "qt.modeltest") == 0) {
            modelTest().append(message);
        }
        all().append(message);
        if (s_previous != nullptr) {
            s_previous(type, context, message);
        }
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace testing_support
