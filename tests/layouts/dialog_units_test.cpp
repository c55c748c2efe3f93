#include <gtest/gtest.h>

#include "layouts/dialog_units.h"

namespace {

struct UnitCase {
    int Units;
    int Pixels;
};

// 1.5 px per horizontal unit, halves rounded away from zero.
constexpr UnitCase HorizontalCases[] = {
    {0, 0}, {1, 2}, {2, 3}, {3, 5}, {19, 29}, {62, 93}, {665, 998}, {731, 1097}, {-1, -2}, {-3, -5}, {-2, -3},
};

// 1.625 px per vertical unit, halves rounded away from zero.
constexpr UnitCase VerticalCases[] = {
    {0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 7}, {8, 13}, {19, 31}, {152, 247}, {418, 679}, {-4, -7}, {-1, -2},
};

TEST(DialogUnits, HorizontalUnitsRoundHalfAwayFromZero) {
    for (const UnitCase& c : HorizontalCases) {
        EXPECT_EQ(HorizontalUnitsToPixels(c.Units), c.Pixels) << c.Units << " units";
    }
}

TEST(DialogUnits, VerticalUnitsRoundHalfAwayFromZero) {
    for (const UnitCase& c : VerticalCases) {
        EXPECT_EQ(VerticalUnitsToPixels(c.Units), c.Pixels) << c.Units << " units";
    }
}

TEST(DialogUnits, EdgesAreConvertedSeparately) {
    // "Esc": x 19 to 46 is 28.5 -> 29 to 69 px; y 21 to 40 is 34.125 -> 34 to 65 px.
    EXPECT_EQ(ToPixels({19, 21, 27, 19}), (PixelRect{29, 34, 40, 31}));
    // The same 19 x 19 key gets 28 or 29 px depending on where it starts.
    EXPECT_EQ(ToPixels({20, 42, 19, 19}).Width, 29);  // 30 to 58.5 -> 59
    EXPECT_EQ(ToPixels({19, 42, 19, 19}).Width, 28);  // 28.5 -> 29 to 57
    // Two keys that touch in units touch in pixels.
    PixelRect left = ToPixels({19, 42, 19, 19});
    PixelRect right = ToPixels({38, 42, 19, 19});
    EXPECT_EQ(left.X + left.Width, right.X);
}

TEST(DialogUnits, OverlapNeedsIntersectingInteriors) {
    const DialogRect key{100, 100, 19, 19};
    struct Case {
        DialogRect Other;
        bool Overlap;
    };
    const Case cases[] = {
        {{119, 100, 19, 19}, false},  // touches the right edge
        {{100, 119, 19, 19}, false},  // touches the bottom edge
        {{81, 81, 19, 19}, false},    // touches a corner
        {{118, 100, 19, 19}, true},   // one unit inside
        {{105, 105, 5, 5}, true},     // inside
        {{90, 90, 40, 40}, true},     // around it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(key, c.Other), c.Overlap) << c.Other.X << "," << c.Other.Y;
        EXPECT_EQ(Overlaps(c.Other, key), c.Overlap) << c.Other.X << "," << c.Other.Y;
    }
}

TEST(DialogUnits, ContainsIncludesTheEdges) {
    const DialogRect box{7, 6, 594, 152};
    EXPECT_TRUE(Contains(box, {7, 6, 594, 152}));
    EXPECT_TRUE(Contains(box, {582, 139, 19, 19}));
    EXPECT_FALSE(Contains(box, {583, 139, 19, 19}));
    EXPECT_FALSE(Contains(box, {6, 6, 19, 19}));
    EXPECT_FALSE(Contains(box, {7, 140, 19, 19}));
}

}  // namespace
