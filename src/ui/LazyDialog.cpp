/*
 * Puts off building a dialog's controls until it is first made visible; later shows reuse them.
 */
#include "ui/LazyDialog.h"

namespace ui {

void LazyDialog::ensureControls() {
    if (!m_controlsCreated) {
        // Set before the call, so that a nested ensureControls during the building does not build
        // twice.
        m_controlsCreated = true;
        createControls();
    }
}

void LazyDialog::setVisible(bool visible) {
    if (visible) {
        // The controls must exist before QDialog sends the show and resize events.
        ensureControls();
    }
    QDialog::setVisible(visible);
}

} // namespace ui
