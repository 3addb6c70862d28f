#pragma once

#include "app/AppState.h"
#include "gui/parts/Dialog.h"
#include "platform/OwnerLock.h"
#include "platform/Ping.h"
#include "update/UpdateJob.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class ProgramRunner;

namespace ui {
class FlatButton;
}

struct BootControls {
    QWidget* P_IP_Address = nullptr;
    QWidget* P_Options = nullptr;
    QWidget* P_Serial = nullptr;
    QWidget* P_Eth_Search = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    QLabel* L_Ping_Status = nullptr; // shown while the ping waits
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    ui::FlatButton* Btn_Cancel = nullptr;
    ui::FlatButton* Btn_Update = nullptr;
    // In the title panel while the updater started from here runs: its window has the progress.
    QLabel* L_Update_Running = nullptr;
};

// Update Device by Ethernet (UDP): the device's address and what to update; "Execute Update
// Firmware" pings the device, writes the update job and runs the updater. Stays open after an
// update; Cancel or the close box closes it.
class TFBoot : public ui::DialogWith<BootControls> {
    Q_OBJECT
public:
    // `programs` starts the updater (Start_Program) and knows whether it still runs.
    TFBoot(app::AppState& state, ProgramRunner& programs);
    ~TFBoot() override;

    void FormShow();
    void Btn_UpdateClick();
    // True when the device answered.
    bool Send_Ping();
    // The echo client's reply event: `bytes` received, 0 for a time-out or an error.
    void PingReply(std::size_t bytes);
    // Writes Ethernet_Update.xml into Exe_Dir; a failure is shown. `Type_dev` has no effect.
    bool Compile_XML_Parameter(int Type_dev);

    // 1: the Ethernet variant, the only one this program uses.
    int Form_Type = 1;
    // 0 no reply event yet, 1 a reply with data, 2 a reply event without data.
    int ping_res = 0;

protected:
    void buildControls() override;
    void setControlTexts() override; // with Set_Lang: refills the option list, first item chosen
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // KeyPress of the IP fields

private:
    std::array<std::string, 4> addressFields();
    // What the job is built from: the fields, the option, the read-back box and the folders.
    update::JobChoices jobChoices();
    // Before anything is sent: the firmware files the chosen option needs are in MASTER;
    // otherwise says which are missing and returns false.
    bool firmwareFilesPresent();
    // Before anything is sent: no file of the job is empty or larger than its place in the
    // device's memory; otherwise names each with its size and returns false.
    bool filesFitTheDevice();
    // Before anything is sent: no updater started from this folder runs, and no other
    // configurator is between writing the job and starting its updater. Takes the job's
    // writer lock into `writer`; otherwise names the holder and returns false.
    bool takeJobWriterLock(platform::OwnerLock& writer);
    // Before anything is sent: no other program works on the device at the typed address.
    bool deviceFree();
    // While the ping waits: a status text and the busy cursor, and the fields take no edits.
    void showPinging(bool pinging);
    void showUpdaterRunning(bool running);

    app::AppState& m_state;
    ProgramRunner& m_programs;
    std::unique_ptr<platform::IcmpEcho> Ping;
    // Held from before the job is written until the updater started here has ended.
    platform::OwnerLock m_jobWriter;
    bool m_pinging = false;
    bool m_noPermission = false;
    bool m_unreachable = false;
};
