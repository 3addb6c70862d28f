#pragma once

#include "gui/parts/LazyDialog.h"
#include "gui/parts/Style.h"
#include "gui/parts/Translatable.h"
#include "lang/StringTable.h"

#include <QRect>

class QLabel;
class QWidget;

namespace ui {

// Moves a window to the middle of the primary screen's free area.
void centreOnScreen(QWidget* window);

// The part of the window's screen its client area may take: the screen's free area less the
// window manager's frame around the window.
QRect availableClientArea(const QWidget* window);

// Moves a window the least that puts its frame inside its screen's free area: up before it
// goes off the bottom, down before its title bar goes off the top.
void keepOnScreen(QWidget* window);

// The frame's texts: string-table entries, kNoText where the dialog has none.
inline constexpr int kNoText = -1;
struct FrameTexts {
    int caption;
    int description; // the title panel's L_SW_Desc
    int ok;
    int cancel;
    int okHint = kNoText;
    int cancelHint = kNoText;
};

// The common frame of the program's dialogs: fixed single border with only the system menu,
// the window colour and font, the title panel (69 px) and the button panel (40 px), the OK and
// Cancel buttons, and the controls built when first needed.
//
// The caption is set at creation; everything else is built at the first showing (or when a
// caller first reaches the controls), then takes its texts. Set_Lang applies the texts again.
class Dialog : public LazyDialog, public Translatable {
    Q_OBJECT
public:
    Dialog(const QString& objectName, int clientWidth, int clientHeight, const QString& swCode,
           const lang::StringTable& table, const FrameTexts& texts, bool resizable = false);

    // The caption now; the other texts when the controls exist (else when they are built).
    void Set_Lang() final;

    // What OK and Cancel do: accept and reject unless the dialog checks or asks first.
    virtual void Btn_OKClick();
    virtual void Btn_CancelClick();

    QLabel* titleCode() const { return m_code; }
    QLabel* titleDesc() const { return m_desc; }
    QWidget* titlePanel() const { return m_title; }
    QWidget* buttonPanel() const { return m_buttons; }

    // Centred on the screen, as every dialog opens.
    void centreOnScreen();

    // A dialog whose middle scrolls by itself (tables) opens no larger than its screen's free
    // area: it takes its own size where that fits, and the free area's where it does not.
    void setFitsSmallScreens(bool fits) { m_fitsSmallScreens = fits; }

protected:
    // The dialog's own controls, built once; the frame then applies every text.
    virtual void buildControls() = 0;
    // Copies the texts of the dialog's own controls from the string table.
    virtual void setControlTexts() = 0;
    // Places the controls that follow the window's size; called once they exist.
    virtual void layOutControls() {}

    // Btn_OK and Btn_Cancel on `parent` (the button panel unless the dialog places them
    // itself), created where the dialog's build calls this so they keep their place in the
    // tab order.
    void addCommandButtons(QWidget* parent, const QRect& ok, const QRect& cancel,
                           HotTrack hot = HotTrack::SkyBlue);
    FlatButton* okButton() const { return m_ok; }
    FlatButton* cancelButton() const { return m_cancel; }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls() final;
    void setFrameTexts();

    FrameTexts m_texts;
    QWidget* m_title = nullptr;
    QWidget* m_buttons = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_desc = nullptr;
    FlatButton* m_ok = nullptr;
    FlatButton* m_cancel = nullptr;
    QSize m_designSize;
    bool m_fitsSmallScreens = false;
};

// A dialog whose controls are the plain struct `Controls` (pointers to widgets). Every use goes
// through controls(), which builds them on first need: no handler has to ask whether its
// controls exist, whether it runs from a shown dialog, a language change or a test.
template <class Controls> class DialogWith : public Dialog {
public:
    using Dialog::Dialog;

protected:
    Controls& controls() {
        createControlsOnce();
        return m_controls;
    }

private:
    Controls m_controls{};
};

} // namespace ui
