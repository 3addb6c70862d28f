#include "update/ui/TFBoot.h"

#include "app/ui/TFTessaroneFirmWare.h"
#include "app/ui/Windows.h"
#include "lang/AddedTexts.h"
#include "platform/Ipv4Address.h"
#include "ui/Messages.h"
#include "ui/Style.h"
#include "ui/Text.h"
#include "update/DeviceAddress.h"
#include "update/UpdateJob.h"
#include "update/Updater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <chrono>

namespace {

// The four panels are stacked without gaps, so the client height is the sum of their heights: 69 +
// 49 + 72 + 40 = 230. A panel that grows moves those below it through the same constants.
constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kIpPanelHeight = 49;
constexpr int kOptionsPanelHeight = 72;
constexpr int kButtonPanelHeight = 40;
constexpr int kClientHeight =
    kTitleHeight + kIpPanelHeight + kOptionsPanelHeight + kButtonPanelHeight;

constexpr int kFieldLefts[4] = {35, 91, 147, 203};
constexpr int kFieldWidth = 41;
constexpr int kFieldTop = 23;

// Send_Ping: the dialog looks at the reply every 10 ms, gives up after 5 s or two replies.
constexpr std::chrono::milliseconds kPingStep(10);
// Looked at only after an echo has ended, not while one is awaited, so a ping can last longer than
// this by the rest of its last wait.
constexpr std::chrono::milliseconds kPingGiveUp(5000);
constexpr int kRepliesWanted = 2;

QLabel* plainLabel(QWidget* parent, const char* name, int x, int y) {
    QLabel* l = ui::makeLabel(parent, QString::fromLatin1(name), x, y);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TFBoot::TFBoot(app::AppState& state, Windows& windows)
    : ui::Dialog(QStringLiteral("FBoot"), kClientWidth, kClientHeight, ui::qs(state.SW_Code)),
      m_state(state), m_windows(windows) {
    Set_Lang(); // the caption now; the controls take their texts whenever the dialog is shown
}

TFBoot::~TFBoot() = default;

void TFBoot::createControls() {
    buttonPanel()->setObjectName(QStringLiteral("P_Button"));

    P_IP_Address = new QWidget(this);
    P_IP_Address->setObjectName(QStringLiteral("P_IP_Address"));
    P_IP_Address->setGeometry(0, kTitleHeight, kClientWidth, kIpPanelHeight);
    L_IP_Address = plainLabel(P_IP_Address, "L_IP_Address", 16, 4);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = new QLineEdit(P_IP_Address);
        e->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        e->setGeometry(kFieldLefts[i], kFieldTop, kFieldWidth, 21);
        e->setText(QStringLiteral("0"));
        e->installEventFilter(this); // KeyPress
        E_IP[i] = e;
        if (i > 0) {
            // The dot between neighbours, centred in the gap.
            QLabel* dot = plainLabel(P_IP_Address, "", 0, 0);
            dot->setObjectName(QStringLiteral("L_Dot%1").arg(i));
            dot->setText(QStringLiteral("."));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            const int gapLeft = kFieldLefts[i - 1] + kFieldWidth;
            dot->setGeometry(gapLeft, kFieldTop, kFieldLefts[i] - gapLeft, 17);
        }
    }

    P_Options = new QWidget(this);
    P_Options->setObjectName(QStringLiteral("P_Options"));
    P_Options->setGeometry(0, kTitleHeight + kIpPanelHeight, kClientWidth, kOptionsPanelHeight);
    L_Update_Option = plainLabel(P_Options, "L_Update_Option", 16, 4);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setGeometry(35, 23, 382, 21);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(16, 50, 400, 17);
    CB_Update_Option_Read_Back->setChecked(true);

    // The serial-port and device-search panels of the other variants: never shown here.
    P_Serial = new QWidget(this);
    P_Serial->setObjectName(QStringLiteral("P_Serial"));
    P_Serial->hide();
    P_Eth_Search = new QWidget(this);
    P_Eth_Search->setObjectName(QStringLiteral("P_Eth_Search"));
    P_Eth_Search->hide();

    Btn_Cancel = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Cancel"),
                                    QStringLiteral("cancel"), 24, ui::HotTrack::Yellow);
    Btn_Cancel->setGeometry(16, 6, 110, 28);
    Btn_Update = new ui::FlatButton(buttonPanel(), QStringLiteral("Btn_Update"),
                                    QStringLiteral("update_firmware"), 24, ui::HotTrack::Yellow);
    Btn_Update->setGeometry(132, 6, 228, 28);
    for (ui::FlatButton* b : {Btn_Cancel, Btn_Update}) {
        b->setAutoDefault(false);
    }
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    // Tab order: the address panel, the options panel, the button panel.
    QWidget* order[] = {E_IP[0],    E_IP[1],           E_IP[2],
                        E_IP[3],    CB_Update_Options, CB_Update_Option_Read_Back,
                        Btn_Cancel, Btn_Update};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    Set_Lang();
}

