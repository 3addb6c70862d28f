/*
 * Lets the user edit the DALI device, rule and function settings on three tabbed tables and writes
 * them back to two documents. Three in-memory grids hold the contents; GridModel and GridView show
 * them, and the dali functions read, check, change and write them. FormShow loads the documents
 * into the grids, the buttons, keys and menus change the grids and then refresh the models, and
 * Btn_OKClick checks the grids and writes them. An open cell editor holds text the grid does not
 * have yet, so commitEdits runs before the grids are saved, copied from or changed by a command.
 * The rule and function tables are built late, so their views are reached through rulesTable() and
 * functionsTable().
 */
#include "gui/dali/TFDALI_Access.h"

#include "dali/CellInput.h"
#include "dali/DaliChecks.h"
#include "dali/DaliGrids.h"
#include "dali/DaliLists.h"
#include "dali/RowCommands.h"
#include "gui/dali/GridClipboard.h"
#include "gui/dali/GridModel.h"
#include "gui/dali/GridView.h"
#include "gui/parts/ConfigurationLock.h"
#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "platform/DocumentSet.h"
#include "util/Document.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using dali::GridModel;
using dali::GridView;

namespace {

// The tab widget gets what the title and the button bar leave: 496 - 69 - 40 = 387 px at the
// design height. layOutControls repeats the sum with the actual size.
constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 496;
constexpr int kTitleHeight = 69;
constexpr int kButtonBarHeight = 40;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;
constexpr int kButtonTop = 6;
// These follow the order of the page() calls in FormCreate; setControlTexts numbers the tabs 0 to
// 2 in the same order. A page moved in one place must move in the others.
constexpr int kDevicePage = 0;
constexpr int kRulesPage = 1;
constexpr int kFunctionsPage = 2;

// The length is passed along because a string_view need not end in a zero byte.
template <std::size_t N> QStringList toList(const std::array<std::string_view, N>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(N));
    for (std::string_view t : texts) {
        list.append(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    }
    return list;
}

QStringList toList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& t : texts) {
        list.append(QString::fromStdString(t));
    }
    return list;
}

QStringList toList(const std::vector<std::string_view>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (std::string_view t : texts) {
        list.append(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    }
    return list;
}

// The header menu items, in menu order.
const char* const kMinMaxItems[] = {"Select All", "Clear All"};
// The position of an item is its meaning: RecallLevelClick takes it as an index into
// dali::kRecallLevels, and MinMaxValueClick reads item 0 as "on". The loops in FormCreate that
// fill the menus carry the lengths 2 and 3 as plain numbers, so a new item needs its loop changed
// too.
const char* const kRecallItems[] = {"Select All None", "Select All Recall Min-Max Level for Switch",
                                    "Select All Recall Old Value Level for Switch"};

} // namespace

// The grids exist from here on, before a model or view refers to them. m_read is allocated here
// because values() and changed() dereference it without a test.
TFDALI_Access::TFDALI_Access(app::AppState& state)
    : DialogWith(QStringLiteral("FDALI_Access"), kClientWidth, kClientHeight, ui::qs(state.SW_Code),
                 state.String_Table, {600, 601, 602, 603, 606, 607}),
      m_state(state), m_devices(dali::makeDeviceGrid()), m_rules(dali::makeRulesGrid()),
      m_functions(dali::makeFunctionsGrid()), m_read(std::make_unique<dali::DaliAccessValues>()) {
    setFitsSmallScreens(true); // the pages' tables scroll
}

void TFDALI_Access::buildControls() {
    FormCreate();
}

TFDALI_Access::~TFDALI_Access() = default;

