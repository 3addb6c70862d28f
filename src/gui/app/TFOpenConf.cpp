#include "gui/app/TFOpenConf.h"

#include "app/Configurations.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

TFOpenConf::TFOpenConf(app::AppState& state)
    : DialogWith(QStringLiteral("FOpenConf"), 377, 351, ui::qs(state.SW_Code), state.String_Table,
                 {200, 201, 203, 204, 206, 207}, true),
      m_state(state) {}

void TFOpenConf::buildControls() {
    OpenConfControls& c = controls();
    c.Label1 = ui::makeLabel(this, QStringLiteral("Label1"), 16, 70);
    c.ListBox1 = new QListWidget(this);
    c.ListBox1->setObjectName(QStringLiteral("ListBox1"));
    c.ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    addCommandButtons(buttonPanel(), {}, {});
    connect(c.ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(c.ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    // A double-click on a configuration, or Enter in the list, opens it as OK does.
    connect(c.ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        ListBox1Click();
        Btn_OKClick();
    });
    c.ListBox1->installEventFilter(this);
    setMinimumSize(260, 200);
    resize(377, 351);
}

bool TFOpenConf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == controls().ListBox1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            ListBox1Click();
            Btn_OKClick();
            return true;
        }
    }
    return ui::DialogWith<OpenConfControls>::eventFilter(watched, event);
}

void TFOpenConf::layOutControls() {
    // The list stretches with the window (335 wide at the first size, ending 8 pixels above the
    // button panel); the buttons stay at the right.
    controls().ListBox1->setGeometry(16, 94, width() - 42, height() - 40 - 8 - 94);
    okButton()->setGeometry(width() - 254, 6, 110, 28);
    cancelButton()->setGeometry(width() - 136, 6, 110, 28);
}

void TFOpenConf::setControlTexts() {
    OpenConfControls& c = controls();
    ui::setAutoText(c.Label1, text(202));
    ui::setHint(c.ListBox1, text(205));
}

void TFOpenConf::Load_Existing_Configuration() {
    m_names = app::Load_Existing_Configuration(m_state.Projects_Dir);
}

int TFOpenConf::Search_Open_Conf(const std::string& name) const {
    return app::Search_Open_Conf(m_names, name);
}

void TFOpenConf::ListBox1Click() {
    if (QListWidgetItem* item = controls().ListBox1->currentItem(); item && item->isSelected()) {
        Name_Conf = ui::ss(item->text());
    }
}

void TFOpenConf::showEvent(QShowEvent* event) {
    Load_Existing_Configuration();
    QListWidget* ListBox1 = controls().ListBox1;
    ListBox1->blockSignals(true);
    ListBox1->clear();
    for (const std::string& n : m_names) {
        ListBox1->addItem(ui::qs(n));
    }
    const int found = Search_Open_Conf(app::currentConfigurationName(m_state));
    if (found >= 0) {
        ListBox1->setCurrentRow(found);
        Name_Conf = m_names[static_cast<std::size_t>(found)];
    } else if (!m_names.empty()) {
        ListBox1->setCurrentRow(0);
        Name_Conf = m_names.front();
    } else {
        Name_Conf.clear();
    }
    ListBox1->blockSignals(false);
    ui::Dialog::showEvent(event);
}
