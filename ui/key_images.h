#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include <optional>

#include "ui/key_face.h"

class QPainter;

// Keys drawn into pictures of their own and put on the screen from there.
// A keyboard view keeps each key's picture with the look it was drawn in and
// draws a key again only when its look changes. A key's picture holds
// exactly the pixels DrawKeyFace gives it on the view.

// Everything a key's pixels depend on.
struct KeyLook {
    QRect Place;  // on the view, at its zoom
    KeyFace Face;
    QFont Font;  // the captions' font, zoomed with the view
    KeyColours Colours;
    int Ratio = 1;  // device pixels on one pixel of the view
    int Dpi = 96;   // the view's logical dots per inch, which fonts are sized for

    friend bool operator==(const KeyLook&, const KeyLook&) = default;
};

// The whole number of device pixels a painter puts on one pixel, when it
// only moves by whole pixels: then a key's picture lands pixel for pixel.
// None at any other scale (a fractional screen scale, a zoom drawn through
// the painter), where keys are drawn straight onto the device.
std::optional<int> WholeRatio(const QPainter& painter);
// A device pixel ratio as a whole number, when it is one (to a rounding error).
std::optional<int> WholeRatio(qreal ratio);

// The key as it looks, on a clear ground; the picture's top left corner goes
// at look.Place's.
QImage DrawKeyImage(const KeyLook& look);