// Builds the tabs, the device table, the header menus and the buttons. The other two tables get
// only their models here (Init_Table); their views wait for ensurePageTables. Most texts are still
// empty and come from setControlTexts.
void TFDALI_Access::FormCreate() {
    DaliAccessControls& c = controls();
    c.PC_DALI = new QTabWidget(this);
    c.PC_DALI->setObjectName(QStringLiteral("PC_DALI"));
    c.PC_DALI->setGeometry(0, kTitleHeight, kClientWidth,
                           kClientHeight - kTitleHeight - kButtonBarHeight);
    c.PC_DALI->setDocumentMode(false);
    auto page = [&c](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        c.PC_DALI->addTab(w, QString());
        return w;
    };
    c.TS_Select_Device = page("TS_Select_Device");
    c.TS_Set_Access = page("TS_Set_Access");
    c.TS_Functions = page("TS_Functions");
    // Their tables are built when one of them is first shown (see eventFilter).
    c.TS_Set_Access->installEventFilter(this);
    c.TS_Functions->installEventFilter(this);

    c.deviceModel = new GridModel(m_devices, this);
    c.ACG_DALI_Device = makeTable(c.TS_Select_Device, "ACG_DALI_Device", c.deviceModel);
    c.ACG_DALI_Device->clearsListCells = false; // an empty Recall Level reads back as "None"
    // No row commands here: the keys copy and paste cells only.
    c.ACG_DALI_Device->onKey = [this, &c](QKeyEvent* key) {
        // The modifiers must be Ctrl alone: with Shift or Alt added the key is not consumed and
        // the view handles it in its own way.
        if (key->modifiers() != Qt::ControlModifier) {
            return false;
        }
        if (key->key() == Qt::Key_C) {
            copyCells(*c.ACG_DALI_Device);
            return true;
        }
        if (key->key() == Qt::Key_V) {
            pasteCells(*c.ACG_DALI_Device, dali::DaliTable::Devices);
            return true;
        }
        return false;
    };
    // The rule and function models must exist before setControlTexts and FormShow run, since both
    // use them whether or not the views are there.
    Init_Table();

    // Header menus of the device table.
    c.PM_MinMaxValue = new QMenu(this);
    c.PM_MinMaxValue->setObjectName(QStringLiteral("PM_MinMaxValue"));
    // The index is captured by value, so each action keeps its own position after the loop has
    // ended.
    for (int i = 0; i < 2; ++i) {
        c.PM_MinMaxValue->addAction(QString::fromLatin1(kMinMaxItems[i]), this,
                                    [this, i] { MinMaxValueClick(i); });
    }
    c.PM_RecallLevel = new QMenu(this);
    c.PM_RecallLevel->setObjectName(QStringLiteral("PM_RecallLevel"));
    for (int i = 0; i < 3; ++i) {
        c.PM_RecallLevel->addAction(QString::fromLatin1(kRecallItems[i]), this,
                                    [this, i] { RecallLevelClick(i); });
    }
    // The signal comes with the column that was asked for; columns other than these two have no
    // menu.
    connect(c.ACG_DALI_Device, &GridView::headerMenuRequested, this, [&c](int col, QPoint at) {
        if (col == dali::dev::kMinMax) {
            c.PM_MinMaxValue->popup(at);
        } else if (col == dali::dev::kRecallLevel) {
            c.PM_RecallLevel->popup(at);
        }
    });
    // The entries are the same for every row, so they are converted once and the lambda keeps its
    // own copy. Other columns get an empty list.
    const QStringList recall = toList(dali::kRecallLevels);
    c.ACG_DALI_Device->delegate()->setListItems(
        [recall](int, int col) { return col == dali::dev::kRecallLevel ? recall : QStringList(); });

    // Only size and look are set here; layOutButtons gives the place. Auto-default is turned off
    // because a dialog otherwise lets Enter press such a button, while Enter belongs to the tables
    // here.
    auto button = [this](const char* name, const char* icon) {
        auto* b = new ui::FlatButton(buttonPanel(), QString::fromLatin1(name),
                                     QString::fromLatin1(icon), 24, ui::HotTrack::Yellow);
        b->setAutoDefault(false);
        b->resize(kButtonWidth, kButtonHeight);
        return b;
    };
    addCommandButtons(buttonPanel(), {16, kButtonTop, kButtonWidth, kButtonHeight},
                      {134, kButtonTop, kButtonWidth, kButtonHeight}, ui::HotTrack::Yellow);
    c.Btn_SelectAll = button("Btn_SelectAll", "select_all");
    c.Btn_ClearAll = button("Btn_ClearAll", "clear_all");
    c.Btn_DelRow = button("Btn_DelRow", "row_delete");
    c.Btn_InsRow = button("Btn_InsRow", "row_insert");
    c.Btn_CopyRow = button("Btn_CopyRow", "row_copy");
    c.Btn_PasteRow = button("Btn_PasteRow", "row_paste");
    c.Btn_DelRow->setText(QStringLiteral("Delete Row"));
    c.Btn_InsRow->setText(QStringLiteral("Insert Row"));
    c.Btn_CopyRow->setText(QStringLiteral("Copy Row"));
    c.Btn_PasteRow->setText(QStringLiteral("Paste Row"));
    connect(c.Btn_SelectAll, &QPushButton::clicked, this, &TFDALI_Access::Btn_SelectAllClick);
    connect(c.Btn_ClearAll, &QPushButton::clicked, this, &TFDALI_Access::Btn_ClearAllClick);
    connect(c.Btn_DelRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_DelRowClick);
    connect(c.Btn_InsRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_InsRowClick);
    connect(c.Btn_CopyRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_CopyRowClick);
    connect(c.Btn_PasteRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_PasteRowClick);

    c.PC_DALI->setCurrentIndex(kDevicePage);
    layOutButtons();
    // Connected last: QTabWidget also reports a change when its first tab is added, and
    // PC_DALIChange must not run while buttons and models are still missing.
    connect(c.PC_DALI, &QTabWidget::currentChanged, this, [this] { PC_DALIChange(); });
}

