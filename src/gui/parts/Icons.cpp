/*
 * Turns a name and a pixel size into a picture from the table of drawn entries. pixmap() finds an
 * entry through bestEntry(), scales it where the sizes differ and caches the result under name and
 * size; icon() wraps that pixmap, and predrawn() uses the same search to see whether the size is
 * exact. A name without an entry gives a transparent picture, not a null one.
 */
#include "gui/parts/Icons.h"

#include "gui/parts/IconData.h"

#include <QHash>
#include <QImage>

namespace ui {

namespace {

// The picture drawn at `size`, else the nearest larger one, else the largest; null when the
// icon set has no such name.
const icon_data::Entry* bestEntry(const QString& name, int size) {
    const icon_data::Entry* larger = nullptr;
    const icon_data::Entry* largest = nullptr;
    for (int i = 0; i < icon_data::kEntryCount; ++i) {
        const icon_data::Entry& e = icon_data::kEntries[i];
        if (name != QLatin1String(e.name)) {
            continue;
        }
        if (e.size == size) {
            return &e;
        }
        if (e.size > size && (!larger || e.size < larger->size)) {
            larger = &e;
        }
        if (!largest || e.size > largest->size) {
            largest = &e;
        }
    }
    // With 16, 24 and 48 drawn, a request for 20 takes 24, and one for 64 falls back to 48.
    return larger ? larger : largest;
}

} // namespace

QPixmap pixmap(const QString& name, int size) {
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('@') + QString::number(size);
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    QPixmap pm;
    if (const icon_data::Entry* e = size > 0 ? bestEntry(name, size) : nullptr) {
        // The image borrows the table's pixels without copying them, so they must outlive it.
        const QImage drawn(reinterpret_cast<const uchar*>(e->pixels), e->size, e->size,
                           QImage::Format_ARGB32_Premultiplied);
        pm = QPixmap::fromImage(e->size == size ? drawn
                                                : drawn.scaled(size, size, Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
    } else {
        // A size of 0 or less still gives one pixel, because a pixmap without width is null.
        pm = QPixmap(std::max(size, 1), std::max(size, 1));
        pm.fill(Qt::transparent);
    }
    cache.insert(key, pm);
    return pm;
}

bool predrawn(const QString& name, int size) {
    const icon_data::Entry* e = bestEntry(name, size);
    return e && e->size == size;
}

QIcon icon(const QString& name, int size) {
    QIcon ic;
    const QPixmap pm = pixmap(name, size);
    ic.addPixmap(pm, QIcon::Normal);
    // The same picture for Disabled keeps Qt from generating a greyed one; FlatButton::paintEvent
    // dims it itself.
    ic.addPixmap(pm, QIcon::Disabled);
    return ic;
}

} // namespace ui
