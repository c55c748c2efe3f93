#pragma once

// Every position of a page or of the main window is written in dialog units of
// the 8-point dialog font. On this platform that font has fixed base units of
// 6 x 13 pixels at 96 dpi: one horizontal unit is 6/4 = 1.5 px, one vertical
// unit 13/8 = 1.625 px. Qt's device-pixel-ratio scaling comes on top.

inline constexpr int DialogBaseUnitX = 6;   // pixels per four horizontal units
inline constexpr int DialogBaseUnitY = 13;  // pixels per eight vertical units

// A rectangle in dialog units: left, top, width, height.
struct DialogRect {
    int X;
    int Y;
    int Width;
    int Height;

    constexpr int Right() const { return X + Width; }
    constexpr int Bottom() const { return Y + Height; }
    friend constexpr bool operator==(const DialogRect&, const DialogRect&) = default;
};

// A rectangle in device-independent pixels, free of any toolkit type.
struct PixelRect {
    int X;
    int Y;
    int Width;
    int Height;

    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// One coordinate, rounded half away from zero as the platform's dialog-unit
// mapping does (it scales with a rounding multiply-divide).
int HorizontalUnitsToPixels(int units);
int VerticalUnitsToPixels(int units);

// The four edges are converted separately, so that two rectangles that touch
// in dialog units still touch in pixels: width = px(x + w) - px(x).
PixelRect ToPixels(const DialogRect& rect);

// Interiors intersect; rectangles that only share an edge do not overlap.
bool Overlaps(const DialogRect& a, const DialogRect& b);

// Inner lies within outer, edges included.
bool Contains(const DialogRect& outer, const DialogRect& inner);
