/*
 * Edits the general parameters in a dialog of three collapsible boxes, whose fields sit in one
 * table indexed by ParGenEntry. Each opening reads the document again, fills the controls and
 * clears Is_Change, which the controls' change signals then set. OK checks the values, then the
 * size of the resulting document, asks before replacing one that could not be read, takes the
 * folder's lock and only then writes. The layout follows from the boxes' expanded flags:
 * Move_GroupBoxs has to run after a flag or the free screen area changes.
 */
#include "gui/comm/TFParGen.h"

#include "comm/ParGenChecks.h"
#include "comm/ParGenTexts.h"
#include "gui/parts/ComboBox.h"
#include "gui/parts/ConfigurationLock.h"
#include "gui/parts/Messages.h"
#include "gui/parts/PlainText.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "platform/DocumentSet.h"
#include "util/Document.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <limits>
#include <type_traits>
#include <utility>

using comm::ParGenEntry;

namespace {

constexpr int kClientWidth = 312;
constexpr int kMsgExitUnsaved = 424; // "Do you want to exit without saving changes?"
constexpr int kBoxLeft = 8;
constexpr int kBoxWidth = 296;
constexpr int kFirstBoxTop = 70;
constexpr int kBoxGap = 6;
constexpr int kBoxPadding = 15;      // below a box's lowest control
constexpr int kCollapsedHeight = 26; // the title strip
constexpr int kButtonsGap = 13;      // from the last box to the buttons
constexpr int kBottomMargin = 54;    // from the last box to the client bottom
// The fields are 60 wide and start 66 apart, which leaves 6 pixels for a dot: the first ends at 16
// + 60 = 76, its dot stands at 77 and the next field starts at 82.
constexpr int kByteLefts[] = {16, 82, 148, 214};
constexpr int kDotLefts[] = {77, 143, 209};

// The first row below the widget, one more than QRect::bottom() gives, so heights and gaps can be
// added without a correction.
int bottomOf(const QWidget* w) {
    return w->y() + w->height();
}

} // namespace

// The height of 676 is that of the dialog with all boxes expanded: 158 + 192 + 190 for the boxes,
// two gaps of 6 between them, 70 above and 54 below.
TFParGen::TFParGen(app::AppState& state)
    : DialogWith(QStringLiteral("FParGen"), kClientWidth, 676, ui::qs(state.SW_Code),
                 state.String_Table, {400, 401, 402, 403, 425, 426}),
      m_state(state) {}

void TFParGen::buildControls() {
    // FormCreate
    buttonPanel()->hide(); // the buttons follow the boxes, placed by Move_GroupBoxs
    ParGenControls& c = controls();
    c.SB_Boxes = new QScrollArea(this);
    c.SB_Boxes->setObjectName(QStringLiteral("SB_Boxes"));
    c.SB_Boxes->setFrameShape(QFrame::NoFrame);
    c.SB_Boxes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.SB_Boxes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Move_GroupBoxs sizes P_Boxes itself. If the scroll area resized it to the viewport, there
    // would be nothing left to scroll.
    c.SB_Boxes->setWidgetResizable(false);
    c.P_Boxes = new QWidget;
    c.P_Boxes->setObjectName(QStringLiteral("P_Boxes"));
    ui::applyWindowLook(c.P_Boxes);
    c.SB_Boxes->setWidget(c.P_Boxes);
    c.SB_Boxes->viewport()->setAutoFillBackground(false);
    createModbusSlaveBox();
    createDaliBox();
    createEthernetBox();
    addCommandButtons(this, {71, 0, 112, 28}, {192, 0, 112, 28}, ui::HotTrack::Yellow);

    // The flags come first, because Move_GroupBoxs reads them to choose the heights. It also gives
    // the two buttons their vertical place, which was left at 0 above.
    Collapse_Expand_Creation();
    Move_GroupBoxs();
}