// Fills the page with a new table, without margins. The page owns both layout and view, so the
// caller must not delete the pointer it gets.
GridView* TFDALI_Access::makeTable(QWidget* page, const char* name, GridModel* model) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new GridView(page, QString::fromLatin1(name), *model);
    layout->addWidget(view);
    return view;
}

// Gives the rule and function tables their row-command keys, Enter handling and column sizing. The
// device table is not hooked; its shorter key handler is in FormCreate.
void TFDALI_Access::hookTable(GridView* view) {
    GridModel& model = view->gridModel();
    // The row-command buttons from the keyboard, with the same questions. Ctrl+C also puts the
    // selected cells on the system clipboard; Ctrl+V pastes cells from there when the clipboard
    // holds text from elsewhere (a spreadsheet), and the copied row while it holds this
    // program's own copy.
    view->onKey = [this, view](QKeyEvent* key) {
        if (key->modifiers() != Qt::ControlModifier) {
            return false;
        }
        // Decided at the key press by comparing pointers, which works because ensurePageTables
        // stores ASG before it hooks either table.
        const dali::DaliTable table =
            view == controls().ASG ? dali::DaliTable::Rules : dali::DaliTable::Functions;
        switch (key->key()) {
        case Qt::Key_C:
            // Two copies are made: the whole row goes into Row_Clipboard, the selected cells go to
            // the system clipboard. copyCells also remembers its text, and by that text the next
            // Ctrl+V tells this copy from one made elsewhere.
            Btn_CopyRowClick();
            copyCells(*view);
            return true;
        case Qt::Key_V:
            if (clipboardFromElsewhere()) {
                pasteCells(*view, table);
            } else {
                Btn_PasteRowClick();
            }
            return true;
        case Qt::Key_Insert:
            Btn_InsRowClick();
            return true;
        case Qt::Key_Delete:
            Btn_DelRowClick();
            return true;
        default:
            return false;
        }
    };
    // The grid has its own current cell. When Grid_Enter_Key reports true, the view is moved to
    // the cell the grid now holds as current; otherwise Enter is handed back unconsumed.
    view->onEnter = [this, view, &model] {
        char key = 13;
        if (!dali::Grid_Enter_Key(model.grid(), key, m_state.Enable_Jump_Field_Tables)) {
            return false;
        }
        view->setCurrentGridCell(model.grid().currentRow(), model.grid().currentCol());
        return true;
    };
    connect(view, &GridView::headerDoubleClicked, this, [this, view, &model](int col) {
        const QFontMetrics cells(view->font());
        const QFontMetrics header(view->horizontalHeader()->font());
        // Takes the wider of the two fonts, because the header is bold and the cells are not: a
        // text 40 px wide in the cell font and 46 px in the header font counts as 46. The fonts
        // are captured by reference, so the function is good only within this handler.
        const dali::MeasureFn measure = [&](const std::string& text) {
            const QString shown = GridModel::shownText(text);
            return std::max(cells.horizontalAdvance(shown), header.horizontalAdvance(shown));
        };
        // Row 0 of a grid is its header row. The new width is stored in the grid's column, and the
        // view has to be told separately.
        if (dali::Grid_Header_DblClick(model.grid(), 0, col, m_state.Double_Click_Auto_Size,
                                       measure)) {
            view->setColumnWidth(col, model.grid().column(col).width);
        }
    });
}

// Creates the models of the two late tables and converts the fixed texts to Qt lists once. Without
// the models here, FormShow could not refresh them before their views exist.
void TFDALI_Access::Init_Table() {
    DaliAccessControls& c = controls();
    c.rulesModel = new GridModel(m_rules, this);
    c.functionsModel = new GridModel(m_functions, this);
    DevSen = toList(dali::kDevSenTexts);
    SenType = toList(dali::kSensorTypes);
    DevType = toList(dali::kDeviceTypes);
    NumBytes = toList(dali::kNumBytesTexts);
}

