// Keys drawn offscreen and checked pixel by pixel against how a key must look.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "ui/keyboard_view.h"
#include "ui_test_support.h"

namespace {

// Chooses what DrawsAsDescribed does to the view between its two renderings; Rest does nothing, so
// both show the same state.
enum class Look { Rest, Pressed, Focused, Disabled, Lit };

// Every column and row of a different colour, none of them magenta, so a key
// pixel shows exactly which picture pixel landed on it.
QImage Gradient(int width, int height) {
    // Red follows the column and green the row: a 47 by 10 picture has red 10 to 194 and green 40
    // to 175. qRgb keeps eight bits, so past 62 columns or 15 rows the values would wrap. Blue
    // stays at 90, which Bluish rejects, so a blue caption can be found on top of this picture.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(10 + 4 * x, 40 + 15 * y, 90));
    }
    return image;
}

// Left half transparent magenta, right half green.
QImage HalfMagenta() {
    // Columns 0 to 4 are magenta and 5 to 9 green. CheckMagentaShowsGround repeats this size and
    // split as literals, so change both together.
    QImage image(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, x < 5 ? qRgb(255, 0, 255) : qRgb(0, 200, 0));
    }
    return image;
}

// Caption colours that the tests below can tell from the key's greys and from the pictures used
// with them; Red pairs with Reddish, Blue with Bluish.
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
// A key has one ground in every state: the system button face.
const QColor& Ground = TestColours::Face;

// Loose bounds, because smoothed text has few pixels of the pure colour. Wide gradients can pass
// this test as well: column 40, row 0 is (170, 40, 90).
bool Reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }
bool Bluish(QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110; }
// The top left of a Gradient passes too, its first pixel being (10, 40, 90), so this test suits
// keys without a picture.
bool Dark(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }

// QRect's right and bottom are the last column and row inside it, hence the inclusive loops. The
// area must lie within the image, as pixel() needs valid coordinates.
int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// The box grows by one pixel rectangle at a time, starting from a null rectangle that adds nothing
// to the union. If no pixel matches it stays invalid, which callers assert on before using its
// edges.
QRect InkBox(const QImage& image, const std::function<bool(QRgb)>& test) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A margin of 2 on a 29 by 31 key gives columns 2 to 26 and rows 2 to 28, which drops the raised
// border.
QRect Inside(const QImage& image, int margin) {
    return QRect(0, 0, image.width(), image.height()).adjusted(margin, margin, -margin, -margin);
}

// What a check gets to work with. Rest and Now come from one view, before and after the state
// change, so they differ by that change alone. Picture is a null image for a case without one.
struct Rendered {
    QImage Rest;     // the same key at rest
    QImage Now;      // the key in the case's look
    QImage Picture;  // the picture it was given
};

