#pragma once

#include "app/AppState.h"
#include "gui/parts/Dialog.h"

class QLabel;
class QLineEdit;

struct NewProjectControls {
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
};

// Create New Configuration.
class TFNew_Project : public ui::DialogWith<NewProjectControls> {
    Q_OBJECT
public:
    explicit TFNew_Project(app::AppState& state);

    void Btn_OKClick() override;

protected:
    void buildControls() override;
    void setControlTexts() override;
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::AppState& m_state;
};
