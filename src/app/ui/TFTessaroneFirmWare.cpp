#include "app/ui/TFTessaroneFirmWare.h"

#include "app/ConfigurationImages.h"
#include "app/Configurations.h"
#include "app/Settings.h"
#include "app/VendorSite.h"
#include "app/ui/TFAbout.h"
#include "app/ui/TFNew_Project.h"
#include "app/ui/TFOpenConf.h"
#include "app/ui/TFSoftOptions.h"
#include "app/ui/Windows.h"
#include "comm/ui/TFParGen.h"
#include "dali/ui/TFDALI_Access.h"
#include "image/ImageBuilder.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "platform/Process.h"
#include "ui/BusyWait.h"
#include "ui/Clickable.h"
#include "ui/Dialog.h"
#include "ui/Links.h"
#include "ui/Messages.h"
#include "ui/PlainText.h"
#include "ui/Style.h"
#include "ui/Text.h"
#include "update/ui/TFBoot.h"

#include <BuildSettings.h>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

using ui::FlatButton;
using ui::HotTrack;

namespace {

constexpr int kCommandWidth = 170;
constexpr int kCommandHeight = 36;
constexpr int kCommandIcon = 32;
constexpr int kGlyphSize = 50;
constexpr int kGlyphIcon = 40;
constexpr int kFirstCheckMs = 60000;
constexpr int kLaterChecksMs = 7200000;
constexpr int kProgramWaitMs = 150000;

} // namespace

// The window set creates this window first, while its dialog pointers are still null. The
// constructor may therefore keep the reference but not open a dialog through it.
TFTessaroneFirmWare::TFTessaroneFirmWare(app::AppState& state, Windows& windows)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      Translatable(state.String_Table), m_state(state), m_windows(windows) {
    setObjectName(QStringLiteral("FTessaroneFirmWare"));
    FormCreate();
}

void TFTessaroneFirmWare::FormCreate() {
    // 2. layout first, then the start-up of the state
    layOut();
    // Exe_Dir was set by whoever made the state (main: the executable's folder).
    m_foldersNotCreated = app::startUp(m_state, m_state.Exe_Dir);
    setUpdateTimerEnabled(m_state.Enable_Internet && m_state.Enable_Update);
    setWindowTitle(ui::qs(m_state.Title_Text));
    ui::setAutoText(L_SW_Code, ui::qs(m_state.SW_Code));
    ui::setAutoText(L_SW_Desc, ui::qs(m_state.SW_Desc));
    Set_Lang();
}

