#include "gui/app/TFNew_Project.h"

#include "app/Configurations.h"
#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFNew_Project::TFNew_Project(app::AppState& state)
    : DialogWith(QStringLiteral("FNew_Project"), 331, 162, ui::qs(state.SW_Code),
                 state.String_Table, {100, 101, 103, 104, 109, 110}),
      m_state(state) {}

void TFNew_Project::buildControls() {
    NewProjectControls& c = controls();
    c.Label1 = ui::makeLabel(this, QStringLiteral("Label1"), 16, 70);
    c.E_New_Proj = new QLineEdit(this);
    c.E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    c.E_New_Proj->setGeometry(16, 94, 297, 21);
    c.E_New_Proj->installEventFilter(this);
    addCommandButtons(buttonPanel(), {85, 6, 110, 28}, {203, 6, 110, 28});
}

void TFNew_Project::setControlTexts() {
    NewProjectControls& c = controls();
    ui::setAutoText(c.Label1, text(102));
    ui::setHint(c.E_New_Proj, text(108));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    controls().E_New_Proj->clear();
    ui::Dialog::showEvent(event);
    controls().E_New_Proj->setFocus();
}

bool TFNew_Project::eventFilter(QObject* watched, QEvent* event) {
    // E_New_ProjKeyPress: Enter runs OK; every other key goes to the field.
    if (watched == controls().E_New_Proj && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Btn_OKClick();
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TFNew_Project::Btn_OKClick() {
    const int message = app::createConfiguration(m_state, ui::ss(controls().E_New_Proj->text()));
    if (message != 0) {
        ui::Messages::error(this, text(message));
        return;
    }
    accept();
}
