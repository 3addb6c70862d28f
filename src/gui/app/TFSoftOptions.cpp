#include "gui/app/TFSoftOptions.h"

#include "app/LanguageList.h"
#include "app/VendorSite.h"
#include "gui/app/VersionCheckJob.h"
#include "gui/parts/Clickable.h"
#include "gui/parts/Links.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "util/Document.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <cstdlib>

namespace {

constexpr int kFlagSize = 48;
// A flag picture is a few kilobytes; a larger file is not one.
constexpr std::size_t kMaxFlagBytes = 1024 * 1024;

// Texts composed of parts or chosen by an answer.
constexpr int kSelectedLanguage = 304;   // "Selected Language : ", then the language
constexpr int kPage = 305;               // "Page ", then the page number
constexpr int kPageOf = 306;             // " / ", then the page count
constexpr int kNewVersionLink = 314;     // "New Version Available. Click Here for more Details"
constexpr int kNoUpdate = 315;           // "No Update Available"
constexpr int kChangeLanguageFrom = 316; // "Do you want to change the Language from "
constexpr int kChangeLanguageTo = 317;   // " to "
constexpr int kChangeLanguageEnd = 318;  // "?"

// Flag pictures and name labels of the six positions: left column 1 to 3, right column 4 to 6.
constexpr struct {
    int pictureX, pictureY, labelX, labelY;
} kPositions[TFSoftOptions::kPerPage] = {
    {24, 40, 80, 56},   {26, 94, 80, 110},   {24, 148, 80, 164},
    {254, 40, 310, 56}, {254, 94, 310, 110}, {254, 148, 310, 164},
};

// The keyboard on a language name: Space or Enter chooses it, the arrows move to the position
// beside it that is shown (up and down in its column, left and right to the other column).
class LanguageKeys : public QObject {
public:
    LanguageKeys(QLabel** labels, int position, std::function<void()> choose, QObject* parent)
        : QObject(parent), m_labels(labels), m_position(position), m_choose(std::move(choose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) {
            return false;
        }
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            m_choose();
            return true;
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Down:
            step = 1;
            break;
        case Qt::Key_Left:
            step = -3;
            break;
        case Qt::Key_Right:
            step = 3;
            break;
        default:
            return false;
        }
        const int to = m_position + step;
        const bool sameColumn = (to - 1) / 3 == (m_position - 1) / 3;
        if ((sameColumn || std::abs(step) == 3) && to >= 1 && to <= TFSoftOptions::kPerPage &&
            !m_labels[to]->isHidden()) {
            m_labels[to]->setFocus(Qt::TabFocusReason);
        }
        return true;
    }

private:
    QLabel** m_labels;
    int m_position;
    std::function<void()> m_choose;
};

} // namespace

TFSoftOptions::TFSoftOptions(app::AppState& state, SoftOptionsCalls calls)
    : DialogWith(QStringLiteral("FSoftOptions"), 509, 373, ui::qs(state.SW_Code),
                 state.String_Table, {300, 301, 312, 313}),
      m_state(state), m_calls(std::move(calls)), m_versionServer(app::vendorBaseUrl()) {}

