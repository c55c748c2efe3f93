#pragma once

#include <QRect>
#include <QString>

#include <string_view>

#include "layouts/dialog_units.h"

// The program's own values as Qt takes them.

// The program keeps its texts as UTF-8 in std::string_view; Qt wants QString.
inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Template positions in dialog units, as Qt pixel rectangles.
inline QRect DialogUnitsToPixels(const DialogRect& rect) {
    const PixelRect px = ToPixels(rect);
    return QRect(px.X, px.Y, px.Width, px.Height);
}
