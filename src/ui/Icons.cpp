/*
 * Draws the SVG icons from the Qt resources into pixmaps and keeps each result for the life of the
 * process. icon() wraps such a pixmap for use on buttons.
 */
#include "ui/Icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace ui {

QPixmap pixmap(const QString& name, int size) {
    static QHash<QString, QPixmap> cache;
    // The size is part of the key, so "ok@24" and "ok@16" are separate entries.
    const QString key = name + QLatin1Char('@') + QString::number(size);
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    // An unknown name leaves the pixmap transparent, and that blank is cached too. The inner block
    // ends the painter before the pixmap is copied.
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size, size));
    }
    cache.insert(key, pm);
    return pm;
}

QIcon icon(const QString& name, int size) {
    QIcon ic;
    const QPixmap pm = pixmap(name, size);
    ic.addPixmap(pm, QIcon::Normal);
    // Giving the same picture for Disabled keeps Qt from making a greyed one.
    ic.addPixmap(pm, QIcon::Disabled);
    return ic;
}

} // namespace ui
