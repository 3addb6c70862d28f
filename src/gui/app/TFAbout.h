#pragma once

#include "app/AppState.h"

#include "gui/parts/LazyDialog.h"

class QLabel;

namespace ui {
class FlatButton;
}

// The About box: the program's identity. Its texts are fixed, not from the string table.
class TFAbout : public ui::LazyDialog {
    Q_OBJECT
public:
    explicit TFAbout(const app::AppState& state);

    // Opens the vendor's home page (the logo and the web address).
    void openHomePage();

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    const app::AppState& m_state;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label12 = nullptr;
    ui::FlatButton* LbButton1 = nullptr;
};