// Keeps the address of `box` in both click handlers and the pointer to the flag in `box` itself.
// Both must therefore live as long as the widgets: pass an element of the controls' boxes and a
// member of the dialog, not locals.
QGroupBox* TFParGen::makeBox(const char* name, bool* expanded, ParGenBox& box) {
    box.box = new QGroupBox(controls().P_Boxes);
    box.box->setObjectName(QLatin1String(name));
    // The caption sits on the frame's top line, so a collapsed box is one thin framed strip.
    box.box->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid #b8b8b0; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; top: 0px; "
                       "padding: 0px; background-color: %1; }")
            .arg(ui::kBackground.name()));
    box.expanded = expanded;
    // GB_DALI, for example, gives DALI and so the names Btn_DALI_Collapse and Btn_DALI_Expande.
    const QString base = QLatin1String(name).mid(3); // without "GB_"
    box.collapse = new ui::FlatButton(box.box, QStringLiteral("Btn_") + base + "_Collapse",
                                      QStringLiteral("collapse"), 9);
    box.expand = new ui::FlatButton(box.box, QStringLiteral("Btn_") + base + "_Expande",
                                    QStringLiteral("expand"), 7);
    for (ui::FlatButton* b : {box.collapse, box.expand}) {
        // A small tool button: no caption padding, not in the tab chain, never the default.
        b->setStyleSheet(b->styleSheet() +
                         QStringLiteral("QPushButton { padding: 0px; text-align: center; }"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // Both buttons share this spot; setExpanded shows one and hides the other.
        b->setGeometry(280, 10, 11, 11);
    }
    connect(box.collapse, &QPushButton::clicked, this,
            [this, &box] { Btn_GB_Collapse(box.collapse); });
    connect(box.expand, &QPushButton::clicked, this, [this, &box] { Btn_GB_Expande(box.expand); });
    return box.box;
}

QLineEdit* TFParGen::makeEdit(QWidget* parent, ParGenEntry entry, const char* name, int x, int y,
                              int w) {
    ParGenControls& c = controls();
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, 21);
    e->setMaxLength(std::numeric_limits<int>::max()); // a long text read is kept whole
    connect(e, &QLineEdit::textChanged, this, [this] { Is_Change = true; }); // On_Change
    c.entries[comm::index(entry)] = e;
    return e;
}

QCheckBox* TFParGen::makeCheck(QWidget* parent, ParGenEntry entry, const char* name, int x, int y,
                               int w) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, y, w, 17);
    connect(box, &QCheckBox::toggled, this, [this] { Is_Change = true; }); // On_Click
    controls().entries[comm::index(entry)] = box;
    return box;
}

QComboBox* TFParGen::makeList(QWidget* parent, ParGenEntry entry, const char* name, int x, int y,
                              std::span<const char* const> items) {
    ParGenControls& c = controls();
    auto* l = new ui::ComboBox(parent);
    l->setObjectName(QLatin1String(name));
    l->setEditable(false);
    l->setGeometry(x, y, 192, 22);
    // values() hands on the index of the chosen item, not its text, so the order of the items
    // carries the meaning of the value.
    for (const char* item : items) {
        l->addItem(QLatin1String(item));
    }
    // Connected after the items are in: the first item added to an empty list becomes the current
    // one and would already count as a change.
    connect(l, &QComboBox::currentIndexChanged, this, [this] { Is_Change = true; });
    c.entries[comm::index(entry)] = l;
    return l;
}

// Fills four entries by counting up from `first`, so the four bytes of an address must stay next
// to each other and in order in ParGenEntry. The prefix E_IP gives the fields E_IP1 to E_IP4 and
// the dots L_E_IPDot1 to L_E_IPDot3.
void TFParGen::makeByteRow(QWidget* parent, ParGenEntry first, const char* prefix, int y) {
    for (int i = 0; i < 4; ++i) {
        const auto entry = static_cast<ParGenEntry>(static_cast<int>(first) + i);
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
        QLineEdit* e = makeEdit(parent, entry, name.constData(), kByteLefts[i], y, 60);
        e->installEventFilter(this); // KeyPress
    }
    for (int i = 0; i < 3; ++i) {
        QLabel* dot =
            ui::makeLabel(parent, QStringLiteral("L_%1Dot%2").arg(QLatin1String(prefix)).arg(i + 1),
                          kDotLefts[i], y + 3);
        ui::setAutoText(dot, QStringLiteral("."));
    }
}

