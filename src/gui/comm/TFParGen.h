#pragma once

#include "app/AppState.h"
#include "comm/ParGenDocument.h"
#include "gui/parts/Dialog.h"
#include "util/DocumentsAsRead.h"

#include <QString>
#include <array>
#include <filesystem>
#include <optional>
#include <span>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace ui {
class FlatButton;
}

// One collapsible box: its buttons, the flag and the first-row controls a collapse hides.
struct ParGenBox {
    QGroupBox* box = nullptr;
    ui::FlatButton* collapse = nullptr;
    ui::FlatButton* expand = nullptr;
    bool* expanded = nullptr;
    QWidget* last = nullptr; // the lowest control: the expanded height follows it
    std::array<QWidget*, 2> firstRow{};
};

// The controls of Set Communication: one per document entry, the three boxes, the labels.
struct ParGenControls {
    std::array<QWidget*, comm::kParGenEntryCount> entries{};
    std::array<ParGenBox, 3> boxes{};
    // The boxes stand in P_Boxes, shown by SB_Boxes: it scrolls when the screen is too low
    // for them all.
    QScrollArea* SB_Boxes = nullptr;
    QWidget* P_Boxes = nullptr;
    QLabel* L_Modbus_Slave_Baud = nullptr;
    QLabel* L_Modbus_Slave_Parity = nullptr;
    QLabel* L_Modbus_Slave_ID_Dev = nullptr;
    QLabel* L_DALI_Console_Port = nullptr;
    QLabel* L_DALI_TimeOut = nullptr;
    QLabel* L_ModTCPs_IP = nullptr;
    QLabel* L_ModTCPs_SM = nullptr;
};

// Set Communication: the communication parameters of the open configuration (ParGen.xml).
class TFParGen : public ui::DialogWith<ParGenControls> {
    Q_OBJECT
public:
    explicit TFParGen(app::AppState& state);

    // Reads the document into the controls; a load error is shown once the dialog is up.
    void FormShow();
    void FormActivate();
    void Btn_OKClick() override;
    void Btn_CancelClick() override;
    void Btn_GB_Collapse(QAbstractButton* sender);
    void Btn_GB_Expande(QAbstractButton* sender);
    void Move_GroupBoxs();
    // Runs the checks; shows the first failure's message. True when all pass.
    bool Controllo_Dati();

    // The values the controls hold, and the controls filled from values.
    comm::ParGenValues values();
    void setValues(const comm::ParGenValues& values);

    bool Is_Change = false;
    bool GB_Modbus_Slave_Visible = true;
    bool GB_DALI_Visible = true;
    bool GB_Modbus_TCP_Slave_Visible = true;

protected:
    void buildControls() override;
    void setControlTexts() override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createModbusSlaveBox();
    void createDaliBox();
    void createEthernetBox();
    QGroupBox* makeBox(const char* name, bool* expanded, ParGenBox& box);
    QLineEdit* makeEdit(QWidget* parent, comm::ParGenEntry entry, const char* name, int x, int y,
                        int w);
    QCheckBox* makeCheck(QWidget* parent, comm::ParGenEntry entry, const char* name, int x, int y,
                         int w);
    QComboBox* makeList(QWidget* parent, comm::ParGenEntry entry, const char* name, int x, int y,
                        std::span<const char* const> items);
    void makeByteRow(QWidget* parent, comm::ParGenEntry first, const char* prefix, int y);
    void Collapse_Expand_Creation();
    ParGenBox* boxOf(QAbstractButton* button);
    void setExpanded(ParGenBox& box, bool expanded);

    app::AppState& m_state;
    // False, with the message, when the document would be too large for its reader.
    bool fitsItsReader();

    QString m_loadError;
    std::optional<std::filesystem::path> m_unreadable; // the document this opening could not read
    util::DocumentsAsRead m_asRead; // the document on disk as this opening read it
};