void TFBoot::Set_Lang() {
    setWindowTitle(ui::tr(m_state, 802));
    if (!controlsCreated()) {
        return;
    }
    titleDesc()->setTextFormat(Qt::PlainText);
    ui::setAutoText(titleDesc(), ui::tr(m_state, 803));
    ui::setAutoText(L_IP_Address, ui::tr(m_state, 806));
    ui::setAutoText(L_Update_Option, ui::tr(m_state, 814));
    CB_Update_Options->clear();
    for (int i = 815; i <= 817; ++i) {
        CB_Update_Options->addItem(ui::tr(m_state, i));
    }
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(ui::tr(m_state, 818));
    Btn_Cancel->setText(ui::tr(m_state, 819));
    Btn_Update->setText(ui::tr(m_state, 820));
    for (int i = 0; i < 4; ++i) {
        E_IP[i]->setToolTip(ui::tr(m_state, 821 + i));
    }
    CB_Update_Options->setToolTip(ui::tr(m_state, 832));
    CB_Update_Option_Read_Back->setToolTip(ui::tr(m_state, 833));
    Btn_Cancel->setToolTip(ui::tr(m_state, 834));
    Btn_Update->setToolTip(ui::tr(m_state, 835));
}

void TFBoot::FormShow() {
    ensureControls();
    Set_Lang();
    ui::setAutoText(titleCode(), ui::qs(m_state.SW_Code));
    // The Ethernet variant: address and options under the title, nothing of the others.
    P_IP_Address->setGeometry(0, kTitleHeight, kClientWidth, kIpPanelHeight);
    P_Options->setGeometry(0, kTitleHeight + kIpPanelHeight, kClientWidth, kOptionsPanelHeight);
    P_IP_Address->show();
    P_Options->show();
    P_Serial->hide();
    P_Eth_Search->hide();
    setFixedSize(kClientWidth, kClientHeight);
    // An address that does not split into four valid parts leaves the fields as they were.
    if (const auto parts = update::splitDeviceAddress(m_state.Last_IP_Address)) {
        for (int i = 0; i < 4; ++i) {
            E_IP[i]->setText(ui::qs((*parts)[i]));
        }
    }
    // An option outside the list (none is ever stored) keeps the first item.
    if (m_state.Update_Option >= 0 && m_state.Update_Option < CB_Update_Options->count()) {
        CB_Update_Options->setCurrentIndex(m_state.Update_Option);
    }
    CB_Update_Option_Read_Back->setChecked(m_state.Read_Back);
}

void TFBoot::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
    }
    ui::Dialog::showEvent(event);
    if (!event->spontaneous() && E_IP[0]->isEnabled()) {
        E_IP[0]->setFocus();
    }
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    // A "." moves on to the next field instead of being typed; every other key is the field's.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        for (int i = 0; i < 3; ++i) {
            if (watched == E_IP[i]) {
                // As the Tab key does: the next field's text is selected, typing replaces it.
                E_IP[i + 1]->setFocus(Qt::TabFocusReason);
            }
        }
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

