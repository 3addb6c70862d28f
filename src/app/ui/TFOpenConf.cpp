/*
 * Lists the existing configurations and keeps the chosen name in Name_Conf; no configuration is
 * opened here. Each show reads the folders anew into m_names, fills the list in the same order and
 * preselects a row. After that, clicks and row changes go through ListBox1Click, which copies the
 * selected text to Name_Conf, so the name is already set when OK accepts.
 */
#include "app/ui/TFOpenConf.h"

#include "app/Configurations.h"
#include "ui/Style.h"
#include "ui/Text.h"

#include <QLabel>
#include <QListWidget>

TFOpenConf::TFOpenConf(app::AppState& state)
    : ui::Dialog(QStringLiteral("FOpenConf"), 377, 351, ui::qs(state.SW_Code), true),
      m_state(state) {
    Set_Lang(); // the caption now, the controls' texts when they are built
}

void TFOpenConf::createControls() {
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), 16, 70);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Btn_OK = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_OK"), QStringLiteral("ok"), 24);
    Btn_Cancel = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Cancel"),
                                    QStringLiteral("cancel"), 24);
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the row that is already current changes no row, while moving with the keyboard is
    // no click, so both signals are connected.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    setMinimumSize(260, 200);
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    // A resize can arrive before the controls are built, when the pointers below are still null.
    if (!controlsCreated()) {
        return;
    }
    // The list stretches with the window (335 wide at the first size, ending 8 pixels above the
    // button panel); the buttons stay at the right.
    ListBox1->setGeometry(16, 94, width() - 42, height() - 40 - 8 - 94);
    // At the first width of 377, OK spans 123 to 233 and Cancel 241 to 351: 8 pixels between them
    // and 26 left at the right edge.
    Btn_OK->setGeometry(width() - 254, 6, 110, 28);
    Btn_Cancel->setGeometry(width() - 136, 6, 110, 28);
}

void TFOpenConf::Set_Lang() {
    // The caption is the window's own; the rest waits for the controls.
    setWindowTitle(ui::tr(m_state, 200));
    if (!controlsCreated()) {
        return; // applied when the controls are built
    }
    ui::setAutoText(titleDesc(), ui::tr(m_state, 201));
    ui::setAutoText(Label1, ui::tr(m_state, 202));
    Btn_OK->setText(ui::tr(m_state, 203));
    Btn_Cancel->setText(ui::tr(m_state, 204));
    ListBox1->setToolTip(ui::tr(m_state, 205));
    Btn_OK->setToolTip(ui::tr(m_state, 206));
    Btn_Cancel->setToolTip(ui::tr(m_state, 207));
}

void TFOpenConf::Load_Existing_Configuration() {
    m_names = app::Load_Existing_Configuration(m_state.Projects_Dir);
}

int TFOpenConf::Search_Open_Conf(const std::string& name) const {
    return app::Search_Open_Conf(m_names, name);
}

void TFOpenConf::ListBox1Click() {
    ensureControls();
    // There is no current item in an empty list, and a current item can be deselected; in both
    // cases Name_Conf keeps its value.
    if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected()) {
        Name_Conf = ui::ss(item->text());
    }
}

void TFOpenConf::showEvent(QShowEvent* event) {
    Load_Existing_Configuration();
    // Signals are held back while the list is refilled, or clear and setCurrentRow would run
    // ListBox1Click halfway; Name_Conf is set directly below instead.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    for (const std::string& n : m_names) {
        ListBox1->addItem(ui::qs(n));
    }
    // With no configuration open the name is empty, which matches no entry because the listing
    // leaves out empty names; the first row is then taken.
    const int found = Search_Open_Conf(app::currentConfigurationName(m_state));
    if (found >= 0) {
        ListBox1->setCurrentRow(found);
        // Row and index agree because the list was filled from m_names in order.
        Name_Conf = m_names[static_cast<std::size_t>(found)];
    } else if (!m_names.empty()) {
        ListBox1->setCurrentRow(0);
        Name_Conf = m_names.front();
    } else {
        // With nothing to choose, a name left from an earlier show must not remain.
        Name_Conf.clear();
    }
    ListBox1->blockSignals(false);
    ui::Dialog::showEvent(event);
}
