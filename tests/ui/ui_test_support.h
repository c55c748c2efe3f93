#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

class KeyboardView;
class QWidget;

// The button colours every ui test runs with, set as the application palette
// before any key is made; distinct, so a pixel tells which edge drew it.
namespace TestColours {
inline const QColor Face(212, 208, 200);
inline const QColor Text(0, 0, 0);
inline const QColor Highlight(255, 255, 255);  // QPalette::Light
inline const QColor Light(227, 225, 220);      // QPalette::Midlight
inline const QColor DarkShadow(30, 30, 30);    // QPalette::Shadow
inline const QColor Shadow(128, 120, 110);     // QPalette::Dark
}  // namespace TestColours

QPalette TestPalette();

// A shown, active top-level window for keys to live in.
QWidget& TestHost();

// A key of the view as it is drawn now, one pixel per pixel.
QImage Render(KeyboardView& view, int index);
