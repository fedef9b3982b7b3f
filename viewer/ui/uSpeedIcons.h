#pragma once
// Icons of the viewer's speed buttons: the desktop theme's icon of a name, else
// Qt's standard icon. Buttons that come in sets (grids and fixed axes per
// axis, the two cursors) carry a small mark of their axis or number, so the
// set can be told apart whatever icon the theme gives.
#include <QIcon>
#include <QStyle>

enum TIconMark { imNone, imBottom, imLeft, imRight, imOne, imTwo };

QIcon SpeedIcon(const QStyle* Style, const char* ThemeName, QStyle::StandardPixmap Fallback, TIconMark Mark = imNone);
