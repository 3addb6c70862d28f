#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs `action` when the left mouse button is released over `widget` after being pressed on
// it, as a click on a picture or a label does.
void onClick(QWidget* widget, std::function<void()> action);

} // namespace ui
