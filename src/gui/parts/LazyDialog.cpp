/*
 * Builds a dialog's controls once, on first showing or first request.
 */
#include "gui/parts/LazyDialog.h"

namespace ui {

void LazyDialog::createControlsOnce() {
    if (!m_controlsCreated) {
        // Set first, so that a nested call from within createControls() does not build twice.
        m_controlsCreated = true;
        createControls();
    }
}

void LazyDialog::ensureControls() {
    createControlsOnce();
    completeControls();
}

void LazyDialog::setVisible(bool visible) {
    if (visible) {
        createControlsOnce();
    }
    QDialog::setVisible(visible);
}

} // namespace ui
