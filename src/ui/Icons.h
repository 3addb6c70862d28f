#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// A picture of the program's icon set (resources/icons/<name>.svg) drawn at `size` pixels.
QPixmap pixmap(const QString& name, int size);
QIcon icon(const QString& name, int size);

} // namespace ui
