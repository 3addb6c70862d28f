/*
 * Asks for a device address and update options, checks that an update can go ahead, and starts the
 * updater. FormShow fills the controls from the application state; Btn_UpdateClick then checks in
 * turn for a running updater, the files, the job lock, the device lock and a ping reply. Only
 * after an answered ping are the choices stored, the job file written and the program started.
 * jobChoices reads the controls for the file checks as well as for the written job. The job's
 * writer lock is held from before the ping until the updater ends or the attempt fails.
 */
#include "gui/update/TFBoot.h"

#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "gui/update/ProgramRunner.h"
#include "lang/AddedTexts.h"
#include "lang/LockText.h"
#include "lang/Message.h"
#include "platform/Ipv4Address.h"
#include "update/DeviceAddress.h"
#include "update/FirmwareFiles.h"
#include "update/UpdateJob.h"
#include "update/Updater.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <chrono>

namespace {

constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kIpPanelHeight = 49;
constexpr int kOptionsPanelHeight = 72;
constexpr int kButtonPanelHeight = 40;
// 69 + 49 + 72 + 40 = 230 pixels: the panels are stacked without gaps, so a changed panel height
// changes the window's height too.
constexpr int kClientHeight =
    kTitleHeight + kIpPanelHeight + kOptionsPanelHeight + kButtonPanelHeight;

constexpr int kFieldLefts[4] = {35, 91, 147, 203};
constexpr int kFieldWidth = 41;
constexpr int kFieldTop = 23;
// The ping's status text, right of the fourth field.
constexpr int kStatusLeft = 256;
// 449 - 256 - 16 = 177 pixels, which leaves a margin of 16 at the right edge.
constexpr int kStatusWidth = kClientWidth - kStatusLeft - 16;

// The sign of a running updater: right of L_SW_Code, above L_SW_Desc.
constexpr int kRunningLeft = 190;
constexpr int kRunningTop = 6;
// The sign ends at 6 + 34 = 40, just above L_SW_Desc, which starts at 42 in the title panel.
constexpr int kRunningHeight = 34;

// Send_Ping: the dialog looks at the reply every 10 ms, gives up after 5 s or two replies.
constexpr std::chrono::milliseconds kPingStep(10);
// Compared only after a send has had its outcome, so the whole ping can last longer than this by
// one reply time-out.
constexpr std::chrono::milliseconds kPingGiveUp(5000);
constexpr int kRepliesWanted = 2;

constexpr int kMsgDeviceNotFound = 836; // "Device Not Found!"
constexpr int kMsgCheckAddress = 837;   // "Error!!! Check the Ip Address"

} // namespace

TFBoot::TFBoot(app::AppState& state, ProgramRunner& programs)
    : DialogWith(QStringLiteral("FBoot"), kClientWidth, kClientHeight, ui::qs(state.SW_Code),
                 state.String_Table, {802, 803, ui::kNoText, ui::kNoText}),
      m_state(state), m_programs(programs) {
    // With this dialog as the context object, the connection ends with the dialog even if the
    // runner lives on. The signal also arrives while Start_Program is still waiting, so the sign
    // shows during the wait.
    connect(&m_programs, &ProgramRunner::runningChanged, this, [this](bool running) {
        showUpdaterRunning(running);
        if (!running) {
            m_jobWriter.release(); // its updater has ended: another may write the job
        }
    });
}

TFBoot::~TFBoot() = default;