void TFSoftOptions::buildControls() {
    SoftOptionsControls& c = controls();
    c.PC_Options = new QTabWidget(this);
    c.PC_Options->setObjectName(QStringLiteral("PC_Options"));
    c.PC_Options->setGeometry(0, 69, 509, 373 - 69 - 40);
    auto page = [&c](const char* name) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        ui::applyWindowLook(p);
        c.PC_Options->addTab(p, QString());
        return p;
    };
    c.TS_Language = page("TS_Language");
    c.TS_Con_Options = page("TS_Con_Options");
    c.TS_Soft_Settings = page("TS_Soft_Settings");

    // Language page
    c.L_Sel_Lang = ui::makeLabel(c.TS_Language, QStringLiteral("L_Sel_Lang"), 12, 11);
    for (int i = 1; i <= kPerPage; ++i) {
        const auto& pos = kPositions[i - 1];
        c.I_L[i] = new QLabel(c.TS_Language);
        c.I_L[i]->setObjectName(QStringLiteral("I_L%1").arg(i));
        c.I_L[i]->setGeometry(pos.pictureX, pos.pictureY, kFlagSize, kFlagSize);
        c.I_L[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c.L_L[i] =
            ui::makeLabel(c.TS_Language, QStringLiteral("L_L%1").arg(i), pos.labelX, pos.labelY);
        for (QLabel* w : {c.I_L[i], c.L_L[i]}) {
            w->setCursor(Qt::PointingHandCursor);
            ui::onClick(w, [this, i] { LangClick(i); });
        }
        // The names are reached with Tab and the arrows; the one with the focus is highlighted.
        c.L_L[i]->setFocusPolicy(Qt::StrongFocus);
        c.L_L[i]->setStyleSheet(
            QStringLiteral("QLabel:focus { background-color: palette(highlight); color: "
                           "palette(highlighted-text); }"));
        c.L_L[i]->installEventFilter(new LanguageKeys(
            c.L_L, i, [this, i] { LangClick(i); }, c.L_L[i]));
    }
    c.L_Page_Lang = ui::makeLabel(c.TS_Language, QStringLiteral("L_Page_Lang"), 220, 212);
    c.Btn_Prev = new ui::FlatButton(c.TS_Language, QStringLiteral("Btn_Prev"), QString(), 0);
    c.Btn_Prev->setGeometry(12, 204, 110, 28);
    c.Btn_Next = new ui::FlatButton(c.TS_Language, QStringLiteral("Btn_Next"), QString(), 0);
    c.Btn_Next->setGeometry(379, 205, 110, 28);
    for (ui::FlatButton* b : {c.Btn_Prev, c.Btn_Next}) {
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_NextClick(b); });
    }

    // Connection page
    auto check = [](QWidget* parent, const char* name, int x, int y) {
        auto* box = new QCheckBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->move(x, y);
        return box;
    };
    c.CB_En_Con = check(c.TS_Con_Options, "CB_En_Con", 12, 16);
    c.CB_Update = check(c.TS_Con_Options, "CB_Update", 36, 47);
    c.Btn_Check_Update = new ui::FlatButton(c.TS_Con_Options, QStringLiteral("Btn_Check_Update"),
                                            QStringLiteral("update"), 20);
    c.Btn_Check_Update->setGeometry(36, 78, 204, 28);
    c.Btn_Check_Update->setAutoDefault(false);
    connect(c.Btn_Check_Update, &QPushButton::clicked, this, [this] { Btn_Check_UpdateClick(); });
    c.LL_Check_Update = new QLabel(c.TS_Con_Options);
    c.LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
    c.LL_Check_Update->move(40, 120);
    c.LL_Check_Update->setOpenExternalLinks(false);
    connect(c.LL_Check_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { LL_Check_UpdateLinkClick(link); });

    // Software settings page
    c.CB_Soft_Set_Jump_Table = check(c.TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
    c.CB_DoubleClick_Auto_Size = check(c.TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);
    for (QCheckBox* box :
         {c.CB_En_Con, c.CB_Update, c.CB_Soft_Set_Jump_Table, c.CB_DoubleClick_Auto_Size}) {
        connect(box, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });
    }

    addCommandButtons(buttonPanel(), {16, 6, 110, 28}, {134, 6, 110, 28});

    // FormCreate
    Language_In_Use = m_state.Language_Name;
    c.PC_Options->setCurrentWidget(c.TS_Con_Options);
}

