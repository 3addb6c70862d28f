#include "gui/app/TFTessaroneFirmWare.h"

#include "app/ConfigurationImages.h"
#include "app/Configurations.h"
#include "app/Settings.h"
#include "app/VendorSite.h"
#include "gui/app/VersionCheckSchedule.h"
#include "gui/parts/Clickable.h"
#include "gui/parts/Dialog.h"
#include "gui/parts/Links.h"
#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "image/ImageBuilder.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"

#include <BuildSettings.h>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <optional>
#include <string>
#include <utility>

using ui::FlatButton;
using ui::HotTrack;

namespace {

// Main window texts named where they are used.
constexpr int kMsgProjectNotValid = 18; // "Error! Project not Valid"
constexpr int kNewVersionLink = 19;     // "New Version Available. Click Here for more Details"

constexpr int kCommandWidth = 170;
constexpr int kCommandHeight = 36;
constexpr int kCommandIcon = 32;
constexpr int kGlyphSize = 50;
constexpr int kGlyphIcon = 40;

} // namespace

TFTessaroneFirmWare::TFTessaroneFirmWare(app::AppState& state, MainWindowCalls calls)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      Translatable(state.String_Table), m_state(state), m_calls(std::move(calls)) {
    setObjectName(QStringLiteral("FTessaroneFirmWare"));
    FormCreate();
}

void TFTessaroneFirmWare::FormCreate() {
    MainWindowControls& c = m_controls;
    // 2. layout first, then the start-up of the state
    layOut();
    // Exe_Dir was set by whoever made the state (main: the executable's folder).
    m_foldersNotCreated = app::startUp(m_state, m_state.Exe_Dir);
    setUpdateTimerEnabled(m_state.Enable_Internet && m_state.Enable_Update);
    setWindowTitle(ui::qs(m_state.Title_Text));
    ui::setAutoText(c.L_SW_Code, ui::qs(m_state.SW_Code));
    ui::setAutoText(c.L_SW_Desc, ui::qs(m_state.SW_Desc));
    Set_Lang();
}