void TFBoot::buildControls() {
    BootControls& c = controls();
    buttonPanel()->setObjectName(QStringLiteral("P_Button"));

    c.P_IP_Address = new QWidget(this);
    c.P_IP_Address->setObjectName(QStringLiteral("P_IP_Address"));
    c.P_IP_Address->setGeometry(0, kTitleHeight, kClientWidth, kIpPanelHeight);
    c.L_IP_Address = ui::makeLabel(c.P_IP_Address, QStringLiteral("L_IP_Address"), 16, 4);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = new QLineEdit(c.P_IP_Address);
        e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        e->setGeometry(kFieldLefts[i], kFieldTop, kFieldWidth, 21);
        e->setText(QStringLiteral("0"));
        e->installEventFilter(this); // KeyPress
        c.E_IP[i] = e;
        if (i > 0) {
            // The dot between neighbours, centred in the gap.
            QLabel* dot = ui::makeLabel(c.P_IP_Address, QStringLiteral("L_Dot%1").arg(i), 0, 0);
            dot->setText(QStringLiteral("."));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            // For the first dot the gap starts at 35 + 41 = 76 and is 91 - 76 = 15 pixels wide.
            const int gapLeft = kFieldLefts[i - 1] + kFieldWidth;
            dot->setGeometry(gapLeft, kFieldTop, kFieldLefts[i] - gapLeft, 17);
        }
    }

    c.L_Ping_Status = ui::makeLabel(c.P_IP_Address, QStringLiteral("L_Ping_Status"), 0, 0);
    c.L_Ping_Status->setTextFormat(Qt::PlainText);
    c.L_Ping_Status->setGeometry(kStatusLeft, kFieldTop + 2, kStatusWidth, 17);
    c.L_Ping_Status->hide();

    c.P_Options = new QWidget(this);
    c.P_Options->setObjectName(QStringLiteral("P_Options"));
    c.P_Options->setGeometry(0, kTitleHeight + kIpPanelHeight, kClientWidth, kOptionsPanelHeight);
    c.L_Update_Option = ui::makeLabel(c.P_Options, QStringLiteral("L_Update_Option"), 16, 4);
    c.CB_Update_Options = new QComboBox(c.P_Options);
    c.CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    c.CB_Update_Options->setGeometry(35, 23, 382, 21);
    c.CB_Update_Option_Read_Back = new QCheckBox(c.P_Options);
    c.CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    c.CB_Update_Option_Read_Back->setGeometry(16, 50, 400, 17);
    c.CB_Update_Option_Read_Back->setChecked(true);

    // The serial-port and device-search panels of the other variants: never shown here.
    c.P_Serial = new QWidget(this);
    c.P_Serial->setObjectName(QStringLiteral("P_Serial"));
    c.P_Serial->hide();
    c.P_Eth_Search = new QWidget(this);
    c.P_Eth_Search->setObjectName(QStringLiteral("P_Eth_Search"));
    c.P_Eth_Search->hide();

    c.L_Update_Running = ui::makeLabel(titlePanel(), QStringLiteral("L_Update_Running"),
                                       kRunningLeft, kRunningTop, true);
    c.L_Update_Running->setGeometry(kRunningLeft, kRunningTop, kClientWidth - 8 - kRunningLeft,
                                    kRunningHeight);
    c.L_Update_Running->setWordWrap(true);
    c.L_Update_Running->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QPalette pal = c.L_Update_Running->palette();
        pal.setColor(QPalette::WindowText, ui::kPressed);
        c.L_Update_Running->setPalette(pal);
    }
    // An updater may have been started before these controls existed, and showUpdaterRunning
    // passed over its signal then, so the state is asked for here.
    c.L_Update_Running->setVisible(m_programs.running());

    // Not the frame's OK and Cancel: this dialog's command is Btn_Update, and it stays open.
    c.Btn_Cancel = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Cancel"),
                                      QStringLiteral("cancel"), 24, ui::HotTrack::Yellow);
    c.Btn_Cancel->setGeometry(16, 6, 110, 28);
    c.Btn_Update = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Update"),
                                      QStringLiteral("update_firmware"), 24, ui::HotTrack::Yellow);
    c.Btn_Update->setGeometry(132, 6, 228, 28);
    // In a QDialog, Enter pressed in another field can trigger an auto-default button; here it
    // must not start an update or close the window from an address field.
    for (ui::FlatButton* b : {c.Btn_Cancel, c.Btn_Update}) {
        b->setAutoDefault(false);
    }
    connect(c.Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
    connect(c.Btn_Update, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });

    // Tab order: the address panel, the options panel, the button panel.
    QWidget* order[] = {c.E_IP[0],    c.E_IP[1],           c.E_IP[2],
                        c.E_IP[3],    c.CB_Update_Options, c.CB_Update_Option_Read_Back,
                        c.Btn_Cancel, c.Btn_Update};
    // Each call links one neighbouring pair, and the pairs must run from first to last for the
    // chain to hold: eight widgets give seven links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void TFBoot::setControlTexts() {
    BootControls& c = controls();
    ui::setAutoText(c.L_IP_Address, text(806));
    ui::setAutoText(c.L_Update_Option, text(814));
    // Refilling the list loses the selection, so the first item is chosen again below. FormShow
    // therefore sets the stored option only after the texts.
    c.CB_Update_Options->clear();
    // Entries 815 to 817 become items 0 to 2. The item's index is what Update_Option stores and
    // updateOptionFromIndex takes, so the order of the entries matters.
    for (int i = 815; i <= 817; ++i) {
        c.CB_Update_Options->addItem(text(i));
    }
    c.CB_Update_Options->setCurrentIndex(0);
    c.CB_Update_Option_Read_Back->setText(text(818));
    c.Btn_Cancel->setText(text(819));
    c.Btn_Update->setText(text(820));
    for (int i = 0; i < 4; ++i) {
        ui::setHint(c.E_IP[i], text(821 + i));
    }
    ui::setHint(c.CB_Update_Options, text(832));
    ui::setHint(c.CB_Update_Option_Read_Back, text(833));
    ui::setHint(c.Btn_Cancel, text(834));
    ui::setHint(c.Btn_Update, text(835));
    c.L_Ping_Status->setText(text(lang::added::kPinging));
    c.L_Update_Running->setText(text(lang::added::kUpdateRunning));
}