void TFTessaroneFirmWare::layOut() {
    ui::applyWindowLook(this);

    L_SW_Code = ui::makeLabel(this, QStringLiteral("L_SW_Code"), 16, 8, false, true, 24);
    L_SW_Desc = ui::makeLabel(this, QStringLiteral("L_SW_Desc"), 16, 42, true, true);

    LL_Update = new QLabel(this);
    LL_Update->setObjectName(QStringLiteral("LL_Update"));
    LL_Update->setGeometry(208, 19, 294, 17);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setOpenExternalLinks(false);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { LL_UpdateLinkClick(link); });

    auto glyph = [this](const char* name, const char* icon, int left) {
        auto* b = new FlatButton(this, QString::fromLatin1(name), QString::fromLatin1(icon),
                                 kGlyphIcon, HotTrack::Yellow);
        b->setGeometry(left, 8, kGlyphSize, kGlyphSize);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_Info = glyph("Btn_Info", "info", 516);
    Btn_Opz = glyph("Btn_Opz", "options", 574);
    Btn_Close = glyph("Btn_Close", "close", 632);

    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setLineWidth(1);
    {
        QPalette pal = Shape2->palette();
        pal.setColor(QPalette::WindowText, QColor(192, 192, 192));
        Shape2->setPalette(pal);
    }

    L_Name_Conf = ui::makeLabel(this, QStringLiteral("L_Name_Conf"), 87, 75, false, true);
    L_Name_Conf_L2 = ui::makeLabel(this, QStringLiteral("L_Name_Conf_L2"), 87, 88, false, true);
    L_Begin = ui::makeLabel(this, QStringLiteral("L_Begin"), 16, 84, true, true);

    auto command = [this](const char* name, const char* icon, int left, int top) {
        auto* b = new FlatButton(this, QString::fromLatin1(name), QString::fromLatin1(icon),
                                 kCommandIcon, HotTrack::SkyBlue);
        b->setGeometry(left, top, kCommandWidth, kCommandHeight);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_New = command("Btn_New", "new", 80, 112);
    Btn_Open = command("Btn_Open", "open", 258, 112);
    Btn_Prm_Gen = command("Btn_Prm_Gen", "communication", 80, 156);
    Btn_DALI_Access = command("Btn_DALI_Access", "dali", 80, 200);
    Btn_CreateBin = command("Btn_CreateBin", "update", 80, 244);

    // Each step label stands 16 pixels below the top of its buttons; steps 5 to 8 stay hidden.
    const int stepTops[9] = {0, 112, 156, 200, 244, 0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) {
        L_Step[i] = ui::makeLabel(this, QStringLiteral("L_Step_%1").arg(i), 16, stepTops[i] + 16,
                                  true, true);
        if (i > 4) {
            L_Step[i]->hide();
        }
    }

    L_Orvane = ui::makeLabel(this, QStringLiteral("L_Orvane"), 565, L_Step[4]->y(), true, true);
    L_Orvane->setCursor(Qt::PointingHandCursor);
    ui::setAutoText(L_Orvane, QString::fromLatin1(build_settings::kWebServer));
    ui::onClick(L_Orvane, [this] { L_OrvaneClick(); });
    // A longer address than the window was drawn for moves left instead of being cut off.
    L_Orvane->adjustSize();
    if (L_Orvane->x() + L_Orvane->width() > 694 - 8) {
        L_Orvane->move(694 - 8 - L_Orvane->width(), L_Orvane->y());
    }

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);
    Shape1->setAutoFillBackground(true);
    {
        QPalette pal = Shape1->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        Shape1->setPalette(pal);
    }

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(kFirstCheckMs);
    connect(Timer_Update, &QTimer::timeout, this, [this] { Timer_UpdateTimer(); });

    setFixedSize(694, Btn_CreateBin->y() + 152);
}

void TFTessaroneFirmWare::setConfigurationLabels() {
    if (m_state.configurationOpen()) {
        ui::setAutoText(L_Name_Conf, text(11));
        ui::setAutoText(L_Name_Conf_L2, ui::qs(m_state.Project_Name));
    } else {
        ui::setAutoText(L_Name_Conf, text(9));
        ui::setAutoText(L_Name_Conf_L2, text(10));
    }
}

void TFTessaroneFirmWare::Set_Lang() {
    ui::setAutoText(L_Begin, text(0));
    for (int i = 1; i <= 8; ++i) {
        ui::setAutoText(L_Step[i], text(i));
    }
    setConfigurationLabels();
    ui::setHint(Btn_Info, text(12));
    ui::setHint(Btn_Opz, text(13));
    ui::setHint(Btn_Close, text(14));
    Btn_New->setText(text(15));
    Btn_Open->setText(text(16));
    Btn_CreateBin->setText(text(17));
    Btn_Prm_Gen->setText(text(20));
    Btn_DALI_Access->setText(text(21));
    ui::setHint(Btn_New, text(22));
    ui::setHint(Btn_Open, text(23));
    ui::setHint(Btn_Prm_Gen, text(24));
    ui::setHint(Btn_DALI_Access, text(25));
    ui::setHint(Btn_CreateBin, text(26));
}

void TFTessaroneFirmWare::Set_Files() {
    app::Set_Files(m_state);
}