// Builds both tables at the first need and does nothing afterwards. It is called from the page's
// first Show event, a page change, completeControls and the two table accessors, so it must stay
// cheap to repeat.
void TFDALI_Access::ensurePageTables() {
    if (m_pageTablesBuilt) {
        return;
    }
    // Set before the building starts, so that a call arriving while the widgets are being made
    // returns at once instead of building a second pair.
    m_pageTablesBuilt = true;
    DaliAccessControls& c = controls();
    c.ASG = makeTable(c.TS_Set_Access, "ASG", c.rulesModel);
    c.ASG->delegate()->setListItems(
        [this](int row, int col) { return ASGGetEditorType(row, col); });
    // The view counts rows in its own way; GridModel::gridRow turns the index into the grid's row,
    // which is what the click handlers expect. Columns are the same in both.
    connect(c.ASG, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ASGClickCell(GridModel::gridRow(i), i.column()); });
    hookTable(c.ASG);

    c.ACG = makeTable(c.TS_Functions, "ACG", c.functionsModel);
    c.ACG->delegate()->setListItems(
        [this](int row, int col) { return ACGGetEditorType(row, col); });
    // Only the function table listens to its list editors while they are open, because a newly
    // chosen Value there sets the row's Condition.
    connect(c.ACG->delegate(), &dali::GridDelegate::comboChanged, this,
            &TFDALI_Access::ACGComboChange);
    connect(c.ACG, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ACGClickCell(GridModel::gridRow(i), i.column()); });
    hookTable(c.ACG);

    // Their place in the tab order is after the device table, as if built with it.
    QWidget::setTabOrder(c.ACG_DALI_Device, c.ASG);
    QWidget::setTabOrder(c.ASG, c.ACG);
    // A widget added to a page that is already visible stays hidden until it is shown. Activating
    // the layout gives the table its size now rather than at a later pass of the event loop.
    for (GridView* view : {c.ASG, c.ACG}) {
        view->parentWidget()->layout()->activate();
        view->show();
    }
}

bool TFDALI_Access::eventFilter(QObject* watched, QEvent* event) {
    // A page of the two shown for the first time: its table is there before the tab widget
    // hands the page the focus that was on the page before, so the table takes it, as it
    // would had it been built with the dialog.
    const DaliAccessControls& c = controls();
    if (event->type() == QEvent::Show &&
        (watched == c.TS_Set_Access || watched == c.TS_Functions)) {
        ensurePageTables();
    }
    return DialogWith::eventFilter(watched, event);
}

// Use this instead of controls().ASG, which is null until the tables are built. functionsTable
// does the same for ACG.
GridView& TFDALI_Access::rulesTable() {
    ensurePageTables();
    return *controls().ASG;
}

GridView& TFDALI_Access::functionsTable() {
    ensurePageTables();
    return *controls().ACG;
}

// Only the fonts are loaded ahead of time; no table is built and no document is read here.
void TFDALI_Access::prepareFirstOpening() {
    dali::prepareTableFonts();
}

void TFDALI_Access::completeControls() {
    ensurePageTables();
}

void TFDALI_Access::setControlTexts() {
    DaliAccessControls& c = controls();
    c.Btn_SelectAll->setText(text(604));
    c.Btn_ClearAll->setText(text(605));
    ui::setHint(c.Btn_SelectAll, text(608));
    ui::setHint(c.Btn_ClearAll, text(609));
    c.PC_DALI->setTabText(0, text(2555));
    c.PC_DALI->setTabText(1, text(2556));
    c.PC_DALI->setTabText(2, text(2557));

    // The texts go into the grids first; the models are then told to show them. The rule and
    // function views may not exist yet, which does not matter because only grids and models are
    // touched.
    dali::setDeviceGridTexts(m_devices, m_state.String_Table);
    dali::setRulesGridTexts(m_rules, m_state.String_Table);
    dali::setFunctionsGridTexts(m_functions, m_state.String_Table);
    Hint = toList(dali::rulesHints(m_state.String_Table));
    Hint_Fun = toList(dali::functionsHints(m_state.String_Table));
    c.rulesModel->setHeaderHints(Hint);
    c.functionsModel->setHeaderHints(Hint_Fun);
    c.deviceModel->refreshHeaders();
    c.deviceModel->refresh(); // the row labels
}