// Picture pixel (px, py) must be at key pixel (px + dx, py + dy) wherever that
// lies on the key and within rows [first_row, last_row] of the key.
void ExpectPictureAt(const Rendered& r, int dx, int dy, int first_row = 0, int last_row = 1 << 20) {
    // Counts the pixels that really met, so an offset that puts the whole picture off the key
    // fails instead of passing with nothing compared. With dx -9 a 47 pixel wide picture on a 29
    // pixel wide key is compared in its columns 9 to 37.
    int compared = 0;
    for (int py = 0; py < r.Picture.height(); ++py) {
        for (int px = 0; px < r.Picture.width(); ++px) {
            const int x = px + dx;
            const int y = py + dy;
            if (x < 0 || y < first_row || x >= r.Now.width() || y >= r.Now.height() || y > last_row) continue;
            ASSERT_EQ(QColor(r.Now.pixel(x, y)), QColor(r.Picture.pixel(px, py))) << "key pixel " << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// One row of the table in LookCases: how to set up a key, which state to put it in and which check
// to run on the result. Name is also the test's name, so it must be unique and made of letters and
// digits.
struct LookCase {
    std::string Name;
    QString Caption;
    QSize Size;
    QImage Picture;
    Look State = Look::Rest;
    QColor TextColour;  // invalid keeps the system's
    std::function<void(const Rendered&)> Check;
};

void CheckPressedShift(const Rendered& r) {
    // Everything inside the border moves one pixel right and down.
    const QRect inner = Inside(r.Rest, 2).adjusted(0, 0, -1, -1);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            ASSERT_EQ(QColor(r.Now.pixel(x + 1, y + 1)), QColor(r.Rest.pixel(x, y))) << x << "," << y;
        }
    }
    ASSERT_NE(r.Now, r.Rest);
}

// Samples the raised border at the middle of its sides and at corners, then walks the whole
// pressed frame. The middles of a 29 by 31 key are column 14 and row 15.
void CheckPressedFrame(const Rendered& r) {
    const int w = r.Now.width();
    const int h = r.Now.height();
    const int mx = w / 2;
    const int my = h / 2;
    // At rest: the raised border, two pixels on each side.
    const struct {
        int X, Y;
        QColor Colour;
    } raised[] = {
        // clang-format off
        {0, my, TestColours::Highlight},      {mx, 0, TestColours::Highlight},   {0, 0, TestColours::Highlight},
        {1, my, TestColours::Light},          {mx, 1, TestColours::Light},       {1, 1, TestColours::Light},
        {w - 1, my, TestColours::DarkShadow}, {mx, h - 1, TestColours::DarkShadow},
        {w - 1, 0, TestColours::DarkShadow},  {0, h - 1, TestColours::DarkShadow},
        {w - 2, my, TestColours::Shadow},     {mx, h - 2, TestColours::Shadow},  {w - 2, 1, TestColours::Shadow},
        {1, h - 2, TestColours::Shadow},      {2, my, TestColours::Face},
        // clang-format on
    };
    // The corners settle which side is drawn over the other: the top right and bottom left ones
    // belong to the dark sides, in the outer ring as in the inner one.
    for (const auto& pixel : raised) {
        EXPECT_EQ(QColor(r.Rest.pixel(pixel.X, pixel.Y)), pixel.Colour) << "rest " << pixel.X << "," << pixel.Y;
    }
    // Pressed: a one-pixel shadow frame, then the pressed ground.
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(QColor(r.Now.pixel(x, 0)), TestColours::Shadow) << x;
        EXPECT_EQ(QColor(r.Now.pixel(x, h - 1)), TestColours::Shadow) << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(QColor(r.Now.pixel(0, y)), TestColours::Shadow) << y;
        EXPECT_EQ(QColor(r.Now.pixel(w - 1, y)), TestColours::Shadow) << y;
    }
    // The pressed frame is one pixel wide, so the second pixel from the edge is already ground,
    // where the raised border had its inner ring.
    for (QPoint inner : {QPoint(1, my), QPoint(mx, 1), QPoint(w - 2, my), QPoint(mx, h - 2), QPoint(1, 1)}) {
        EXPECT_EQ(QColor(r.Now.pixel(inner)), Ground) << inner.x() << "," << inner.y();
    }
}

// The set colour must hold in both states. The margin of 2 keeps the border's colours out of the
// counts, and the ban on dark pixels rules out a second caption drawn in a dark colour.
void CheckRedBothWays(const Rendered& r) {
    for (const QImage* image : {&r.Rest, &r.Now}) {
        const QRect inner = Inside(*image, 2);
        EXPECT_GE(Count(*image, inner, Reddish), 5);
        EXPECT_EQ(Count(*image, inner, Dark), 0);
    }
}

// Reads the focused key from the outside in: a black outline, the two-pixel raised border, one
// pixel of ground, the dotted rectangle, then ground again.
void CheckFocus(const Rendered& r) {
    const int w = r.Now.width();
    const int h = r.Now.height();
    const QColor black(0, 0, 0);
    for (int x = 0; x < w; ++x) {
        ASSERT_EQ(QColor(r.Now.pixel(x, 0)), black);
        ASSERT_EQ(QColor(r.Now.pixel(x, h - 1)), black);
    }
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(QColor(r.Now.pixel(0, y)), black);
        ASSERT_EQ(QColor(r.Now.pixel(w - 1, y)), black);
    }
    // The raised border moves one pixel in, the ground shows between it and the dots.
    EXPECT_EQ(QColor(r.Now.pixel(1, h / 2)), TestColours::Highlight);
    EXPECT_EQ(QColor(r.Now.pixel(2, h / 2)), TestColours::Light);
    EXPECT_EQ(QColor(r.Now.pixel(w - 2, h / 2)), TestColours::DarkShadow);
    EXPECT_EQ(QColor(r.Now.pixel(w - 3, h / 2)), TestColours::Shadow);
    EXPECT_EQ(QColor(r.Now.pixel(3, h / 2)), Ground);
    // The dotted rectangle, 4 pixels inside the outer edge, every other pixel.
    const QColor dot(255 - Ground.red(), 255 - Ground.green(), 255 - Ground.blue());
    // On a 29 by 31 key this covers columns 4 to 24 and rows 4 to 26, leaving four pixels outside
    // it on each side.
    const QRect dots(4, 4, w - 8, h - 8);
    int dotted = 0;
    // The dots fall where x + y is even, counted from the key's corner, which is also the view's
    // corner here. Pixels between the dots must be ground, so a solid line fails.
    const auto expect_dot = [&](int x, int y) {
        EXPECT_EQ(QColor(r.Now.pixel(x, y)), (x + y) % 2 == 0 ? dot : Ground) << x << "," << y;
        dotted += (x + y) % 2 == 0 ? 1 : 0;
    };
    for (int x = dots.left(); x <= dots.right(); ++x) {
        expect_dot(x, dots.top());
        expect_dot(x, dots.bottom());
    }
    for (int y = dots.top(); y <= dots.bottom(); ++y) {
        expect_dot(dots.left(), y);
        expect_dot(dots.right(), y);
    }
    // Guards against a key too small to hold a real rectangle. A 29 by 31 key gives 46: 11 on the
    // top and bottom rows, 12 on the side columns, with the corners counted twice.
    EXPECT_GT(dotted, 20);
    EXPECT_EQ(QColor(r.Now.pixel(5, h / 2)), Ground);
}