void TFParGen::createModbusSlaveBox() {
    ParGenControls& c = controls();
    QGroupBox* gb = makeBox("GB_Modbus_Slave", &GB_Modbus_Slave_Visible, c.boxes[0]);
    c.L_Modbus_Slave_Baud = ui::makeLabel(gb, QStringLiteral("L_Modbus_Slave_Baud"), 16, 24);
    QComboBox* baud = makeList(gb, ParGenEntry::MODBUS_SLAVE_BAUDRATE, "CB_Baud_Modbus_Slave", 82,
                               21, comm::kBaudRateItems);
    c.L_Modbus_Slave_Parity = ui::makeLabel(gb, QStringLiteral("L_Modbus_Slave_Parity"), 16, 58);
    makeList(gb, ParGenEntry::MODBUS_SLAVE_PARITY, "CB_Par_Modbus_Slave", 82, 55,
             comm::kParityItems);
    c.L_Modbus_Slave_ID_Dev = ui::makeLabel(gb, QStringLiteral("L_Modbus_Slave_ID_Dev"), 16, 92);
    makeEdit(gb, ParGenEntry::MODBUS_SLAVE_IDDEVICE, "E_ID_Modbus_Slave", 82, 89, 192);
    // `last` has to be the lowest control of the box, since the expanded height is measured from
    // its bottom edge. A control added below it would be cut off unless it becomes the new `last`.
    c.boxes[0].last =
        makeCheck(gb, ParGenEntry::MODBUS_SLAVE_DALI_MAP, "CB_Modbus_Slave_Map_DALI", 16, 126, 258);
    c.boxes[0].firstRow = {c.L_Modbus_Slave_Baud, baud};
}

void TFParGen::createDaliBox() {
    ParGenControls& c = controls();
    QGroupBox* gb = makeBox("GB_DALI", &GB_DALI_Visible, c.boxes[1]);
    c.L_DALI_Console_Port = ui::makeLabel(gb, QStringLiteral("L_DALI_Console_Port"), 16, 24);
    QLineEdit* port =
        makeEdit(gb, ParGenEntry::DALI_CONSOLE_PORT, "E_DALI_Console_Port", 148, 21, 126);
    makeCheck(gb, ParGenEntry::DALI_SWITCH_OFF, "CB_DALI_SwitchOff", 16, 58, 257);
    c.L_DALI_TimeOut = ui::makeLabel(gb, QStringLiteral("L_DALI_TimeOut"), 16, 92);
    makeEdit(gb, ParGenEntry::DALI_TIMEOUT, "E_DALI_TimeOut", 148, 89, 126);
    makeCheck(gb, ParGenEntry::DALI_DISABLE_SCAN, "CB_DALI_Disable_Scan", 16, 126, 257);
    c.boxes[1].last =
        makeCheck(gb, ParGenEntry::DALI_ENABLE_DALI_2, "CB_DALI_En_DALI2", 16, 160, 257);
    c.boxes[1].firstRow = {c.L_DALI_Console_Port, port};
}

void TFParGen::createEthernetBox() {
    ParGenControls& c = controls();
    QGroupBox* gb = makeBox("GB_Modbus_TCP_Slave", &GB_Modbus_TCP_Slave_Visible, c.boxes[2]);
    c.L_ModTCPs_IP = ui::makeLabel(gb, QStringLiteral("L_ModTCPs_IP"), 16, 24);
    makeByteRow(gb, ParGenEntry::MTCPs_IP1, "E_IP", 43);
    c.L_ModTCPs_SM = ui::makeLabel(gb, QStringLiteral("L_ModTCPs_SM"), 16, 79);
    makeByteRow(gb, ParGenEntry::MTCPs_SUB1, "E_SM", 98);
    makeCheck(gb, ParGenEntry::MTCPs_EN_GAT, "CB_ModTCPs_EN_GAT", 16, 134, 256);
    makeByteRow(gb, ParGenEntry::MTCPs_GAT1, "E_GAT", 154);
    c.boxes[2].last = c.entries[comm::index(ParGenEntry::MTCPs_GAT4)];
    // Only the label, at y 24, reaches into the 26-pixel strip of a collapsed box. The byte fields
    // start at 43 and are clipped by the box, so they need no hiding.
    c.boxes[2].firstRow = {c.L_ModTCPs_IP, nullptr};
}