void TFDALI_Access::showEvent(QShowEvent* event) {
    ui::Dialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Loading again then would throw away the user's edits.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Writes the text of open editors into the grids. It has to come before a command that reads or
// changes a grid: otherwise the typed text would be missed, or would land in a row that has since
// moved.
void TFDALI_Access::commitEdits() {
    DaliAccessControls& c = controls();
    // A table not built yet has no editor open.
    for (GridView* view : {c.ACG_DALI_Device, c.ASG, c.ACG}) {
        if (view != nullptr) {
            view->commitEdit();
        }
    }
}

// Runs at every opening, so edits left by Cancel are replaced by what the documents hold. The
// order matters: close editors, read, fill the grids, refresh the models, and only then report
// errors, so that the tables are complete behind the messages.
void TFDALI_Access::FormShow() {
    DaliAccessControls& c = controls();
    commitEdits(); // an editor left open by Cancel must not write into the new contents
    // The values pass through one buffer kept for the run: its strings are reused, so an
    // opening allocates next to nothing. It holds nothing between openings that counts.
    dali::DaliAccessValues& read = *m_read;
    platform::settleLeftoverWhenFree(m_state.Project_Dir); // a save stopped half way: its set first
    // The two documents are read once, as bytes: what the tables show and what OK compares the
    // files with are the same bytes.
    util::HeldDocuments held;
    held.hold(m_state.File_DALI_Access);
    held.hold(m_state.File_DALI2_Access);
    // The lambda is called on the spot to bound the life of the scope object: it must be gone
    // before `held` is moved from below.
    const dali::ReadReport report = [&] {
        const util::HeldDocumentsScope scope(held);
        return dali::readDaliDocuments(m_state.File_DALI_Access, m_state.File_DALI2_Access, read);
    }();
    m_asRead.remember(std::move(held));
    dali::putDevices(read.devices, m_devices);
    dali::putFunctions(read.functions, m_functions);
    dali::putRules(read.rules, m_rules);
    c.deviceModel->refresh();
    c.functionsModel->refresh();
    c.rulesModel->refresh();
    Do_Copy = false;
    // The dialog reopens on the page it was left on, and the device table takes the focus only
    // when its own page is that one.
    if (c.PC_DALI->currentIndex() == kDevicePage) {
        c.ACG_DALI_Device->setFocus();
    }
    // Called directly because reopening changes no tab and so sends no signal, while the buttons
    // and the function list must still match the new contents.
    PC_DALIChange();
    // A document that cannot be read: its table shows the defaults, nothing is written until OK,
    // and OK asks before replacing it.
    m_unreadable.clear();
    // Each document has its own error, so one can fail while the other loads. The path kept here
    // is what makes Btn_OKClick ask before replacing that document.
    for (const auto& error : {report.daliAccess, report.dali2Access}) {
        if (error) {
            m_unreadable.push_back(error->path);
            ui::Messages::error(this, ui::qs(lang::fileErrorText(m_state.String_Table, *error)));
        }
    }
    // Functions after the table's last are kept and written back as read (values() hands them
    // on); the user is told once, so that their numbers are not a surprise later.
    if (!read.moreFunctions.empty()) {
        ui::Messages::warning(
            this, ui::qs(lang::formatMessage(m_state.str(lang::added::kDaliFunctionsKept),
                                             {static_cast<int>(read.moreFunctions.size())})));
    }
}

// Compares the grids with what was last read. moreFunctions needs no comparison, since values()
// takes it from m_read itself.
bool TFDALI_Access::changed() const {
    // What FormShow read is what the tables were filled with.
    const dali::DaliAccessValues now = values();
    return now.devices != m_read->devices || now.functions != m_read->functions ||
           now.rules != m_read->rules;
}

void TFDALI_Access::keyPressEvent(QKeyEvent* event) {
    // Escape after a change asks first: one key press must not throw away every edit. (An open
    // cell editor takes the first Escape itself.) The Cancel button still closes at once.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted in both cases, so that when the user decides to stay, the key does not travel
        // on and close the dialog after all. With nothing changed the question is skipped.
        event->accept();
        if (!changed() || ui::Messages::confirm(this, text(lang::added::kDaliExitUnsaved))) {
            reject();
        }
        return;
    }
    ui::Dialog::keyPressEvent(event);
}

// Takes a fresh copy of the three grids. Text in an open editor is not part of it until
// commitEdits has run. The functions beyond the table come from m_read, so m_read must stay as
// FormShow left it until the dialog is done.
dali::DaliAccessValues TFDALI_Access::values() const {
    dali::DaliAccessValues v;
    v.devices = dali::takeDevices(m_devices);
    v.functions = dali::takeFunctions(m_functions);
    v.rules = dali::takeRules(m_rules);
    v.moreFunctions = m_read->moreFunctions;
    return v;
}

// Checks functions and rules together and stops at the first failure handed back; the devices are
// not passed to the check. Returns false once the user has been told. A failure without a cell
// gives the message alone.
bool TFDALI_Access::Controllo_dati() {
    const dali::DaliAccessValues v = values();
    if (const auto failure = dali::Controllo_dati(v.functions, v.rules)) {
        // The message leads to the place: the page of its table, the failing cell selected.
        if (const auto cell = dali::failingCell(*failure)) {
            showCell(*cell);
        }
        ui::Messages::error(this, ui::qs(lang::messageText(m_state.String_Table, *failure)));
        return false;
    }
    return true;
}