void CheckMagentaShowsGround(const Rendered& r) {
    // Where a 10 by 10 picture is centred: on a 29 by 31 key, integer division gives (9, 10).
    const QPoint at((r.Now.width() - 10) / 2, (r.Now.height() - 10) / 2);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QColor expected = x < 5 ? Ground : QColor(0, 200, 0);
            ASSERT_EQ(QColor(r.Now.pixel(at + QPoint(x, y))), expected) << x << "," << y;
        }
    }
}

// The caption has a strip of its own above the picture. Rows 3 to 19 have their middle at 11.5;
// the + 1 in the sums is there because bottom and right name the last pixel, not the edge after
// it.
void CheckCaptionOnStrip(const Rendered& r) {
    const QRect ink = InkBox(r.Now, Bluish);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.top(), 3);
    EXPECT_LE(ink.bottom(), 19);
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 11.5, 2.0);
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, r.Now.width() / 2.0, 2.0);
    // The picture starts 17 pixels down, centred across; rows under the caption compared.
    ExpectPictureAt(r, (r.Now.width() - r.Picture.width()) / 2, 17, ink.bottom() + 1);
}

void CheckTwoLinesOnStrip(const Rendered& r) {
    // The picture's blue of 90 is too low for Bluish, so the box holds the caption alone even
    // where it overlaps the picture.
    const QRect ink = InkBox(r.Now, Bluish);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GT(ink.height(), 17) << "the caption wraps onto two lines";
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 11.5, 2.5);
    EXPECT_GE(ink.bottom(), 17) << "the second line reaches into the picture";
}

// With no picture the whole key is the caption's space, so the middle is taken from the key's
// size: 26 by 15.5 for a 52 by 31 key. It serves one-line and two-line captions alike.
void CheckCaptionCentredInKey(const Rendered& r) {
    const QRect ink = InkBox(r.Now, Bluish);
    ASSERT_TRUE(ink.isValid());
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, r.Now.height() / 2.0, 2.5);
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, r.Now.width() / 2.0, 2.0);
}

// The case sets a red caption, so finding no reddish pixel shows that the disabled look ignores
// the caption's own colour.
void CheckDisabled(const Rendered& r) {
    const QRect inner = Inside(r.Now, 2);
    EXPECT_EQ(Count(r.Now, inner, Reddish), 0);
    // The light copy shows beside the shadow one, which lies over it.
    EXPECT_GE(Count(r.Now, inner, [](QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; }), 3);
    EXPECT_GE(Count(r.Now, inner, [](QRgb p) { return qRed(p) < 170; }), 3);
}

// A 16 by 10 picture on a 29 by 31 key is centred at (6, 10).
void CheckDisabledPicture(const Rendered& r) {
    const QPoint at((r.Now.width() - r.Picture.width()) / 2, (r.Now.height() - r.Picture.height()) / 2);
    const QRect place(at, r.Picture.size());
    int shadow = 0;
    int highlight = 0;
    // Both loops run one pixel past the picture, where the light copy, shifted right and down, can
    // show. The lookups are clamped to the picture's last column and row, so this extra edge is
    // compared with a pixel that exists.
    for (int y = place.top(); y <= place.bottom() + 1; ++y) {
        for (int x = place.left(); x <= place.right() + 1; ++x) {
            const QColor colour(r.Now.pixel(x, y));
            ASSERT_NE(colour, QColor(r.Picture.pixel(std::min(x - at.x(), r.Picture.width() - 1),
                                                     std::min(y - at.y(), r.Picture.height() - 1))));
            shadow += colour == TestColours::Shadow ? 1 : 0;
            highlight += colour == TestColours::Highlight ? 1 : 0;
        }
    }
    // Passing the loop only shows that the picture's colours are gone; these counts require both
    // embossed copies to be there.
    EXPECT_GT(shadow, 10);
    EXPECT_GT(highlight, 0);
}