void TFBoot::showUpdaterRunning(bool running) {
    // Controls built later take the state then.
    if (controlsCreated()) {
        controls().L_Update_Running->setVisible(running);
    }
}

// Runs each time the dialog is opened, and discards what was typed but not used before. The texts
// come first and the stored values last, because setting the texts resets the option list.
void TFBoot::FormShow() {
    BootControls& c = controls();
    Set_Lang();
    ui::setAutoText(titleCode(), ui::qs(m_state.SW_Code));
    // The Ethernet variant: address and options under the title, nothing of the others.
    c.P_IP_Address->setGeometry(0, kTitleHeight, kClientWidth, kIpPanelHeight);
    c.P_Options->setGeometry(0, kTitleHeight + kIpPanelHeight, kClientWidth, kOptionsPanelHeight);
    c.P_IP_Address->show();
    c.P_Options->show();
    c.P_Serial->hide();
    c.P_Eth_Search->hide();
    setFixedSize(kClientWidth, kClientHeight);
    // An address that does not split into four valid parts leaves the fields as they were.
    if (const auto parts = update::splitDeviceAddress(m_state.Last_IP_Address)) {
        for (int i = 0; i < 4; ++i) {
            c.E_IP[i]->setText(ui::qs((*parts)[i]));
        }
    }
    // An option outside the list (none is ever stored) keeps the first item.
    if (m_state.Update_Option >= 0 && m_state.Update_Option < c.CB_Update_Options->count()) {
        c.CB_Update_Options->setCurrentIndex(m_state.Update_Option);
    }
    c.CB_Update_Option_Read_Back->setChecked(m_state.Read_Back);
}

void TFBoot::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading the state again then would overwrite what the user has typed.
    if (!event->spontaneous()) {
        FormShow();
    }
    ui::Dialog::showEvent(event);
    QLineEdit* first = controls().E_IP[0];
    // The address fields are disabled while a ping runs, and a disabled field cannot take the
    // focus.
    if (!event->spontaneous() && first->isEnabled()) {
        first->setFocus();
    }
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    BootControls& c = controls();
    // A "." moves on to the next field instead of being typed; every other key is the field's.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        for (int i = 0; i < 3; ++i) {
            if (watched == c.E_IP[i]) {
                // As the Tab key does: the next field's text is selected, typing replaces it.
                c.E_IP[i + 1]->setFocus(Qt::TabFocusReason);
            }
        }
        // The dot is swallowed in the fourth field too, where the focus stays put, so a field
        // never receives one from the keyboard.
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

// The texts are returned as typed, without a range check. Whether they form an address is decided
// by parseIpv4 in Send_Ping and deviceFree.
std::array<std::string, 4> TFBoot::addressFields() {
    BootControls& c = controls();
    std::array<std::string, 4> out;
    for (int i = 0; i < 4; ++i) {
        out[i] = ui::ss(c.E_IP[i]->text());
    }
    return out;
}