void TFDALI_Access::showCell(const dali::CheckedCell& cell) {
    // The page is switched first: this runs PC_DALIChange, which builds the tables if needed and
    // closes open editors. Only then are the cell, the scroll position and the focus set on the
    // visible table.
    controls().PC_DALI->setCurrentIndex(cell.functions ? kFunctionsPage : kRulesPage);
    GridView& view = cell.functions ? functionsTable() : rulesTable();
    view.setCurrentGridCell(cell.row, cell.column);
    view.scrollTo(view.currentIndex());
    view.setFocus();
}

// Goes from the cheap refusals to the write: check, size, unreadable documents, lock. A return
// before the write leaves both documents untouched and the dialog open with its edits; accept() is
// reached only when both were written.
void TFDALI_Access::Btn_OKClick() {
    commitEdits();
    if (!Controllo_dati()) {
        return;
    }
    const dali::DaliAccessValues v = values();
    // What the program writes it must be able to read again.
    if (const auto cell = dali::oversizeCell(v.functions, v.rules)) {
        showCell(*cell);
        // Row 0 holds the headers, so the message ends with the name of the column whose cell is
        // too large.
        const dali::Grid& grid = cell->functions ? m_functions : m_rules;
        ui::Messages::error(
            this, ui::qs(lang::formatMessage(m_state.str(lang::added::kDaliDocumentTooLarge),
                                             {cell->row}) +
                         grid.text(0, cell->column)));
        return;
    }
    // A document that could not be read is replaced only when the user says so.
    for (const std::filesystem::path& path : m_unreadable) {
        const QString question = text(lang::added::kDaliReplaceUnreadable) + ui::qpath(path) +
                                 QLatin1Char('\n') + text(lang::added::kDaliReplaceQuestion);
        if (!ui::Messages::confirm(this, question)) {
            return;
        }
    }
    // No other program reads or writes the folder's documents while these two are replaced, and
    // what another program saved since this window read them is not replaced unasked.
    const auto lock = ui::lockForSaving(this, m_state.String_Table, m_state.Project_Dir, m_asRead);
    if (!lock) {
        return;
    }
    const dali::WriteReport report =
        dali::writeDaliDocuments(m_state.File_DALI_Access, m_state.File_DALI2_Access, v);
    if (!report.ok()) {
        if (report.firstWritten) {
            // Its own write is not another program's at the next OK.
            m_asRead.remember(m_state.File_DALI_Access, dali::daliAccessXml(v.devices));
        }
        // The dialog stays open with every edit, so the user can free the file and retry.
        ui::Messages::error(this, ui::qs(dali::writeErrorText(m_state.String_Table, report)));
        return;
    }
    accept();
}

// Sets one flag column in every device row. Row 0 is the header and is skipped: with a rowCount()
// of 3, rows 1 and 2 are set. The open editor is committed first, or its older value could
// overwrite the new one on closing.
void TFDALI_Access::setDeviceFlags(int col, bool on) {
    DaliAccessControls& c = controls();
    commitEdits();
    for (int r = 1; r < m_devices.rowCount(); ++r) {
        c.deviceModel->setFlag(r, col, on);
    }
    c.deviceModel->refresh();
}

void TFDALI_Access::setDeviceColumn(int col, const std::string& text) {
    DaliAccessControls& c = controls();
    commitEdits();
    for (int r = 1; r < m_devices.rowCount(); ++r) {
        // Written straight into the grid, past the model, so the view learns of it only through
        // the refresh after the loop.
        m_devices.setText(r, col, text);
    }
    c.deviceModel->refresh();
}

void TFDALI_Access::Btn_SelectAllClick() {
    setDeviceFlags(dali::dev::kEnable, true);
}

void TFDALI_Access::Btn_ClearAllClick() {
    setDeviceFlags(dali::dev::kEnable, false);
}

void TFDALI_Access::MinMaxValueClick(int item) {
    setDeviceFlags(dali::dev::kMinMax, item == 0);
}

// Turns the menu position into the text of the same position: item 0 writes kRecallLevels[0] into
// every device row. Positions outside the list are ignored.
void TFDALI_Access::RecallLevelClick(int item) {
    if (item >= 0 && item < static_cast<int>(dali::kRecallLevels.size())) {
        setDeviceColumn(dali::dev::kRecallLevel,
                        std::string(dali::kRecallLevels[static_cast<std::size_t>(item)]));
    }
}

// Keeps the title and button bar at their fixed heights and gives the rest to the tabs: a window
// 400 px high leaves 400 - 69 - 40 = 291 px.
void TFDALI_Access::layOutControls() {
    controls().PC_DALI->setGeometry(0, kTitleHeight, width(),
                                    height() - kTitleHeight - kButtonBarHeight);
}