void TFParGen::setControlTexts() {
    ParGenControls& c = controls();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        c.boxes[i].box->setTitle(text(comm::kBoxCaptions[i]));
        ui::setHint(c.boxes[i].collapse, text(comm::kCollapseHint));
        ui::setHint(c.boxes[i].expand, text(comm::kExpandHint));
    }
    ui::setAutoText(c.L_Modbus_Slave_Baud, text(comm::kLabelBaudRate));
    ui::setAutoText(c.L_Modbus_Slave_Parity, text(comm::kLabelParity));
    ui::setAutoText(c.L_Modbus_Slave_ID_Dev, text(comm::kLabelIdDevice));
    ui::setAutoText(c.L_DALI_Console_Port, text(comm::kLabelConsolePort));
    ui::setAutoText(c.L_DALI_TimeOut, text(comm::kLabelTimeout));
    ui::setAutoText(c.L_ModTCPs_IP, text(comm::kLabelIpAddress));
    ui::setAutoText(c.L_ModTCPs_SM, text(comm::kLabelSubnetMask));
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const comm::ParGenControlTexts& texts = comm::kControlTexts[i];
        // A caption index other than 0 is taken to mean a check box, and the cast does not verify
        // it. The rows of kControlTexts must stay in the order of ParGenEntry, with 0 for line
        // edits and lists.
        if (texts.text != 0) {
            static_cast<QCheckBox*>(c.entries[i])->setText(text(texts.text));
        }
        ui::setHint(c.entries[i], text(texts.hint));
    }
}

void TFParGen::Collapse_Expand_Creation() {
    ParGenControls& c = controls();
    for (ParGenBox& b : c.boxes) {
        *b.expanded = true;
        b.collapse->setGeometry(280, 10, 11, 11);
        b.collapse->show();
        b.expand->setGeometry(280, 10, 11, 11);
        b.expand->hide();
    }
}

// Stacks the boxes from the top, fits the scroll area to them or to the screen, then hangs the
// buttons and the dialog's height below. It starts from the flags and the current heights each
// time, so it can be repeated whenever something changes.
void TFParGen::Move_GroupBoxs() {
    ParGenControls& c = controls();
    int top = 0; // in P_Boxes, whose top is kFirstBoxTop in the dialog
    for (ParGenBox& b : c.boxes) {
        b.box->setVisible(true);
        // An expanded box is measured from its lowest control: in the Modbus slave box that one
        // ends at 126 + 17 = 143, which gives 158 with the padding. A collapsed box keeps the
        // height it has, so it must have been shrunk before this runs.
        const int height = *b.expanded ? bottomOf(b.last) + kBoxPadding : b.box->height();
        b.box->setGeometry(kBoxLeft, top, kBoxWidth, height);
        top = bottomOf(b.box) + kBoxGap;
    }
    const int boxes = bottomOf(c.boxes.back().box);
    c.P_Boxes->resize(kClientWidth, boxes);
    // Taller than the screen's free area: the boxes scroll between the title and the buttons,
    // which stay in sight.
    const int room = ui::availableClientArea(this).height();
    // With no positive height reported for the free area, the boxes are shown in full without
    // scrolling.
    const bool scroll = room > 0 && kFirstBoxTop + boxes + kBottomMargin > room;
    // Boxes 552 high need 70 + 552 + 54 = 676. In a room of 600 they get 600 - 70 - 54 = 476, and
    // the dialog is exactly 600 high. In a very low room one title strip still remains.
    const int shown =
        scroll ? std::max(room - kFirstBoxTop - kBottomMargin, kCollapsedHeight) : boxes;
    // The dialog grows by the width of the bar, so the bar stands beside the boxes instead of
    // covering their right edge.
    const int bar = scroll ? c.SB_Boxes->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    c.SB_Boxes->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    c.SB_Boxes->setGeometry(0, kFirstBoxTop, kClientWidth + bar, shown);
    const int last = kFirstBoxTop + shown;
    okButton()->move(okButton()->x(), last + kButtonsGap);
    cancelButton()->move(cancelButton()->x(), last + kButtonsGap);
    setFixedSize(kClientWidth + bar, last + kBottomMargin);
}