// Sets ping_res to 1 for a reply with data and to 2 for none. A reply of zero bytes counts as
// none; 0 stays reserved for a ping that had no outcome yet.
void TFBoot::PingReply(std::size_t bytes) {
    ping_res = bytes > 0 ? 1 : 2;
}

// Sends echo requests one after another until two were answered or the time is up. On failure the
// caller picks its message from m_noPermission, m_unreachable and ping_res, so the two flags must
// be cleared before the call.
bool TFBoot::Send_Ping() {
    using clock = std::chrono::steady_clock;
    ping_res = 0;
    const auto start = clock::now();
    int successes = 0;
    // Four decimal numbers, never a name to look up: anything else cannot be pinged.
    const std::optional<platform::Ipv4Address> address =
        platform::parseIpv4(update::joinDeviceAddress(addressFields()));
    if (!address) {
        return false;
    }
    // Created at the first ping and kept for later ones, so a dialog that never pings does not
    // create it.
    if (!Ping) {
        Ping = std::make_unique<platform::IcmpEcho>();
    }
    for (;;) {
        platform::EchoOutcome outcome = Ping->send(*address);
        if (outcome == platform::EchoOutcome::NoPermission) {
            m_noPermission = true;
            return false;
        }
        if (outcome == platform::EchoOutcome::Unreachable) {
            m_unreachable = true;
            return false;
        }
        // Any other failure to send leaves ping_res as it was: at the first send that is 0, which
        // the caller reports as an address to check.
        if (outcome != platform::EchoOutcome::Pending) {
            return false;
        }
        // Up to the reply time-out, the dialog keeps painting and its buttons stay live.
        while ((outcome = Ping->wait(kPingStep)) == platform::EchoOutcome::Pending) {
            QCoreApplication::processEvents();
            if (!isVisible()) {
                return false; // closed meanwhile: nothing more to do
            }
        }
        // A wait that ends in anything but a reply is passed on as zero bytes, so time-outs and
        // errors are counted alike.
        PingReply(outcome == platform::EchoOutcome::Reply ? Ping->replyBytes() : 0);
        if (ping_res == 1) {
            ++successes;
        }
        // Two replies at once end the loop after the second send. Without replies it goes on
        // sending until an outcome arrives more than 5000 ms after the start.
        if (successes >= kRepliesWanted || clock::now() - start > kPingGiveUp) {
            break;
        }
    }
    // The last outcome decides, not the count: one reply followed by a time-out past the limit
    // gives false.
    return ping_res == 1;
}

// Reads the controls afresh at each call. The checks before the ping and the job written after it
// agree because the fields are locked in between.
update::JobChoices TFBoot::jobChoices() {
    BootControls& c = controls();
    update::JobChoices choices;
    // An index that stands for no option, such as the -1 of a list without a selection, is taken
    // as firmware and configuration.
    choices.option = update::updateOptionFromIndex(c.CB_Update_Options->currentIndex())
                         .value_or(update::UpdateOption::FirmwareAndConfiguration);
    choices.readBack = c.CB_Update_Option_Read_Back->isChecked();
    choices.deviceAddress = update::joinDeviceAddress(addressFields());
    choices.masterDir = m_state.Master_Dir;
    choices.projectDir = m_state.Project_Dir;
    return choices;
}

// Writes the job file that the updater reads. The Run lock is a local of this method and is let go
// on return; it must be free before Start_Program, or the updater could not take its shared hold.
// Each failure is shown to the user here, so the caller only has to stop.
bool TFBoot::Compile_XML_Parameter(int /*Type_dev*/) {
    const std::filesystem::path file = m_state.Exe_Dir / update::kJobFileName;
    // Never under an updater that reads the job: updaters hold this lock shared while they run.
    const platform::LockAttempt run =
        platform::lockUpdateJob(file, platform::JobLock::Run, platform::LockMode::Exclusive);
    if (run.refusal) {
        ui::Messages::error(
            this, ui::qs(lang::lockRefusalText(m_state.String_Table, *run.refusal,
                                               lang::added::kJobInUse, ui::ss(ui::qpath(file)))));
        return false;
    }
    if (const auto fault = update::writeUpdateJob(file, update::buildUpdateJob(jobChoices()))) {
        ui::Messages::error(this, text(lang::added::kJobNotWritten) + ui::qpath(file) +
                                      text(lang::added::kReasonSeparator) + ui::qs(fault->reason));
        return false;
    }
    return true;
}