std::array<std::string, 4> TFBoot::addressFields() const {
    std::array<std::string, 4> out;
    for (int i = 0; i < 4; ++i) {
        out[i] = ui::ss(E_IP[i]->text());
    }
    return out;
}

void TFBoot::PingReply(std::size_t bytes) {
    // Each echo overwrites the result of the one before, so after several echoes this tells about
    // the last one only.
    ping_res = bytes > 0 ? 1 : 2;
}

bool TFBoot::Send_Ping() {
    using clock = std::chrono::steady_clock;
    ensureControls();
    ping_res = 0;
    const auto start = clock::now();
    int successes = 0;
    // Four decimal numbers, never a name to look up: anything else cannot be pinged.
    const std::optional<platform::Ipv4Address> address =
        platform::parseIpv4(update::joinDeviceAddress(addressFields()));
    if (!address) {
        return false;
    }
    if (!Ping) {
        Ping = std::make_unique<platform::IcmpEcho>();
    }
    for (;;) {
        platform::EchoOutcome outcome = Ping->send(*address);
        if (outcome == platform::EchoOutcome::NoPermission) {
            m_noPermission = true;
            return false;
        }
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
        PingReply(outcome == platform::EchoOutcome::Reply ? Ping->replyBytes() : 0);
        if (ping_res == 1) {
            ++successes;
        }
        if (successes >= kRepliesWanted || clock::now() - start > kPingGiveUp) {
            break;
        }
    }
    return ping_res == 1;
}

bool TFBoot::Compile_XML_Parameter(int /*Type_dev*/) {
    ensureControls();
    update::JobChoices choices;
    choices.option = update::updateOptionFromIndex(CB_Update_Options->currentIndex())
                         .value_or(update::UpdateOption::FirmwareAndConfiguration);
    choices.readBack = CB_Update_Option_Read_Back->isChecked();
    choices.deviceAddress = update::joinDeviceAddress(addressFields());
    choices.masterDir = m_state.Master_Dir;
    choices.projectDir = m_state.Project_Dir;
    const std::filesystem::path file = m_state.Exe_Dir / update::kJobFileName;
    if (const auto fault = update::writeUpdateJob(file, update::buildUpdateJob(choices))) {
        ui::Messages::error(this, ui::tr(m_state, lang::added::kJobNotWritten) + ui::qpath(file) +
                                      ui::tr(m_state, lang::added::kReasonSeparator) +
                                      ui::qs(fault->reason));
        return false;
    }
    return true;
}

void TFBoot::Btn_UpdateClick() {
    ensureControls();
    // A second press while the ping runs would start a second ping inside the first.
    if (m_pinging) {
        return;
    }
    m_pinging = true;
    m_noPermission = false;
    const bool answered = Send_Ping();
    m_pinging = false;
    if (!isVisible()) {
        return;
    }
    if (!answered) {
        if (m_noPermission) {
            ui::Messages::error(this, ui::tr(m_state, lang::added::kPingNotPermitted));
        } else if (ping_res == 2) {
            ui::Messages::warning(this, ui::tr(m_state, 836));
        } else {
            ui::Messages::error(this, ui::tr(m_state, 837));
        }
        return;
    }
    m_state.Last_IP_Address = update::joinDeviceAddress(addressFields());
    m_state.Update_Option = CB_Update_Options->currentIndex();
    m_state.Read_Back = CB_Update_Option_Read_Back->isChecked();
    if (!Compile_XML_Parameter(0)) {
        return;
    }
    m_windows.FTessaroneFirmWare->Start_Program(m_state.Exe_Dir / update::kUpdaterProgram, {},
                                                false);
}
