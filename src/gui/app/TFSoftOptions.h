#pragma once

#include "app/AppState.h"
#include "app/VersionCheck.h"
#include "gui/parts/Dialog.h"

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace ui {
class FlatButton;
}

inline constexpr int kLanguagesPerPage = 6;

// The controls of Software Options.
struct SoftOptionsControls {
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    QLabel* I_L[kLanguagesPerPage + 1] = {};
    QLabel* L_L[kLanguagesPerPage + 1] = {};
    QLabel* L_Page_Lang = nullptr;
    ui::FlatButton* Btn_Prev = nullptr;
    ui::FlatButton* Btn_Next = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    ui::FlatButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
};

// What Software Options changes beyond the state, set up by the window set.
struct SoftOptionsCalls {
    // Change_Language: every window takes its texts again.
    std::function<void()> changeLanguage;
    // The main window's version-check timer, on or off.
    std::function<void(bool enabled)> setUpdateTimerEnabled;
};

// Software Options: the language of the user interface, the internet options and the
// behaviour of the editing tables.
class TFSoftOptions : public ui::DialogWith<SoftOptionsControls> {
    Q_OBJECT
public:
    static constexpr int kPerPage = kLanguagesPerPage;

    TFSoftOptions(app::AppState& state, SoftOptionsCalls calls);

    void Create_Lang_List();
    void Update_Lang_Page(int page);
    void Btn_NextClick(QAbstractButton* button); // both paging buttons
    void LangClick(int position);                // 1 to 6 on the page shown
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);
    void Btn_OKClick() override;

    // Asks the vendor's server for the published version off the window's thread; `done` runs
    // on `owner`'s thread with true when a newer version is published (every failure counts as
    // none), and not at all when `owner` is destroyed first.
    void Check_Version(QObject* owner, std::function<void(bool newer)> done) const;
    // True while the check of Btn_Check_Update runs.
    bool checkRunning() const { return m_checkRunning; }
    // The server the version is asked of ("http://host[:port]"), the vendor's by default.
    void setVersionServer(std::string baseUrl, long timeoutMs = app::kVersionCheckTimeoutMs);

    std::vector<std::string> SL_Languages;
    int Show_Page = 1;
    std::string Language_In_Use;

protected:
    void buildControls() override;
    void setControlTexts() override;
    void showEvent(QShowEvent* event) override; // FormShow
    void hideEvent(QHideEvent* event) override;

private:
    int pageCount() const;
    void setLanguageLabels();
    void showFlag(QLabel* picture, const std::string& name);
    void showCheckResult(bool newer);
    void endCheck();

    app::AppState& m_state;
    SoftOptionsCalls m_calls;
    std::string m_versionServer;
    long m_versionTimeoutMs = app::kVersionCheckTimeoutMs;
    bool m_checkRunning = false;
    int m_checkSerial = 0; // a check's answer counts only while the dialog is still waiting for it
};