// Looks for the master files before anything is locked or pinged. The message lists every missing
// name, the folder searched and the option to choose instead.
bool TFBoot::firmwareFilesPresent() {
    BootControls& c = controls();
    const std::vector<std::string> missing = update::missingMasterFiles(jobChoices());
    if (missing.empty()) {
        return true;
    }
    QStringList names;
    for (const std::string& name : missing) {
        names << ui::qs(name);
    }
    using namespace lang::added;
    ui::Messages::error(
        this,
        text(kFirmwareFilesMissing) + names.join(QStringLiteral(", ")) + QLatin1Char('\n') +
            text(kMasterFolder) + ui::qpath(m_state.Master_Dir) + QLatin1Char('\n') +
            text(kChooseConfigurationOnly) +
            c.CB_Update_Options->itemText(static_cast<int>(update::UpdateOption::Configuration)));
    return false;
}

// Builds the same job as Compile_XML_Parameter would, but only in memory, and compares its files
// with the flash layout for the same choices. Nothing is written yet, so a refusal leaves the job
// file untouched.
bool TFBoot::filesFitTheDevice() {
    const update::JobChoices choices = jobChoices();
    const std::vector<update::FileProblem> problems =
        update::fileProblems(update::buildUpdateJob(choices), update::flashLayout(choices));
    if (problems.empty()) {
        return true;
    }
    using namespace lang::added;
    QStringList lines;
    // All problems are collected first, so the user sees them in one message with a line for each
    // file.
    for (const update::FileProblem& p : problems) {
        if (p.kind == update::FileProblem::Kind::Empty) {
            lines << text(kFileEmpty) + ui::qpath(p.file);
        } else {
            lines << text(kFileTooLarge) + ui::qpath(p.file) +
                         ui::qs(lang::messageText(
                             m_state.String_Table,
                             {kFileSizes, {static_cast<int>(p.size), static_cast<int>(p.room)}}));
        }
    }
    ui::Messages::error(this, lines.join(QLatin1Char('\n')));
    return false;
}

// On success the Write lock passes to the caller's `writer`; on refusal `writer` is left as it was
// and the user has been told why.
bool TFBoot::takeJobWriterLock(platform::OwnerLock& writer) {
    const std::filesystem::path file = m_state.Exe_Dir / update::kJobFileName;
    const std::string shown = ui::ss(ui::qpath(file));
    // The result is false in every case, which lets the two checks below report and return in one
    // statement.
    auto refuse = [&](const platform::LockRefusal& refusal) {
        ui::Messages::error(this, ui::qs(lang::lockRefusalText(m_state.String_Table, refusal,
                                                               lang::added::kJobInUse, shown)));
        return false;
    };
    // An updater of this folder runs (taken for a moment only, to see).
    if (const auto run =
            platform::lockUpdateJob(file, platform::JobLock::Run, platform::LockMode::Exclusive);
        run.refusal) {
        return refuse(*run.refusal);
    }
    // Another configurator has written the job and its updater has not taken it yet.
    platform::LockAttempt write =
        platform::lockUpdateJob(file, platform::JobLock::Write, platform::LockMode::Exclusive);
    if (write.refusal) {
        return refuse(*write.refusal);
    }
    // The lock has to outlive this method: it keeps other configurators from replacing the job
    // between here and the end of the updater.
    writer = std::move(write.lock);
    return true;
}

// Tells whether another program is working on the device now. The answer is only a snapshot, since
// the lock is dropped on return and the device could be taken during the ping.
bool TFBoot::deviceFree() {
    const auto address = platform::parseIpv4(update::joinDeviceAddress(addressFields()));
    // The dialog has no field for the port, so the default of a fresh UpdateJob is used.
    const auto port = update::parsePort(update::UpdateJob().Boot_Port);
    if (!address || !port) {
        return true; // not an address: the ping says so
    }
    // Keyed as the updater keys it; taken for a moment only: the updater takes it for itself.
    const std::string device = platform::formatIpv4(*address) + ":" + std::to_string(*port);
    const platform::LockAttempt held = platform::lockDevice(platform::formatIpv4(*address), *port);
    if (!held.refusal) {
        return true;
    }
    ui::Messages::error(this, ui::qs(lang::lockRefusalText(m_state.String_Table, *held.refusal,
                                                           lang::added::kDeviceInUse, device)));
    return false;
}

