#pragma once

#include <QByteArray>
#include <QRectF>

#include "cli/sheet_format.h"

class QPainter;
struct SheetContent;
struct SheetKey;

// Draws the picture of a map: the title line and both layers' keys, with
// text as text and the key pictures as filled pixel squares, so that vector
// formats keep both sharp at any scale.
class SheetRenderer {
public:
    explicit SheetRenderer(const SheetContent& content) : m_Content(content) {}

    // Draws the sheet at window-pixel scale from (0, 0); the painter's
    // transformation scales it.
    void Paint(QPainter& painter) const;
    // Draws the sheet as large as fits in area, centred, keeping its shape.
    void PaintFitted(QPainter& painter, const QRectF& area) const;
    // The bytes of a file: PNG at SheetPngScale, SVG at window pixels, PDF on
    // one landscape A4 page. Empty when drawing failed.
    QByteArray Render(SheetFormat format) const;

private:
    void PaintKey(QPainter& painter, const SheetKey& key, bool fn) const;

    const SheetContent& m_Content;
};