void TFSoftOptions::setControlTexts() {
    SoftOptionsControls& c = controls();
    c.PC_Options->setTabText(c.PC_Options->indexOf(c.TS_Language), text(302));
    c.PC_Options->setTabText(c.PC_Options->indexOf(c.TS_Con_Options), text(303));
    c.PC_Options->setTabText(c.PC_Options->indexOf(c.TS_Soft_Settings), text(319));
    setLanguageLabels();
    c.Btn_Prev->setText(text(307));
    c.Btn_Next->setText(text(308));
    c.Btn_Check_Update->setText(text(311));
    // check boxes fit their captions, as auto-sized ones do
    const std::pair<QCheckBox*, int> boxes[] = {{c.CB_En_Con, 309},
                                                {c.CB_Update, 310},
                                                {c.CB_Soft_Set_Jump_Table, 320},
                                                {c.CB_DoubleClick_Auto_Size, 321}};
    for (const auto& [box, entry] : boxes) {
        box->setText(text(entry));
        box->adjustSize();
    }
}

int TFSoftOptions::pageCount() const {
    return (static_cast<int>(SL_Languages.size()) + kPerPage - 1) / kPerPage;
}

void TFSoftOptions::setLanguageLabels() {
    SoftOptionsControls& c = controls();
    ui::setAutoText(c.L_Sel_Lang, text(kSelectedLanguage) + ui::qs(Language_In_Use));
    ui::setAutoText(c.L_Page_Lang, text(kPage) + QString::number(Show_Page) + text(kPageOf) +
                                       QString::number(pageCount()));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    SoftOptionsControls& c = controls();
    Language_In_Use = m_state.Language_Name;
    Create_Lang_List();
    Update_CheckBox();
    c.LL_Check_Update->hide();
    c.PC_Options->setCurrentWidget(c.TS_Language);
    c.CB_En_Con->setChecked(m_state.Enable_Internet);
    c.CB_Update->setChecked(m_state.Enable_Update);
    c.CB_Soft_Set_Jump_Table->setChecked(m_state.Enable_Jump_Field_Tables);
    c.CB_DoubleClick_Auto_Size->setChecked(m_state.Double_Click_Auto_Size);
    Update_CheckBox();
    ui::Dialog::showEvent(event);
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages = app::languageFileNames(m_state.Language_Dir);
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int page) {
    SoftOptionsControls& c = controls();
    const int count = static_cast<int>(SL_Languages.size());
    const int pages = pageCount();
    setLanguageLabels();
    c.Btn_Prev->setVisible(page != 1);
    c.Btn_Next->setVisible(page != pages);
    const int shown = std::clamp(count - (page - 1) * kPerPage, 0, kPerPage);
    for (int i = 1; i <= kPerPage; ++i) {
        if (i > shown) {
            c.I_L[i]->hide();
            c.L_L[i]->hide();
            continue;
        }
        const std::string name = app::languageName(
            SL_Languages[static_cast<std::size_t>((page - 1) * kPerPage + i - 1)]);
        ui::setAutoText(c.L_L[i], ui::qs(name));
        c.L_L[i]->show();
        showFlag(c.I_L[i], name);
    }
}

void TFSoftOptions::showFlag(QLabel* picture, const std::string& name) {
    namespace fs = std::filesystem;
    // The language's own flag, else the default flag; a picture that cannot be read counts as
    // missing.
    for (const fs::path& file :
         {m_state.Language_Dir / (name + ".bmp"), m_state.Language_Dir / "DefaultFlag.bmp"}) {
        std::string bytes;
        QPixmap pix;
        if (util::readFile(file, bytes, kMaxFlagBytes) ||
            !pix.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                              static_cast<uint>(bytes.size()))) {
            continue;
        }
        if (pix.width() > kFlagSize || pix.height() > kFlagSize) {
            pix = pix.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        picture->setPixmap(pix);
        picture->show();
        return;
    }
    picture->clear();
    picture->hide();
}