// Calls must come in pairs, true and then false: Qt keeps override cursors on a stack, and a
// missing second call would leave the busy cursor on and the fields locked.
void TFBoot::showPinging(bool pinging) {
    BootControls& c = controls();
    c.L_Ping_Status->setVisible(pinging);
    const std::array<QWidget*, 6> fields = {c.E_IP[0],           c.E_IP[1],
                                            c.E_IP[2],           c.E_IP[3],
                                            c.CB_Update_Options, c.CB_Update_Option_Read_Back};
    // Locked fields keep the address and options as they were checked until the job is built from
    // them.
    for (QWidget* w : fields) {
        w->setEnabled(!pinging);
    }
    if (pinging) {
        // The buttons stay live (Cancel ends the wait): the busy cursor, not the wait cursor.
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TFBoot::Btn_UpdateClick() {
    BootControls& c = controls();
    // A second press while the ping runs would start a second ping inside the first.
    if (m_pinging) {
        return;
    }
    // Nothing is pinged or written while the updater started before still works on a device.
    if (m_programs.refuseWhileRunning(this)) {
        return;
    }
    // The order is cheap checks first: a missing file is reported before the file sizes are looked
    // at, and both before any lock is taken.
    if (!firmwareFilesPresent() || !filesFitTheDevice()) {
        return;
    }
    // Declared here so that each early return below gives the lock up, and a failed attempt does
    // not block another configurator.
    platform::OwnerLock writer;
    if (!takeJobWriterLock(writer) || !deviceFree()) {
        return;
    }
    m_pinging = true;
    m_noPermission = false;
    m_unreachable = false;
    // Disabling the fields takes the focus away from them, so it is remembered first. QPointer
    // turns null if the widget is deleted while events are processed during the ping.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    showPinging(true);
    // Send_Ping processes events, so clicks and a close of the window can come in during this
    // call. m_pinging stops a second start, and the visibility is checked again afterwards.
    const bool answered = Send_Ping();
    showPinging(false);
    m_pinging = false;
    // Closing the dialog during the ping cancels the update: no message appears, nothing is stored
    // and no updater starts, even if the device answered.
    if (!isVisible()) {
        return;
    }
    if (focus && focus->window() == this) {
        focus->setFocus(); // where it was before the fields were locked
    }
    // The two flags are looked at before ping_res, because a failed send leaves ping_res at its
    // earlier value. With no flag set, 2 means that the last request got no reply, and 0 that no
    // request had an outcome.
    if (!answered) {
        if (m_noPermission) {
            ui::Messages::error(this, text(lang::added::kPingNotPermitted));
        } else if (m_unreachable) {
            ui::Messages::warning(this, text(lang::added::kNoRouteToDevice) +
                                            ui::qs(update::joinDeviceAddress(addressFields())));
        } else if (ping_res == 2) {
            ui::Messages::warning(this, text(kMsgDeviceNotFound));
        } else {
            ui::Messages::error(this, text(kMsgCheckAddress));
        }
        return;
    }
    // Stored only once the device has answered, so a mistyped address does not replace the last
    // good one. The choices stay stored even if writing the job fails below.
    m_state.Last_IP_Address = update::joinDeviceAddress(addressFields());
    m_state.Update_Option = c.CB_Update_Options->currentIndex();
    m_state.Read_Back = c.CB_Update_Option_Read_Back->isChecked();
    if (!Compile_XML_Parameter(0)) {
        return;
    }
    // No parameters are passed: what the updater needs is in the job file. A failed start has
    // already been reported by Start_Program, so its result is not looked at.
    m_programs.Start_Program(m_state.Exe_Dir / update::kUpdaterProgram, {}, false);
    // Start_Program returns either when the updater has ended or when the waiting time is over. In
    // the first case the lock goes with the local `writer`; in the second the member must keep it,
    // or another configurator could write a new job meanwhile.
    if (m_programs.running()) {
        m_jobWriter = std::move(writer); // until it ends (runningChanged)
    }
}