// Shows the buttons of the current page. Places are 118 px apart, a 110 px button and an 8 px gap,
// continuing after the command buttons at 16 and 134. Both sets start at 252, so one must be
// hidden while the other is shown.
void TFDALI_Access::layOutButtons() {
    DaliAccessControls& c = controls();
    const bool devices = c.PC_DALI->currentIndex() == kDevicePage;
    c.Btn_SelectAll->setVisible(devices);
    c.Btn_ClearAll->setVisible(devices);
    c.Btn_DelRow->setVisible(!devices);
    c.Btn_InsRow->setVisible(!devices);
    c.Btn_CopyRow->setVisible(!devices);
    c.Btn_PasteRow->setVisible(!devices);
    if (devices) {
        c.Btn_SelectAll->move(252, kButtonTop);
        c.Btn_ClearAll->move(370, kButtonTop);
    } else {
        c.Btn_DelRow->move(252, kButtonTop);
        c.Btn_InsRow->move(370, kButtonTop);
        c.Btn_CopyRow->move(488, kButtonTop);
        c.Btn_PasteRow->move(606, kButtonTop);
    }
}

// The editors are committed before Compile_Function, so that a Mnemonic still being typed when the
// user changes page is already in the list the rules offer.
void TFDALI_Access::PC_DALIChange() {
    if (controls().PC_DALI->currentIndex() != kDevicePage) {
        ensurePageTables();
    }
    commitEdits();
    layOutButtons();
    Compile_Function();
}

void TFDALI_Access::Compile_Function() {
    // The list only depends on the Mnemonics: while none changed since the last build (a page
    // switch, a reopening), the list stands as it is.
    const int rows = m_functions.rowCount() - 1;
    // A different number of rows, as at the first call, forces a rebuild. Otherwise the loop stops
    // at the first Mnemonic that differs. Grid rows start at 1 and the vector at 0, so row 1 is
    // compared with entry 0.
    bool unchanged = static_cast<int>(m_compiledFrom.size()) == rows;
    for (int r = 1; unchanged && r <= rows; ++r) {
        unchanged = m_compiledFrom[static_cast<std::size_t>(r - 1)] ==
                    m_functions.text(r, dali::fun::kMnemonic);
    }
    if (unchanged) {
        return;
    }
    // The list and the Mnemonics it was built from are replaced together. If only one were
    // updated, the test above would keep an outdated list. The dali:: prefix is needed, since the
    // plain name finds this member.
    SelFunct = toList(dali::Compile_Function(m_functions));
    m_compiledFrom.resize(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        m_compiledFrom[static_cast<std::size_t>(r - 1)] = m_functions.text(r, dali::fun::kMnemonic);
    }
}

// Lets the dali function change the grid, then refreshes only the Condition cell of that row, so
// that the list editor the user is working in is left alone.
void TFDALI_Access::SetConditionOnEvent(const std::string& event, int row) {
    DaliAccessControls& c = controls();
    dali::SetConditionOnEvent(m_functions, event, row);
    c.functionsModel->refreshCell(row, dali::fun::kCondition);
}

// Function names are the user's own, so this column takes the list last built by Compile_Function.
// The other columns are asked for anew at each call, with the row, from the grid's present
// contents.
QStringList TFDALI_Access::ASGGetEditorType(int row, int col) const {
    if (col == dali::rule::kFunction) {
        return SelFunct;
    }
    // The lists the paste checks a value against (dali::enterText).
    return toList(dali::cellList(m_rules, dali::DaliTable::Rules, row, col, {}));
}

QStringList TFDALI_Access::ACGGetEditorType(int row, int col) const {
    return toList(dali::cellList(m_functions, dali::DaliTable::Functions, row, col, {}));
}

// Compares texts only: after a copy made here the clipboard equals m_copiedText and the answer is
// false; once a spreadsheet puts another text there it is true. An empty clipboard counts as not
// from elsewhere, which sends Ctrl+V to the row paste.
bool TFDALI_Access::clipboardFromElsewhere() const {
    const QString text = QGuiApplication::clipboard()->text();
    return !text.isEmpty() && text != m_copiedText;
}

void TFDALI_Access::copyCells(GridView& view) {
    commitEdits();
    const dali::CellBlock block = dali::selectedBlock(view);
    // A right edge left of the left edge marks an empty selection. The clipboard and m_copiedText
    // then both stay as they were.
    if (block.right < block.left) {
        return;
    }
    const dali::Grid& grid = view.gridModel().grid();
    m_copiedText = dali::tabSeparated(grid, block);
    QGuiApplication::clipboard()->setMimeData(dali::copiedCells(grid, block));
}

