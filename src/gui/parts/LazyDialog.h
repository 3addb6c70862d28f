#pragma once

#include <QDialog>

namespace ui {

// A dialog that builds its controls when it is first needed (shown, or reached by a caller).
// Every window is created at start; building their controls then would make the program start
// far slower than a plain window.
class LazyDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Builds the controls unless they are built, each of them, also those the first showing
    // leaves for after its first frame.
    void ensureControls();
    bool controlsCreated() const { return m_controlsCreated; }

    // Showing builds the controls first, so that they are shown with the dialog.
    void setVisible(bool visible) override;

protected:
    // The controls of the dialog, built once; ends with the dialog's texts applied.
    virtual void createControls() {}
    // Builds what createControls left for later (controls of pages not shown at first), unless
    // that is built already.
    virtual void completeControls() {}
    // Builds the controls unless they are built, leaving for later what the dialog leaves.
    void createControlsOnce();

private:
    bool m_controlsCreated = false;
};

} // namespace ui