ParGenBox* TFParGen::boxOf(QAbstractButton* button) {
    ParGenControls& c = controls();
    for (ParGenBox& b : c.boxes) {
        if (button == b.collapse || button == b.expand) {
            return &b;
        }
    }
    return nullptr;
}

void TFParGen::Btn_GB_Collapse(QAbstractButton* sender) {
    if (ParGenBox* b = boxOf(sender)) {
        // Shrunk before setExpanded, whose layout pass takes over the current height of a
        // collapsed box. In the opposite order the boxes below would be placed under the old, full
        // height.
        b->box->resize(b->box->width(), kCollapsedHeight);
        setExpanded(*b, false);
    }
}

void TFParGen::Btn_GB_Expande(QAbstractButton* sender) {
    if (ParGenBox* b = boxOf(sender)) {
        setExpanded(*b, true); // the layout gives the box its full height again
    }
}

void TFParGen::setExpanded(ParGenBox& b, bool expanded) {
    // The first row would show inside the title strip of a collapsed box.
    for (QWidget* w : b.firstRow) {
        if (w != nullptr) {
            w->setVisible(expanded);
        }
    }
    b.collapse->setVisible(expanded);
    b.expand->setVisible(!expanded);
    *b.expanded = expanded;
    // Comes last, because the layout reads the flag set just above.
    Move_GroupBoxs();
}

comm::ParGenValues TFParGen::values() {
    ParGenControls& c = controls();
    comm::ParGenValues v;
    // The type of the member decides the cast: a string is read from a line edit, an int from a
    // list, the rest from a check box. Nothing verifies this at run time, so the control made for
    // an entry must match its member here and in setValues.
    comm::forEachEntry(v, [&c](ParGenEntry e, auto& member) {
        QWidget* w = c.entries[comm::index(e)];
        using T = std::remove_reference_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            member = ui::ss(static_cast<QLineEdit*>(w)->text());
        } else if constexpr (std::is_same_v<T, int>) {
            member = static_cast<QComboBox*>(w)->currentIndex();
        } else {
            member = static_cast<QCheckBox*>(w)->isChecked();
        }
    });
    return v;
}

void TFParGen::setValues(const comm::ParGenValues& values) {
    ParGenControls& c = controls();
    comm::forEachEntry(values, [&c](ParGenEntry e, const auto& member) {
        QWidget* w = c.entries[comm::index(e)];
        using T = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            static_cast<QLineEdit*>(w)->setText(ui::qs(member));
        } else if constexpr (std::is_same_v<T, int>) {
            auto* list = static_cast<QComboBox*>(w);
            // An index outside the list shows no selection (and is written back as -1).
            list->setCurrentIndex(member >= 0 && member < list->count() ? member : -1);
        } else {
            static_cast<QCheckBox*>(w)->setChecked(member);
        }
    });
}

void TFParGen::FormShow() {
    platform::settleLeftoverWhenFree(m_state.Project_Dir); // a save stopped half way: its set first
    // The document is read once, as bytes: what the controls show and what OK compares the file
    // with are the same bytes.
    util::HeldDocuments held;
    held.hold(m_state.File_ParGen);
    const comm::ParGenEntries entries = [&] {
        const util::HeldDocumentsScope scope(held);
        return comm::readParGenEntries(m_state.File_ParGen);
    }();
    // Kept for OK, where lockForSaving gets these bytes to notice that another program has saved
    // the document in the meantime.
    m_asRead.remember(std::move(held));
    setValues(comm::dialogValues(entries));
    // Cleared only after setValues, whose calls fire the same change signals as the user's typing.
    // Cleared earlier, an untouched dialog would ask about unsaved changes on Cancel.
    Is_Change = false;
    Move_GroupBoxs();
    // The dialog object is used for many openings, so what the last one left is dropped. An old
    // m_unreadable would make OK ask about a document that has since been read.
    m_loadError.clear();
    m_unreadable.reset();
    // The entries hold values to show even when the read failed. The path is kept for the question
    // OK asks, the text for the message that showEvent brings up.
    if (entries.error) {
        m_unreadable = entries.error->path;
        m_loadError = ui::qs(lang::fileErrorText(m_state.String_Table, *entries.error) +
                             m_state.str(lang::added::kParGenDefaultsShown));
    }
}

