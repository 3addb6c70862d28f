#pragma once

#include "app/AppState.h"
#include "dali/CellInput.h"
#include "dali/DaliChecks.h"
#include "dali/DaliDocuments.h"
#include "dali/Grid.h"
#include "dali/RowClipboard.h"
#include "gui/parts/Dialog.h"
#include "util/DocumentsAsRead.h"

#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QTabWidget;
class QWidget;

namespace ui {
class FlatButton;
}

namespace dali {
class GridModel;
class GridView;
} // namespace dali

// The controls of DALI Access and the models of its three tables.
struct DaliAccessControls {
    dali::GridModel* deviceModel = nullptr;
    dali::GridModel* rulesModel = nullptr;
    dali::GridModel* functionsModel = nullptr;

    QTabWidget* PC_DALI = nullptr;
    QWidget* TS_Select_Device = nullptr;
    QWidget* TS_Set_Access = nullptr;
    QWidget* TS_Functions = nullptr;
    dali::GridView* ACG_DALI_Device = nullptr;
    dali::GridView* ASG = nullptr;
    dali::GridView* ACG = nullptr;
    QMenu* PM_MinMaxValue = nullptr;
    QMenu* PM_RecallLevel = nullptr;

    ui::FlatButton* Btn_SelectAll = nullptr;
    ui::FlatButton* Btn_ClearAll = nullptr;
    ui::FlatButton* Btn_DelRow = nullptr;
    ui::FlatButton* Btn_InsRow = nullptr;
    ui::FlatButton* Btn_CopyRow = nullptr;
    ui::FlatButton* Btn_PasteRow = nullptr;
};

// DALI Access: the device selection, the DALI-2 input rules and the functions, saved to
// DALI_Access.xml and DALI2_Access.xml on OK.
class TFDALI_Access : public ui::DialogWith<DaliAccessControls> {
    Q_OBJECT
public:
    explicit TFDALI_Access(app::AppState& state);
    ~TFDALI_Access() override;

    // What the first opening would wait for that can be done ahead, while the program is idle.
    void prepareFirstOpening();

protected:
    void buildControls() override;
    void setControlTexts() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void completeControls() override;
    void layOutControls() override;

private:
    // Every opening: the tables from the documents, the button bar, the function list.
    void FormShow();

    void Btn_OKClick() override;
    void Btn_SelectAllClick();
    void Btn_ClearAllClick();
    void MinMaxValueClick(int item);
    void RecallLevelClick(int item);

    // Checks both tables; shows the first failure and returns false.
    bool Controllo_dati();

    // True when a table differs from what the documents gave at this opening.
    bool changed() const;

    void PC_DALIChange();
    void Compile_Function();
    void SetConditionOnEvent(const std::string& event, int row);
    QStringList ASGGetEditorType(int row, int col) const;
    QStringList ACGGetEditorType(int row, int col) const;
    void ACGComboChange(int row, int col, const QString& text);
    void ASGClickCell(int row, int col);
    void ACGClickCell(int row, int col);

    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    void FormCreate();
    void Init_Table();
    // The tables of the Set Access and Functions pages, built on first need: when their page is
    // shown, a row command acts on them, or the first opening has painted its first frame.
    void ensurePageTables();
    dali::GridView& rulesTable();
    dali::GridView& functionsTable();
    void layOutButtons();
    dali::GridView* makeTable(QWidget* page, const char* name, dali::GridModel* model);
    void hookTable(dali::GridView* view);
    void setDeviceColumn(int col, const std::string& text);
    void setDeviceFlags(int col, bool on);
    // The table the row buttons act on: Set Access on its page, Functions otherwise.
    bool rulesPageShown();
    // A row command: told whether it acts on Set Access (else Functions) and at which row;
    // returns whether the table changed and must be redrawn.
    using RowCommand = std::function<bool(bool rules, int row)>;
    // Runs a row button's command on the table the buttons act on, at its current row, once any
    // open editor is committed; without a current data row nothing happens.
    void onCurrentRow(const RowCommand& command);
    void commitEdits();
    dali::DaliAccessValues values() const;
    // Shows the page of a table cell and makes it the current one.
    void showCell(const dali::CheckedCell& cell);
    // Ctrl+C and Ctrl+V with the system clipboard: the selected cells as a spreadsheet takes
    // them, and a spreadsheet's cells into the selection from its top-left cell.
    void copyCells(dali::GridView& view);
    void pasteCells(dali::GridView& view, dali::DaliTable table);
    // The clipboard holds text that this dialog's last copy did not put there.
    bool clipboardFromElsewhere() const;

    // The dialog's lists.
    QStringList DevSen;
    QStringList DevType;
    QStringList SenType;
    QStringList NumBytes;
    QStringList SelFunct;
    QStringList Hint;
    QStringList Hint_Fun;

    // A Set Access row (Do_Copy) or a Functions row (Do_Copy_Fun) has been copied.
    bool Do_Copy = false;
    bool Do_Copy_Fun = false;
    // The row last copied. The dialog lives as long as the program and its tables are the only
    // editing tables, so a row copied in one opening is there at the next, in either table.
    dali::RowClipboard Row_Clipboard;

    app::AppState& m_state;
    dali::Grid m_devices;
    dali::Grid m_rules;
    dali::Grid m_functions;
    std::unique_ptr<dali::DaliAccessValues> m_read;
    std::vector<std::string> m_compiledFrom;         // the Mnemonics SelFunct was built from
    std::vector<std::filesystem::path> m_unreadable; // documents this opening could not read
    util::DocumentsAsRead m_asRead; // the two documents on disk as this opening read them
    QString m_copiedText;           // what the last Ctrl+C put on the system clipboard
    bool m_pageTablesBuilt = false; // the Set Access and Functions tables: built when first shown
};
