/*
 * Turns dialog-unit coordinates into pixels with integer arithmetic only, and compares rectangles
 * by their edges.
 */
#include "layouts/dialog_units.h"

namespace {

// value * numerator / denominator, rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    // Integer division truncates toward zero, so half the denominator is added to the magnitude
    // and the sign put back last: 7 horizontal units give (42 + 2) / 4 = 11, and -7 gives -11.
    long long magnitude = (product < 0 ? -product : product) + half;
    long long result = magnitude / denominator;
    return static_cast<int>(product < 0 ? -result : result);
}

}  // namespace

int HorizontalUnitsToPixels(int units) { return ScaleRounded(units, DialogBaseUnitX, 4); }

int VerticalUnitsToPixels(int units) { return ScaleRounded(units, DialogBaseUnitY, 8); }

PixelRect ToPixels(const DialogRect& rect) {
    int left = HorizontalUnitsToPixels(rect.X);
    int top = VerticalUnitsToPixels(rect.Y);
    // X 7 with width 19 gives edges 11 and 39, so 28 pixels, although 19 converted alone is 29.
    int right = HorizontalUnitsToPixels(rect.Right());
    int bottom = VerticalUnitsToPixels(rect.Bottom());
    return {left, top, right - left, bottom - top};
}

bool Overlaps(const DialogRect& a, const DialogRect& b) {
    return a.X < b.Right() && b.X < a.Right() && a.Y < b.Bottom() && b.Y < a.Bottom();
}

bool Contains(const DialogRect& outer, const DialogRect& inner) {
    return inner.X >= outer.X && inner.Y >= outer.Y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}
