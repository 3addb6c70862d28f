#pragma once

#include "app/AppState.h"
#include "gui/parts/Translatable.h"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QTimer;
class VersionCheckSchedule;

namespace ui {
class FlatButton;
}

// The controls of the main window.
struct MainWindowControls {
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
    QLabel* L_Step[9] = {}; // 1 to 8
    ui::FlatButton* Btn_New = nullptr;
    ui::FlatButton* Btn_Open = nullptr;
    ui::FlatButton* Btn_Prm_Gen = nullptr;
    ui::FlatButton* Btn_DALI_Access = nullptr;
    ui::FlatButton* Btn_CreateBin = nullptr;
    QLabel* L_Orvane = nullptr;
    QFrame* Shape1 = nullptr;
};

// The dialogs the main window opens, each modally, handed to it by the window set: the main
// window knows no other window.
struct MainWindowCalls {
    std::function<void()> showAbout;
    // These three: true when the dialog ended with OK.
    std::function<bool()> showSoftOptions;
    std::function<bool()> showNewProject;
    // The configuration chosen, nothing when the dialog was cancelled.
    std::function<std::optional<std::string>()> showOpenConf;
    std::function<void()> showParGen;
    std::function<void()> showDaliAccess;
    // The update dialog, in its Ethernet variant.
    std::function<void()> showUpdate;
    // Once the main window is on screen: what the dialogs' first openings can do ahead.
    std::function<void()> prepareDialogs;
};

// The main window: the four steps of the workflow and the open configuration. The dialogs it
// opens are reached through the calls the window set hands it.
class TFTessaroneFirmWare : public QWidget, public ui::Translatable {
    Q_OBJECT
public:
    TFTessaroneFirmWare(app::AppState& state, MainWindowCalls calls);

    void Set_Lang() override;
    void Set_Files();
    void Btn_Click(QAbstractButton* button);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // Writes Tessaron.xml; a failure is reported to the user.
    bool Save_Setting();
    // Starts the version check; its answer is applied when it arrives, the window staying live.
    void Timer_UpdateTimer();
    bool versionCheckRunning() const;
    void LL_UpdateLinkClick(const QString& link);
    void L_OrvaneClick();
    // Runs the version-check timer or stops it; a timer already running keeps its countdown.
    void setUpdateTimerEnabled(bool enabled);
    VersionCheckSchedule& versionChecks() { return *m_versionChecks; }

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
    MainWindowCalls m_calls;
    MainWindowControls m_controls;
    VersionCheckSchedule* m_versionChecks = nullptr;
    std::vector<std::filesystem::path> m_foldersNotCreated;
    bool m_startupReported = false;
    bool m_saved = false;
    bool m_centred = false;
    bool m_dialogsPrepared = false;
};