void TFSoftOptions::Btn_NextClick(QAbstractButton* button) {
    SoftOptionsControls& c = controls();
    if (button == c.Btn_Next) {
        if (pageCount() >= Show_Page + 1) {
            ++Show_Page;
        }
    } else if (button == c.Btn_Prev) {
        if (Show_Page > 1) {
            --Show_Page;
        }
    }
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int position) {
    const int index = (Show_Page - 1) * kPerPage + position - 1;
    if (position < 1 || position > kPerPage || index >= static_cast<int>(SL_Languages.size())) {
        return;
    }
    const std::string name = app::languageName(SL_Languages[static_cast<std::size_t>(index)]);
    const QString question = text(kChangeLanguageFrom) + ui::qs(Language_In_Use) +
                             text(kChangeLanguageTo) + ui::qs(name) + text(kChangeLanguageEnd);
    if (!ui::Messages::confirm(this, question)) {
        return;
    }
    Language_In_Use = name;
    // The texts change now; the stored language only on OK.
    const std::string kept = m_state.Language_Name;
    m_state.Language_Name = name;
    app::Load_Language(m_state);
    m_state.Language_Name = kept;
    m_calls.changeLanguage();
    setLanguageLabels();
}

void TFSoftOptions::Update_CheckBox() {
    SoftOptionsControls& c = controls();
    c.CB_Update->setEnabled(c.CB_En_Con->isChecked());
    c.Btn_Check_Update->setEnabled(c.CB_Update->isEnabled() && c.CB_Update->isChecked() &&
                                   !m_checkRunning);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    controls();
    if (m_checkRunning) {
        return;
    }
    // The busy cursor shows while the request runs; the dialog keeps answering meanwhile.
    m_checkRunning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Update_CheckBox();
    const int serial = ++m_checkSerial;
    Check_Version(this, [this, serial](bool newer) {
        if (serial != m_checkSerial) {
            return; // the dialog was closed meanwhile
        }
        endCheck();
        showCheckResult(newer);
    });
}

void TFSoftOptions::endCheck() {
    if (m_checkRunning) {
        m_checkRunning = false;
        QApplication::restoreOverrideCursor();
        Update_CheckBox();
    }
}

void TFSoftOptions::hideEvent(QHideEvent* event) {
    // A check still running when the dialog closes is forgotten: its answer is not shown.
    ++m_checkSerial;
    endCheck();
    ui::Dialog::hideEvent(event);
}

void TFSoftOptions::showCheckResult(bool newer) {
    SoftOptionsControls& c = controls();
    if (newer) {
        c.LL_Check_Update->setTextFormat(Qt::RichText);
        c.LL_Check_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                       .arg(ui::qs(app::downloadPageUrl()).toHtmlEscaped(),
                                            text(kNewVersionLink).toHtmlEscaped()));
    } else {
        c.LL_Check_Update->setTextFormat(Qt::PlainText);
        c.LL_Check_Update->setText(text(kNoUpdate));
    }
    c.LL_Check_Update->adjustSize();
    c.LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) {
    ui::openLink(QUrl(link));
}

void TFSoftOptions::Check_Version(QObject* owner, std::function<void(bool newer)> done) const {
    new VersionCheckJob(owner, m_versionServer, m_versionTimeoutMs, std::move(done));
}

void TFSoftOptions::setVersionServer(std::string baseUrl, long timeoutMs) {
    m_versionServer = std::move(baseUrl);
    m_versionTimeoutMs = timeoutMs;
}

void TFSoftOptions::Btn_OKClick() {
    SoftOptionsControls& c = controls();
    m_state.Language_Name = Language_In_Use;
    m_state.Enable_Internet = c.CB_En_Con->isChecked();
    m_state.Enable_Update = c.CB_Update->isChecked();
    m_calls.setUpdateTimerEnabled(m_state.Enable_Internet && m_state.Enable_Update);
    m_state.Enable_Jump_Field_Tables = c.CB_Soft_Set_Jump_Table->isChecked();
    m_state.Double_Click_Auto_Size = c.CB_DoubleClick_Auto_Size->isChecked();
    accept();
}
