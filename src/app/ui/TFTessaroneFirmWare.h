#pragma once

#include "app/AppState.h"
#include "ui/Translatable.h"

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QTimer;
class Windows;

namespace ui {
class FlatButton;
}

// The main window: the four steps of the workflow and the open configuration.
class TFTessaroneFirmWare : public QWidget, public ui::Translatable {
    Q_OBJECT
public:
    TFTessaroneFirmWare(app::AppState& state, Windows& windows);

    void Set_Lang() override;
    void Set_Files();
    void Btn_Click(QAbstractButton* button);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // Starts an external program and waits for it (at most 150 s). False when it cannot start;
    // the user is then told which program and why.
    bool Start_Program(const std::filesystem::path& program,
                       const std::vector<std::string>& parameters, bool hidden);
    // Writes Tessaron.xml; a failure is reported to the user.
    bool Save_Setting();
    // Starts the version check; its answer is applied when it arrives, the window staying live.
    void Timer_UpdateTimer();
    bool versionCheckRunning() const { return m_versionCheckRunning; }
    void LL_UpdateLinkClick(const QString& link);
    void L_OrvaneClick();
    // Runs the version-check timer or stops it; a timer already running keeps its countdown.
    void setUpdateTimerEnabled(bool enabled);

    QTimer* Timer_Update = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // FormClose
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void layOut();
    void setConfigurationLabels();
    void versionChecked(bool newer);

    app::AppState& m_state;
    Windows& m_windows;
    std::vector<std::filesystem::path> m_foldersNotCreated;
    bool m_startupReported = false;
    bool m_saved = false;
    bool m_centred = false;
    bool m_dialogsPrepared = false;
    bool m_updateWanted = false; // Timer_Update runs, or runs again once a check is answered
    bool m_versionCheckRunning = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* LL_Update = nullptr;
    ui::FlatButton* Btn_Info = nullptr;
    ui::FlatButton* Btn_Opz = nullptr;
    ui::FlatButton* Btn_Close = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Begin = nullptr;
    QLabel* L_Step[9] = {};
    ui::FlatButton* Btn_New = nullptr;
    ui::FlatButton* Btn_Open = nullptr;
    ui::FlatButton* Btn_Prm_Gen = nullptr;
    ui::FlatButton* Btn_DALI_Access = nullptr;
    ui::FlatButton* Btn_CreateBin = nullptr;
    QLabel* L_Orvane = nullptr;
    QFrame* Shape1 = nullptr;
};