void TFTessaroneFirmWare::layOut() {
    MainWindowControls& c = m_controls;
    ui::applyWindowLook(this);

    c.L_SW_Code = ui::makeLabel(this, QStringLiteral("L_SW_Code"), 16, 8, false, true, 24);
    c.L_SW_Desc = ui::makeLabel(this, QStringLiteral("L_SW_Desc"), 16, 42, true, true);

    c.LL_Update = new QLabel(this);
    c.LL_Update->setObjectName(QStringLiteral("LL_Update"));
    c.LL_Update->setGeometry(208, 19, 294, 17);
    c.LL_Update->setTextFormat(Qt::RichText);
    c.LL_Update->setOpenExternalLinks(false);
    c.LL_Update->hide();
    connect(c.LL_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { LL_UpdateLinkClick(link); });

    auto glyph = [this](const char* name, const char* icon, int left) {
        auto* b = new FlatButton(this, QString::fromLatin1(name), QString::fromLatin1(icon),
                                 kGlyphIcon, HotTrack::Yellow);
        b->setGeometry(left, 8, kGlyphSize, kGlyphSize);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    c.Btn_Info = glyph("Btn_Info", "info", 516);
    c.Btn_Opz = glyph("Btn_Opz", "options", 574);
    c.Btn_Close = glyph("Btn_Close", "close", 632);

    c.Shape2 = new QFrame(this);
    c.Shape2->setObjectName(QStringLiteral("Shape2"));
    c.Shape2->setGeometry(80, 70, 348, 36);
    c.Shape2->setFrameShape(QFrame::Box);
    c.Shape2->setLineWidth(1);
    {
        QPalette pal = c.Shape2->palette();
        pal.setColor(QPalette::WindowText, QColor(192, 192, 192));
        c.Shape2->setPalette(pal);
    }

    c.L_Name_Conf = ui::makeLabel(this, QStringLiteral("L_Name_Conf"), 87, 75, false, true);
    c.L_Name_Conf_L2 = ui::makeLabel(this, QStringLiteral("L_Name_Conf_L2"), 87, 88, false, true);
    c.L_Begin = ui::makeLabel(this, QStringLiteral("L_Begin"), 16, 84, true, true);

    auto command = [this](const char* name, const char* icon, int left, int top) {
        auto* b = new FlatButton(this, QString::fromLatin1(name), QString::fromLatin1(icon),
                                 kCommandIcon, HotTrack::SkyBlue);
        b->setGeometry(left, top, kCommandWidth, kCommandHeight);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    c.Btn_New = command("Btn_New", "new", 80, 112);
    c.Btn_Open = command("Btn_Open", "open", 258, 112);
    c.Btn_Prm_Gen = command("Btn_Prm_Gen", "communication", 80, 156);
    c.Btn_DALI_Access = command("Btn_DALI_Access", "dali", 80, 200);
    c.Btn_CreateBin = command("Btn_CreateBin", "update", 80, 244);

    // Each step label stands 16 pixels below the top of its buttons; steps 5 to 8 stay hidden.
    const int stepTops[9] = {0, 112, 156, 200, 244, 0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) {
        c.L_Step[i] = ui::makeLabel(this, QStringLiteral("L_Step_%1").arg(i), 16, stepTops[i] + 16,
                                    true, true);
        if (i > 4) {
            c.L_Step[i]->hide();
        }
    }

    c.L_Orvane = ui::makeLabel(this, QStringLiteral("L_Orvane"), 565, c.L_Step[4]->y(), true, true);
    c.L_Orvane->setCursor(Qt::PointingHandCursor);
    ui::setAutoText(c.L_Orvane, QString::fromLatin1(build_settings::kWebServer));
    ui::onClick(c.L_Orvane, [this] { L_OrvaneClick(); });
    // A longer address than the window was drawn for moves left instead of being cut off.
    c.L_Orvane->adjustSize();
    if (c.L_Orvane->x() + c.L_Orvane->width() > 694 - 8) {
        c.L_Orvane->move(694 - 8 - c.L_Orvane->width(), c.L_Orvane->y());
    }

    c.Shape1 = new QFrame(this);
    c.Shape1->setObjectName(QStringLiteral("Shape1"));
    c.Shape1->setGeometry(10, c.Btn_CreateBin->y() + 51, 674, 1);
    c.Shape1->setAutoFillBackground(true);
    {
        QPalette pal = c.Shape1->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        c.Shape1->setPalette(pal);
    }

    m_versionChecks = new VersionCheckSchedule(this, [this](bool newer) { versionChecked(newer); });
    Timer_Update = m_versionChecks->timer();

    setFixedSize(694, c.Btn_CreateBin->y() + 152);
}

void TFTessaroneFirmWare::setConfigurationLabels() {
    MainWindowControls& c = m_controls;
    if (m_state.configurationOpen()) {
        ui::setAutoText(c.L_Name_Conf, text(11));
        ui::setAutoText(c.L_Name_Conf_L2, ui::qs(m_state.Project_Name));
    } else {
        ui::setAutoText(c.L_Name_Conf, text(9));
        ui::setAutoText(c.L_Name_Conf_L2, text(10));
    }
}

void TFTessaroneFirmWare::Set_Lang() {
    MainWindowControls& c = m_controls;
    ui::setAutoText(c.L_Begin, text(0));
    for (int i = 1; i <= 8; ++i) {
        ui::setAutoText(c.L_Step[i], text(i));
    }
    setConfigurationLabels();
    ui::setHint(c.Btn_Info, text(12));
    ui::setHint(c.Btn_Opz, text(13));
    ui::setHint(c.Btn_Close, text(14));
    c.Btn_New->setText(text(15));
    c.Btn_Open->setText(text(16));
    c.Btn_CreateBin->setText(text(17));
    c.Btn_Prm_Gen->setText(text(20));
    c.Btn_DALI_Access->setText(text(21));
    ui::setHint(c.Btn_New, text(22));
    ui::setHint(c.Btn_Open, text(23));
    ui::setHint(c.Btn_Prm_Gen, text(24));
    ui::setHint(c.Btn_DALI_Access, text(25));
    ui::setHint(c.Btn_CreateBin, text(26));
}

void TFTessaroneFirmWare::Set_Files() {
    app::Set_Files(m_state);
}

void TFTessaroneFirmWare::Btn_Click(QAbstractButton* button) {
    const MainWindowControls& c = m_controls;
    if (button == c.Btn_New) {
        Create_New_Project();
    } else if (button == c.Btn_Open) {
        Open_Project();
    } else if (button == c.Btn_Close) {
        close();
    } else if (button == c.Btn_Info) {
        m_calls.showAbout();
    } else if (button == c.Btn_Opz) {
        if (m_calls.showSoftOptions()) {
            Save_Setting();
            setUpdateTimerEnabled(m_state.Enable_Internet && m_state.Enable_Update);
        }
    } else if (!m_state.configurationOpen()) {
        ui::Messages::error(this, text(kMsgProjectNotValid));
    } else if (button == c.Btn_Prm_Gen) {
        m_calls.showParGen();
    } else if (button == c.Btn_DALI_Access) {
        m_calls.showDaliAccess();
    } else if (button == c.Btn_CreateBin) {
        Update_Device();
    }
}

void TFTessaroneFirmWare::Create_New_Project() {
    if (m_calls.showNewProject()) {
        Set_Files();
        setConfigurationLabels();
    }
}

void TFTessaroneFirmWare::Open_Project() {
    if (const std::optional<std::string> name = m_calls.showOpenConf()) {
        app::openConfiguration(m_state, *name);
        setConfigurationLabels();
        Set_Files();
    }
}

void TFTessaroneFirmWare::Update_Device() {
    // Build_Configuration_Images and Write_Configuration_Images: on any failure the user is
    // told which document or file and why, and the device is not updated.
    if (const auto error = app::makeConfigurationImages(m_state)) {
        ui::Messages::error(this, ui::qs(error->message(m_state.String_Table)));
        return;
    }
    m_calls.showUpdate();
}

bool TFTessaroneFirmWare::Save_Setting() {
    const auto error = app::Save_Setting(m_state);
    if (!error) {
        return true;
    }
    ui::Messages::error(this, text(lang::added::kSettingsNotSaved) + ui::qpath(error->path) +
                                  text(lang::added::kReasonSeparator) + ui::qs(error->reason));
    return false;
}

void TFTessaroneFirmWare::setUpdateTimerEnabled(bool enabled) {
    m_versionChecks->setEnabled(enabled);
}

void TFTessaroneFirmWare::Timer_UpdateTimer() {
    m_versionChecks->check();
}

bool TFTessaroneFirmWare::versionCheckRunning() const {
    return m_versionChecks->checkRunning();
}

void TFTessaroneFirmWare::versionChecked(bool newer) {
    QLabel* link = m_controls.LL_Update;
    if (newer) {
        // Composed now: after a language change it keeps its text until the next check.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(ui::qs(app::downloadPageUrl()).toHtmlEscaped(),
                               text(kNewVersionLink).toHtmlEscaped()));
        link->show();
    } else {
        link->hide();
    }
}