void TFTessaroneFirmWare::Btn_Click(QAbstractButton* button) {
    if (button == Btn_New) {
        Create_New_Project();
    } else if (button == Btn_Open) {
        Open_Project();
    } else if (button == Btn_Close) {
        close();
    } else if (button == Btn_Info) {
        m_windows.FAbout->exec();
    } else if (button == Btn_Opz) {
        if (m_windows.FSoftOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            setUpdateTimerEnabled(m_state.Enable_Internet && m_state.Enable_Update);
        }
    } else if (!m_state.configurationOpen()) {
        ui::Messages::error(this, text(18));
    } else if (button == Btn_Prm_Gen) {
        m_windows.FParGen->exec();
    } else if (button == Btn_DALI_Access) {
        m_windows.FDALI_Access->exec();
    } else if (button == Btn_CreateBin) {
        Update_Device();
    }
}

void TFTessaroneFirmWare::Create_New_Project() {
    if (m_windows.FNew_Project->exec() == QDialog::Accepted) {
        Set_Files();
        setConfigurationLabels();
    }
}

void TFTessaroneFirmWare::Open_Project() {
    if (m_windows.FOpenConf->exec() == QDialog::Accepted) {
        app::openConfiguration(m_state, m_windows.FOpenConf->Name_Conf);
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
    m_windows.FBoot->Form_Type = 1;
    m_windows.FBoot->exec();
}

bool TFTessaroneFirmWare::Start_Program(const std::filesystem::path& program,
                                        const std::vector<std::string>& parameters,
                                        bool /*hidden*/) {
    // The windows keep painting and show the busy cursor, but take no input until it ends.
    std::string error;
    bool started = false;
    {
        const ui::BusyWait busy;
        started = platform::startProgramAndWait(program, parameters, kProgramWaitMs,
                                                &ui::BusyWait::processEvents, error);
    }
    if (!started) {
        QWidget* modal = QApplication::activeModalWidget();
        ui::Messages::error(modal ? modal : this,
                            text(lang::added::kProgramNotStarted) + ui::qpath(program) +
                                text(lang::added::kReasonSeparator) + ui::qs(error));
    }
    return started;
}

// Returns false after telling the user, so callers may ignore the result without hiding a failure.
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
    m_updateWanted = enabled;
    if (!enabled) {
        Timer_Update->stop();
    } else if (!Timer_Update->isActive() && !m_versionCheckRunning) {
        Timer_Update->start();
    }
}

void TFTessaroneFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    // Once answered, the timer runs again (unless the options turn it off meanwhile).
    m_updateWanted = true;
    if (m_versionCheckRunning) {
        return;
    }
    m_versionCheckRunning = true;
    m_windows.FSoftOptions->Check_Version(this, [this](bool newer) { versionChecked(newer); });
}

void TFTessaroneFirmWare::versionChecked(bool newer) {
    m_versionCheckRunning = false;
    if (newer) {
        // Composed now: after a language change it keeps its text until the next check.
        LL_Update->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(ui::qs(app::downloadPageUrl()).toHtmlEscaped(), text(19).toHtmlEscaped()));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    Timer_Update->setInterval(kLaterChecksMs);
    // Options turned the check off while it ran: the timer stays off.
    if (m_updateWanted) {
        Timer_Update->start();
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
        // Spontaneous show events come from the window system, for example on restoring a
        // minimised window. Leaving those out, and centring once, keeps the place the user moved
        // the window to.
        m_centred = true;
        ui::centreOnScreen(this);
    }
    QWidget::showEvent(event);
    if (!m_startupReported) {
        // Set before the first message, so that another show event arriving while one is up cannot
        // start the reports again.
        m_startupReported = true;
        for (const auto& folder : m_foldersNotCreated) {
            ui::Messages::error(this,
                                text(lang::added::kWorkspaceFolderNotCreated) + ui::qpath(folder));
        }
        if (m_state.Settings_Error) {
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
        // The zero delay lets this paint finish, as the call runs only when control is back in the
        // event loop. With the window as context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { m_windows.prepareDialogs(); });
    }
    return QWidget::event(event);
}

void TFTessaroneFirmWare::closeEvent(QCloseEvent* event) {
    // Whatever closes the window saves the settings, once; closing is never refused.
    if (!m_saved) {
        // Set before saving, so a second close event, even one arriving during the failure
        // message, does not save again. A failed save is not retried and does not keep the window
        // open.
        m_saved = true;
        Save_Setting();
    }
    event->accept();
}
