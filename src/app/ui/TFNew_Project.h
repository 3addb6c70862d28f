/*
 * Dialog that takes the name of a new configuration and creates it in the shared application
 * state.
 */
#pragma once

#include "app/AppState.h"
#include "ui/Dialog.h"
#include "ui/Translatable.h"

class QLabel;
class QLineEdit;

namespace ui {
class FlatButton;
}

// Create New Configuration.
class TFNew_Project : public ui::Dialog, public ui::Translatable {
    Q_OBJECT
public:
    explicit TFNew_Project(app::AppState& state);

    void Set_Lang() override;
    void Btn_OKClick();

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held by reference and changed by a successful OK, so the state must outlive the dialog.
    app::AppState& m_state;
    // These pointers stay null until createControls runs; the Qt parents own the controls.
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    ui::FlatButton* Btn_OK = nullptr;
    ui::FlatButton* Btn_Cancel = nullptr;
};