void TFParGen::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Reading the document again then would throw away what the user has typed.
    if (!event->spontaneous()) {
        FormShow();
    }
    ui::Dialog::showEvent(event);
    if (!m_loadError.isEmpty()) {
        // Once the dialog is on the screen, so the user sees the defaults the message speaks of.
        QTimer::singleShot(0, this, [this] {
            // Taken and cleared in one step, so the message appears at most once. If the dialog
            // was closed before the timer fired, the text is dropped, and the next opening makes
            // its own.
            const QString text = std::exchange(m_loadError, QString());
            if (isVisible()) {
                ui::Messages::error(this, text);
            }
        });
    }
}

// Runs at every activation, not just the first, so the layout also follows a screen area that
// changed while another window was in front.
void TFParGen::FormActivate() {
    if (y() < 0) {
        move(x(), 0);
    }
    // Framed by now: the boxes are fitted again to the room the frame leaves.
    Move_GroupBoxs();
}

bool TFParGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return ui::Dialog::event(event);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    // The byte fields take no ".": the dot between the bytes is never typed into a field.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        // Returning true ends the event before the field sees it. This concerns typing only:
        // pasted text does not arrive as a key press with this text.
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape acts as the Cancel button, so a change is never dropped without the question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    ui::Dialog::keyPressEvent(event);
}

// Judges what the controls hold now. The check hands back at most one failure, so the user is told
// of wrong fields one at a time.
bool TFParGen::Controllo_Dati() {
    if (const auto failed = comm::Controllo_Dati(values())) {
        ui::Messages::error(this, ui::qs(lang::messageText(m_state.String_Table, *failed)));
        return false;
    }
    return true;
}

bool TFParGen::fitsItsReader() {
    const comm::ParGenValues v = values();
    // Composes the whole document just to measure it; nothing is written yet. A document of
    // exactly kMaxFileSize still passes.
    if (comm::parGenDocument(v).size() <= util::kMaxFileSize) {
        return true;
    }
    // Escaping has grown a field past what the reader takes: the longest one is named.
    std::size_t longest = 0;
    std::size_t at = 0;
    comm::forEachEntry(v, [&](ParGenEntry e, const auto& member) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>) {
            // Compares the lengths before escaping, and strictly, so of several equally long
            // fields the first is named. Only strings are looked at, as the other members cannot
            // grow.
            if (member.size() > longest) {
                longest = member.size();
                at = comm::index(e);
            }
        }
    });
    ParGenControls& c = controls();
    c.entries[at]->setFocus();
    ui::Messages::error(this, text(lang::added::kParGenDocumentTooLarge) +
                                  text(comm::kControlTexts[at].hint));
    return false;
}

void TFParGen::Btn_OKClick() {
    // Each early return on the way down leaves the dialog open with the user's input as it was.
    // The checks that need no lock come first, so the folder is not held while the user reads
    // their messages.
    if (!Controllo_Dati()) {
        return;
    }
    if (!fitsItsReader()) {
        return;
    }
    // The document that could not be read is replaced only when the user says so.
    if (m_unreadable &&
        !ui::Messages::confirm(this, text(lang::added::kParGenReplaceUnreadable) +
                                         ui::qpath(*m_unreadable) + QLatin1Char('\n') +
                                         text(lang::added::kParGenReplaceQuestion))) {
        return;
    }
    // No other program reads or writes the folder's documents while this one is replaced, and
    // what another program saved since this window read it is not replaced unasked.
    const auto lock = ui::lockForSaving(this, m_state.String_Table, m_state.Project_Dir, m_asRead);
    // The lock lasts until the function returns and so covers the write below. Without it nothing
    // is written.
    if (!lock) {
        return;
    }
    if (const auto error = comm::writeParGen(m_state.File_ParGen, values())) {
        ui::Messages::error(this, ui::qs(comm::saveErrorText(m_state.String_Table, *error)));
        return;
    }
    accept(); // the next opening reads the document again
}

void TFParGen::Btn_CancelClick() {
    // Is_Change records that something was touched, not that it differs from the document: a
    // character typed and deleted again still brings up the question.
    if (Is_Change && !ui::Messages::confirm(this, text(kMsgExitUnsaved))) {
        return;
    }
    reject();
}