void TFTessaroneFirmWare::LL_UpdateLinkClick(const QString& link) {
    ui::openLink(QUrl(link));
}

void TFTessaroneFirmWare::L_OrvaneClick() {
    ui::openLink(QUrl(ui::qs(app::homePageUrl())));
}

void TFTessaroneFirmWare::showEvent(QShowEvent* event) {
    // Centred on the screen when it first shows, wherever the window manager would put it.
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        ui::centreOnScreen(this);
    }
    QWidget::showEvent(event);
    if (!m_startupReported) {
        m_startupReported = true;
        // A message closed by the end of the program (a termination signal) leaves the rest
        // unsaid: the window is closed by then.
        for (const auto& folder : m_foldersNotCreated) {
            if (!isVisible()) {
                return;
            }
            ui::Messages::error(this,
                                text(lang::added::kWorkspaceFolderNotCreated) + ui::qpath(folder));
        }
        if (m_state.Settings_Error && isVisible()) {
            ui::Messages::error(
                this, ui::qs(lang::fileErrorText(m_state.String_Table, *m_state.Settings_Error)));
        }
    }
}

bool TFTessaroneFirmWare::event(QEvent* event) {
    if (event->type() == QEvent::Paint && !m_dialogsPrepared) {
        // Right after the first frame, while the user looks at it: the dialogs do ahead what
        // their first opening would otherwise wait for.
        m_dialogsPrepared = true;
        QTimer::singleShot(0, this, [this] { m_calls.prepareDialogs(); });
    }
    return QWidget::event(event);
}

void TFTessaroneFirmWare::closeEvent(QCloseEvent* event) {
    // Whatever closes the window saves the settings, once; closing is never refused.
    if (!m_saved) {
        m_saved = true;
        Save_Setting();
    }
    event->accept();
}
