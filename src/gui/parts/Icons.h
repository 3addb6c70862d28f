#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// A picture of the program's icon set (resources/icons/<name>.svg) at `size` pixels, drawn at
// build time (see TESSARON_ICONS in CMakeLists.txt); a size not drawn there is scaled from the
// nearest one.
QPixmap pixmap(const QString& name, int size);
QIcon icon(const QString& name, int size);

// Whether the picture was drawn at exactly `size` at build time (else it is scaled).
bool predrawn(const QString& name, int size);

} // namespace ui