void TFDALI_Access::pasteCells(GridView& view, dali::DaliTable table) {
    commitEdits();
    const dali::CellBlock block = dali::selectedBlock(view);
    const QString text = QGuiApplication::clipboard()->text();
    if (block.right < block.left || text.isEmpty()) {
        return;
    }
    // The names are handed over so that pasted function names can be checked against the same list
    // the editor offers.
    std::vector<std::string> functions;
    for (const QString& f : SelFunct) {
        functions.push_back(ui::ss(f));
    }
    const std::vector<dali::PasteRefusal> refusals =
        dali::pasteCells(view.gridModel().grid(), table, block.top, block.left, text, functions,
                         m_state.String_Table);
    // Refreshed before the refusals are reported, so the table behind the message already shows
    // the grid as the paste left it.
    view.gridModel().refresh();
    if (!refusals.empty()) {
        ui::Messages::error(this, ui::qs(dali::pasteRefusalText(
                                      m_state.String_Table, view.gridModel().grid(), refusals)));
    }
}

void TFDALI_Access::ACGComboChange(int row, int col, const QString& text) {
    if (col == dali::fun::kValue) {
        SetConditionOnEvent(ui::ss(text), row);
    }
}

void TFDALI_Access::ASGClickCell(int row, int col) {
    if (col == 0) {
        // A click in column 0 selects the whole row. Grid rows count from 1 and view rows from 0,
        // so grid row 1 is view row 0.
        rulesTable().selectRow(row - 1);
    }
}

void TFDALI_Access::ACGClickCell(int row, int col) {
    if (col == 0) {
        functionsTable().selectRow(row - 1);
    }
}

bool TFDALI_Access::rulesPageShown() {
    DaliAccessControls& c = controls();
    return c.PC_DALI->currentIndex() == kRulesPage;
}

// Common frame of the four row commands: commits the editors, finds the table of the shown page
// and its current row, and runs the command with both. The command returns true when the table
// must be redrawn. Without a current row (0) it is not called at all. Pages other than the rules
// count as the function table, and the row buttons are hidden on the device page.
void TFDALI_Access::onCurrentRow(const RowCommand& command) {
    commitEdits();
    const bool rules = rulesPageShown();
    GridView& view = rules ? rulesTable() : functionsTable();
    const int row = view.gridModel().grid().currentRow();
    if (row >= 1 && command(rules, row)) {
        view.gridModel().refresh();
    }
}

void TFDALI_Access::Btn_DelRowClick() {
    onCurrentRow([this](bool rules, int row) {
        // The question names the row by its grid number. A refusal returns false, so nothing is
        // deleted or redrawn.
        if (!ui::Messages::confirm(this, ui::qs(lang::formatMessage(m_state.str(2554), {row})))) {
            return false;
        }
        if (rules) {
            dali::Grid_Delete_Row_Check(row, m_rules, true);
        } else {
            dali::Grid_Delete_Row(row, m_functions);
        }
        return true;
    });
}

void TFDALI_Access::Btn_InsRowClick() {
    onCurrentRow([this](bool rules, int row) {
        if (rules) {
            dali::Grid_Insert_Row_Check(row, m_rules, true);
        } else {
            dali::Grid_Insert_Row(row, m_functions, false);
        }
        return true;
    });
}

void TFDALI_Access::Btn_CopyRowClick() {
    onCurrentRow([this](bool rules, int row) {
        if (rules) {
            // The row is copied out of the grid, so later edits to it do not depend on this
            // table's selection. The flag set beside it is what the paste of the same table
            // receives to know that a copy was made.
            dali::Grid_Copy_Row_Check(m_rules, row, Row_Clipboard);
            Do_Copy = true;
        } else {
            dali::Grid_Copy_Row(m_functions, row, Row_Clipboard);
            Do_Copy_Fun = true;
        }
        return false; // the table is as it was
    });
}

void TFDALI_Access::Btn_PasteRowClick() {
    onCurrentRow([this](bool rules, int row) {
        // The paste functions put their questions through this callback, by message number, and
        // leave the dialog and its language to this class.
        const dali::AskFn ask = [this](int message) {
            return ui::Messages::confirm(this, text(message));
        };
        const dali::PasteResult result =
            rules ? dali::Grid_Paste_Row_Check(m_rules, row, Do_Copy, Row_Clipboard, ask)
                  : dali::Grid_Paste_Row(m_functions, row, Do_Copy_Fun, Row_Clipboard, ask);
        // Zero means there is nothing to report. The table is refreshed in either case, so the
        // command returns true even when a message was shown.
        if (const int message = dali::pasteMessage(result)) {
            ui::Messages::error(this, text(message));
        }
        return true;
    });
}