// Lit: the key inverted, inside a dark border two pixels wide and a ring of
// the face colour, whatever colour the caption had; not a pixel of the look
// at rest's ground is left inside, so it shows without telling colours apart.
void CheckLit(const Rendered& r) {
    const QRect key(QPoint(0, 0), r.Now.size());
    // Lists the outermost pixels of a rectangle. Corners come twice, which does no harm as the
    // points are only compared.
    const auto ring = [](const QRect& rect) {
        std::vector<QPoint> points;
        for (int x = rect.left(); x <= rect.right(); ++x)
            points.insert(points.end(), {{x, rect.top()}, {x, rect.bottom()}});
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            points.insert(points.end(), {{rect.left(), y}, {rect.right(), y}});
        return points;
    };
    for (int inset : {0, 1}) {
        for (QPoint p : ring(key.adjusted(inset, inset, -inset, -inset)))
            ASSERT_EQ(QColor(r.Now.pixel(p)), TestColours::Text) << "border " << p.x() << "," << p.y();
    }
    for (QPoint p : ring(key.adjusted(2, 2, -2, -2)))
        ASSERT_EQ(QColor(r.Now.pixel(p)), Ground) << "ring " << p.x() << "," << p.y();
    // Inside: the caption's colour as the ground, the face colour as the ink.
    const QRect inner = key.adjusted(3, 3, -3, -3);
    const int dark = Count(r.Now, inner, [](QRgb p) { return QColor(p) == TestColours::Text; });
    // The caption is smoothed: its ink comes near the face colour.
    const int light = Count(r.Now, inner, [](QRgb p) { return qGray(p) > 150; });
    EXPECT_GT(dark, inner.width() * inner.height() / 2);
    EXPECT_GE(light, 5) << "no caption in the face colour";
    EXPECT_EQ(Count(r.Now, inner, Reddish), 0);
    // The same area at rest is mostly ground, so the two looks differ over a large part of the key
    // and not just along its border.
    EXPECT_GT(Count(r.Rest, inner, [](QRgb p) { return QColor(p) == Ground; }), inner.width() * inner.height() / 2);
}

// A lit picture: its dark parts in the face colour on the inverted ground,
// no pixel of its own colours.
void CheckLitPicture(const Rendered& r) {
    // A margin of 3 leaves out the border and the ring, which would otherwise supply face and text
    // pixels by themselves.
    const QRect inner = Inside(r.Now, 3);
    const int face = Count(r.Now, inner, [](QRgb p) { return QColor(p) == Ground; });
    const int other = Count(r.Now, inner, [](QRgb p) { return QColor(p) != Ground && QColor(p) != TestColours::Text; });
    EXPECT_GE(face, 10);
    // Just two exact colours may occur: the picture is reduced to ink and ground without blended
    // shades, unlike a smoothed caption.
    EXPECT_EQ(other, 0);
}

