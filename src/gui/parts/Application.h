#pragma once

namespace ui {

// What each of the programs does once its QApplication exists, before its first window: the
// built-in resources, and painting sized for small windows (see the source).
void setUpApplication();

} // namespace ui
