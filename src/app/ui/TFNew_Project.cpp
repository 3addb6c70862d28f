/*
 * Asks for a name and creates the configuration, closing as accepted only when that worked. The
 * controls are built later than the window, so Set_Lang runs from the constructor for the caption
 * and again at the end of createControls for the other texts. The OK button and the Enter key both
 * lead to Btn_OKClick, which passes the typed name to app::createConfiguration.
 */
#include "app/ui/TFNew_Project.h"

#include "app/Configurations.h"
#include "ui/Messages.h"
#include "ui/Style.h"
#include "ui/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFNew_Project::TFNew_Project(app::AppState& state)
    : ui::Dialog(QStringLiteral("FNew_Project"), 331, 162, ui::qs(state.SW_Code)), m_state(state) {
    Set_Lang(); // the caption now, the controls' texts when they are built
}

void TFNew_Project::createControls() {
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), 16, 70);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 94, 297, 21);
    // Without this filter the field's key presses would not reach eventFilter.
    E_New_Proj->installEventFilter(this);

    Btn_OK = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_OK"), QStringLiteral("ok"), 24);
    Btn_OK->setGeometry(85, 6, 110, 28);
    Btn_Cancel = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Cancel"),
                                    QStringLiteral("cancel"), 24);
    Btn_Cancel->setGeometry(203, 6, 110, 28);
    // In a QDialog an auto-default button can be triggered by Enter; with both off, Enter in the
    // field is left to eventFilter.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    // The caption is the window's own; the rest waits for the controls.
    setWindowTitle(ui::tr(m_state, 100));
    if (!controlsCreated()) {
        return; // applied when the controls are built
    }
    ui::setAutoText(titleDesc(), ui::tr(m_state, 101));
    ui::setAutoText(Label1, ui::tr(m_state, 102));
    Btn_OK->setText(ui::tr(m_state, 103));
    Btn_Cancel->setText(ui::tr(m_state, 104));
    E_New_Proj->setToolTip(ui::tr(m_state, 108));
    Btn_OK->setToolTip(ui::tr(m_state, 109));
    Btn_Cancel->setToolTip(ui::tr(m_state, 110));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    // Each show starts with an empty field. The controls must already exist here, as the pointer
    // is used unchecked.
    E_New_Proj->clear();
    ui::Dialog::showEvent(event);
    E_New_Proj->setFocus();
}

bool TFNew_Project::eventFilter(QObject* watched, QEvent* event) {
    // E_New_ProjKeyPress: Enter runs OK; every other key goes to the field.
    if (watched == E_New_Proj && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key, Key_Enter the one on the keypad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Btn_OKClick();
            // Returning true ends the event here, so neither the field nor the dialog handles
            // Enter a second time.
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TFNew_Project::Btn_OKClick() {
    // E_New_Proj is null until the controls are built, and this public method can be called before
    // the first show.
    ensureControls();
    const int message = app::createConfiguration(m_state, ui::ss(E_New_Proj->text()));
    // The result doubles as an index into the string table: an empty field gives 107, and text 107
    // is shown. The dialog stays open with the typed name for another try.
    if (message != 0) {
        ui::Messages::error(this, ui::tr(m_state, message));
        return;
    }
    accept();
}