// Rows give name, caption, size, picture, state, text colour and check; empty braces mean no
// picture or the system's colour. Offsets are half the difference in size, rounded toward zero: 29
// - 47 gives -9, and 30 - 47 gives -8 where rounding down would give -9. A pressed key adds one to
// both, so (-9, 17) becomes (-8, 18).
std::vector<LookCase> LookCases() {
    return {
        {"PressedMovesCaptionAndPicture", "F1", {29, 31}, Gradient(16, 10), Look::Pressed, {}, CheckPressedShift},
        {"PressedMovesOverwidePicture", "5", {29, 31}, Gradient(47, 10), Look::Pressed, {}, CheckPressedShift},
        {"PressedTradesRaisedBorderForShadowFrame",
         "F1",
         {29, 31},
         Gradient(16, 10),
         Look::Pressed,
         {},
         CheckPressedFrame},
        {"RedCaptionStaysRedWhenPressed", "Ctrl", {52, 31}, {}, Look::Pressed, Red, CheckRedBothWays},
        {"FocusOutlineAndDottedRectangle", "F1", {29, 31}, {}, Look::Focused, {}, CheckFocus},
        {"FocusOnWideKey", "Space", {132, 31}, {}, Look::Focused, {}, CheckFocus},
        {"MagentaShowsTheGround", "", {29, 31}, HalfMagenta(), Look::Rest, {}, CheckMagentaShowsGround},
        // clang-format off
        {"OverwidePictureCentredAndClipped", "5", {29, 31}, Gradient(47, 10), Look::Rest, {},
         [](const Rendered& r) { ExpectPictureAt(r, -9, 17); }},
        {"OverwidePictureOddDifferenceRoundsTowardZero", "5", {30, 31}, Gradient(47, 10), Look::Rest, {},
         [](const Rendered& r) { ExpectPictureAt(r, -8, 17); }},
        {"PressedPictureUnderCaptionAt18", "5", {29, 31}, Gradient(47, 10), Look::Pressed, {},
         [](const Rendered& r) { ExpectPictureAt(r, -8, 18, 18, 29); }},
        {"CaptionOnStripPictureFrom17", "Esc", {40, 31}, Gradient(21, 10), Look::Rest, Blue, CheckCaptionOnStrip},
        {"TwoLineCaptionCentredOnStrip", "Right Shift", {29, 31}, Gradient(16, 10), Look::Rest, Blue,
         CheckTwoLinesOnStrip},
        {"NoCaptionPictureCentred", "", {29, 31}, Gradient(16, 10), Look::Rest, {},
         [](const Rendered& r) { ExpectPictureAt(r, 6, 10); }},
        {"NoCaptionPictureCentredEvenKey", "", {30, 32}, Gradient(15, 9), Look::Rest, {},
         [](const Rendered& r) { ExpectPictureAt(r, 7, 11); }},
        {"NoPictureCaptionCentredInKey", "Ctrl", {52, 31}, {}, Look::Rest, Blue, CheckCaptionCentredInKey},
        {"NoPictureTwoLineCaptionCentredInKey", "Right Shift", {29, 40}, {}, Look::Rest, Blue,
         // clang-format on
         CheckCaptionCentredInKey},
        {"DisabledCaptionEmbossed", "F1", {29, 31}, {}, Look::Disabled, Red, CheckDisabled},
        {"DisabledPictureEmbossed", "", {29, 31}, Gradient(16, 10), Look::Disabled, {}, CheckDisabledPicture},
        {"LitIsInvertedInsideAThickBorder", "Ctrl", {52, 31}, {}, Look::Lit, Red, CheckLit},
        {"LitSmallKey", "F1", {29, 31}, {}, Look::Lit, {}, CheckLit},
        {"LitPictureInTheFaceColour", "", {29, 31}, Gradient(16, 10), Look::Lit, {}, CheckLitPicture},
    };
}

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.Name; }

class KeyLookTest : public ::testing::TestWithParam<LookCase> {};

// Builds a one-key view filled exactly by its key, so key and view coordinates agree, then renders
// it before and after the state change and hands both images to the case's check.
TEST_P(KeyLookTest, DrawsAsDescribed) {
    const LookCase& c = GetParam();
    KeyboardView view(&TestHost());
    view.SetKeys({{QRect(QPoint(0, 0), c.Size), c.Caption}});
    view.resize(c.Size);
    if (!c.Picture.isNull()) {
        ASSERT_EQ(view.SetPicture(0, c.Picture), KeyboardView::PictureSet);
    }
    if (c.TextColour.isValid()) view.SetTextColour(0, c.TextColour);
    view.show();

    Rendered rendered;
    rendered.Picture = c.Picture.convertToFormat(QImage::Format_RGB32);
    // Must come after the picture and colour are set and before the switch, or the image at rest
    // would show a different key or the state under test.
    rendered.Rest = Render(view, 0);
    switch (c.State) {
    case Look::Rest: break;
    case Look::Pressed: view.SetHeldDown(0, true); break;
    case Look::Focused:
        // Done after show(), since a hidden widget cannot hold the focus; without the assertion a
        // focus refused by the platform would look like a drawing error.
        view.SetFocusKey(0);
        ASSERT_TRUE(view.hasFocus());
        break;
    case Look::Disabled: view.setEnabled(false); break;
    case Look::Lit:
        view.SetLit(0, true);
        ASSERT_TRUE(view.IsLit(0));
        break;
    }
    rendered.Now = Render(view, 0);
    // The checks take their coordinates from the rendered size, so a wrong size ends the test here
    // before pixels are read.
    ASSERT_EQ(rendered.Now.size(), c.Size);
    c.Check(rendered);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyLookTest, ::testing::ValuesIn(LookCases()),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.Name; });

}  // namespace
