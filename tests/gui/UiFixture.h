#pragma once

#include "app/AppState.h"
#include "gui/app/Windows.h"
#include "gui/parts/LazyDialog.h"
#include "gui/parts/Messages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// A workspace in a temporary folder and the program's windows created on it, as main does.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { ui::Messages::startScripting(); }

    // Creates the windows (the main window's creation runs the start-up).
    Windows& start() {
        state = std::make_unique<app::AppState>();
        state->Exe_Dir = workspace.path();
        windows = std::make_unique<Windows>(*state);
        return *windows;
    }

    // A control by name; a dialog whose controls are not built yet builds them first, as it
    // would when shown.
    template <class T> static T* child(QWidget* parent, const char* name) {
        if (auto* dialog = qobject_cast<ui::LazyDialog*>(parent->window())) {
            dialog->ensureControls();
        }
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control named " << name;
        return w;
    }

    TempDir workspace;
    std::unique_ptr<app::AppState> state;
    std::unique_ptr<Windows> windows;
};

// Runs `action` once the next modal dialog is open (the dialog's exec() blocks the caller).
template <class F> void whenModalShown(F action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        action(modal);
    });
}

} // namespace testing_support
