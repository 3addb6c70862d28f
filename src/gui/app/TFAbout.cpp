/*
 * Shows a modal box of fixed size with the product's name, codes and version, and opens the home
 * page from the logo or the address. The constructor sets up only the window; the labels and the
 * button are left to createControls. That has to run before showEvent, which uses Image2 without
 * checking that it exists.
 */
#include "gui/app/TFAbout.h"

#include "app/VendorSite.h"
#include "gui/parts/Clickable.h"
#include "gui/parts/Dialog.h"
#include "gui/parts/Icons.h"
#include "gui/parts/Links.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"

#include <BuildSettings.h>
#include <QLabel>

// Qt::CustomizeWindowHint switches off the default title bar parts, so only those listed here
// appear: title, system menu and close button.
TFAbout::TFAbout(const app::AppState& state)
    : ui::LazyDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::MSWindowsFixedSizeDialogHint),
      m_state(state) {
    setObjectName(QStringLiteral("FAbout"));
    setModal(true);
    ui::applyWindowLook(this);
    setWindowTitle(ui::qs(state.SW_Code));
    // createControls places everything by fixed coordinates and repeats the width of 425 for the
    // address, so a new size has to be carried over there.
    setFixedSize(425, 148);
}

void TFAbout::createControls() {
    const app::AppState& state = m_state;

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(32, 24, 81, 81);
    Image2->setCursor(Qt::PointingHandCursor);
    ui::onClick(Image2, [this] { openHomePage(); });

    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), 128, 24, true, false, 10);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, QColor(51, 51, 51));
    Label1->setPalette(pal);
    ui::setAutoText(Label1, QStringLiteral("Software Tessaron "));

    auto text = [this](const char* name, int x, int y, const QString& t) {
        QLabel* l = ui::makeLabel(this, QString::fromLatin1(name), x, y);
        ui::setAutoText(l, t);
        return l;
    };
    // Captions start at x 128 and their values at x 240 on the same y, which leaves a caption 112
    // pixels before it runs into its value.
    Label2 = text("Label2", 128, 39, ui::qs(state.SW_Desc));
    Label6 = text("Label6", 128, 62, QStringLiteral("Software Code : "));
    Label9 = text("Label9", 240, 62, QString::fromLatin1(app::kSwCode));
    Label3 = text("Label3", 128, 77, QStringLiteral("Version :"));
    Label10 = text("Label10", 240, 77, QString::fromLatin1(app::kSwVersion));
    Label8 = text("Label8", 128, 93, QStringLiteral("Document Code :"));
    Label12 = text("Label12", 240, 93, QString::fromLatin1(app::kDocumentCode));

    Label4 = text("Label4", 316, 131, QString::fromLatin1(build_settings::kWebServer));
    QFont f = Label4->font();
    f.setUnderline(true);
    Label4->setFont(f);
    pal = Label4->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    Label4->setPalette(pal);
    // The label takes its size from the underlined font here, so that the width measured next is
    // the current one.
    Label4->adjustSize();
    // A longer address than the box was drawn for moves left instead of being cut off.
    if (Label4->x() + Label4->width() > 425 - 8) {
        // The right limit is 425 - 8 = 417, so from x 316 up to 101 pixels fit; an address 150
        // wide moves to x 267.
        Label4->move(425 - 8 - Label4->width(), Label4->y());
    }
    Label4->setCursor(Qt::PointingHandCursor);
    ui::onClick(Label4, [this] { openHomePage(); });

    LbButton1 = new ui::FlatButton(this, QStringLiteral("LbButton1"), QStringLiteral("ok"), 16);
    LbButton1->setGeometry(32, 115, 81, 22);
    LbButton1->setText(QStringLiteral("OK"));
    // Qt makes a push button in a dialog auto-default, which lets Enter press it; this turns that
    // off.
    LbButton1->setAutoDefault(false);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::openHomePage() {
    ui::openLink(QUrl(ui::qs(app::homePageUrl())));
}

void TFAbout::showEvent(QShowEvent* event) {
    if (Image2->pixmap().isNull()) { // the logo is drawn at the first showing
        Image2->setPixmap(ui::pixmap(QStringLiteral("logo"), 81));
    }
    // Done at each showing, so a box that was moved is centred again the next time.
    ui::centreOnScreen(this);
    ui::LazyDialog::showEvent(event);
}
