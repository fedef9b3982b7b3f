/*
 * Returns the plain theme or fallback icon when no mark is asked for, and otherwise paints that
 * icon and the mark into a new, slightly larger pixmap.
 */
#include "viewer/ui/uSpeedIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon SpeedIcon(const QStyle* Style, const char* ThemeName, QStyle::StandardPixmap Fallback, TIconMark Mark)
{
    QIcon base = QIcon::fromTheme(QString::fromLatin1(ThemeName), Style->standardIcon(Fallback));
    if (Mark == imNone) return base;
    constexpr int w = 22, h = 22;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The 16 pixel icon at offset 3 leaves a 3 pixel border on each side of the 22 pixel square,
    // which the bar marks fill exactly.
    p.drawPixmap(3, 3, base.pixmap(16, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    switch (Mark) {
    case imBottom: p.drawRect(0, h - 3, w, 3); break;
    case imLeft: p.drawRect(0, 0, 3, h); break;
    case imRight: p.drawRect(w - 3, 0, 3, h); break;
    case imOne: p.drawEllipse(QPoint(w - 4, h - 4), 3, 3); break;
    case imTwo:
        p.drawEllipse(QPoint(w - 4, h - 4), 3, 3);
        p.drawEllipse(QPoint(w - 11, h - 4), 3, 3);
        break;
    default: break;
    }
    return QIcon(pm);
}
