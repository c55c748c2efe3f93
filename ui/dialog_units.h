#pragma once

#include <QRect>

#include "layouts/dialog_units.h"

// Template positions in dialog units, as Qt pixel rectangles.
inline QRect DialogUnitsToPixels(const DialogRect& rect) {
    const PixelRect px = ToPixels(rect);
    return QRect(px.X, px.Y, px.Width, px.Height);
}
