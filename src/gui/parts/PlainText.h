#pragma once

#include <QString>

class QWidget;

namespace ui {

// Texts from the string table come from language files made elsewhere: they are shown as they
// are written, never as markup. Labels and message boxes are set to plain text; a tooltip has
// no such setting (the toolkit renders one as rich text when it looks like markup), so a hint
// that looks like markup is escaped and wrapped so that it shows literally, on the same lines.

// The tooltip form of a plain text: the text itself unless it could be taken for markup.
QString plainToolTip(const QString& text);

// Sets a widget's hint (tooltip) from a plain text.
void setHint(QWidget* widget, const QString& text);

} // namespace ui
