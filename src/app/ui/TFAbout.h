#pragma once

#include "app/AppState.h"

#include <QDialog>

class QLabel;

namespace ui {
class FlatButton;
}

// The About box: the program's identity. Its texts are fixed, not from the string table.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(const app::AppState& state);

    // Opens the vendor's home page (the logo and the web address).
    void openHomePage();

    // The box builds its controls when first shown (or reached), like the other dialogs.
    void ensureControls();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const app::AppState& m_state;
    bool m_controlsCreated = false;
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
