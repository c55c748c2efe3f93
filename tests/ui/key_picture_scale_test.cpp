// Legend pictures on screens and views that put more than one device pixel on
// a pixel of the key: the drawing picked for the ratio, drawn at the key's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <limits>

#include "ui/key_face.h"
#include "ui/keyboard_view.h"
#include "ui/picture_registry.h"
#include "ui_test_support.h"

namespace {

// The less-than sign: its slopes make each drawing differ from the others
// however it is scaled.
constexpr int LessThan = 179;

TEST(KeyPictureScale, NearestDrawingAtOrAboveTheRatio) {
    const KeyLegend& legend = KeyLegendOfResource(LessThan);
    ASSERT_FALSE(legend.IsNull());
    const struct {
        qreal Ratio;
        int Scale;
    } cases[] = {
        {0.5, 1},
        {1, 1},
        {1.0004, 1},
        {1.25, 2},
        {1.5, 2},
        {1.6, 2},
        {1.75, 2},
        {2, 2},
        {2.0004, 2},
        {2.25, 3},
        {3, 3},
        {4, 3},
        {std::numeric_limits<qreal>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(legend.ScaleFor(c.Ratio), c.Scale) << c.Ratio;
        const QPixmap& drawing = legend.PixmapFor(c.Ratio);
        EXPECT_EQ(drawing.size(), legend.Size() * c.Scale) << c.Ratio;
        EXPECT_EQ(drawing.deviceIndependentSize(), QSizeF(legend.Size())) << c.Ratio;
        EXPECT_EQ(legend.SilhouetteFor(c.Ratio).deviceIndependentSize(), QSizeF(legend.Size())) << c.Ratio;
    }
    // A picture set from an image has that drawing only.
    const KeyLegend own(LoadPictureResource(LessThan));
    EXPECT_EQ(own.ScaleFor(2), 1);
    EXPECT_EQ(own.PixmapFor(2).size(), own.Size());
}

struct DrawCase {
    qreal DeviceRatio;  // the screen's
    qreal Zoom;         // the painter's scale, as a zoomed view draws
    int Scale;          // the drawing that must be used
};

// A pictured key with no caption, drawn on a device of that ratio through a
// painter scaled by zoom; with picture, the resource's legend, or else the
// drawing of that scale drawn over the key as the key must draw it.
QImage DrawKey(const DrawCase& c, const KeyLegend* picture, int scale = 0) {
    const QRect key(0, 0, 29, 31);
    const qreal ratio = c.DeviceRatio * c.Zoom;
    QImage image(qCeil(key.width() * ratio), qCeil(key.height() * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(c.DeviceRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(c.Zoom, c.Zoom);
    KeyFace face;
    face.Picture = picture;
    const KeyColours colours = KeyColours::FromPalette(TestPalette());
    DrawKeyFace(painter, image, key, face, QApplication::font(), colours);
    if (scale > 0) {
        QPixmap drawing = QPixmap::fromImage(LoadPictureResource(LessThan, scale));
        drawing.setDevicePixelRatio(scale);
        const QSize size = drawing.deviceIndependentSize().toSize();
        painter.setClipRect(key);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !qFuzzyCompare(ratio, scale));
        painter.drawPixmap(QPoint((key.width() - size.width()) / 2, (key.height() - size.height()) / 2), drawing);
    }
    return image;
}

// The ratio is the device's times the painter's scale: a view zoomed to 0.8
// on a screen of ratio 2 has 1.6 device pixels on a pixel and takes the
// drawing at 2. Each drawing is drawn at the key's size in pixels.
TEST(KeyPictureScale, PainterAndDeviceRatioPickTheDrawing) {
    const KeyLegend& legend = KeyLegendOfResource(LessThan);
    const DrawCase cases[] = {
        {1, 1, 1}, {1, 0.8, 1}, {1.25, 1, 2}, {1.5, 1, 2}, {2, 0.8, 2},  {2, 1, 2},
        {1, 2, 2}, {1, 1.6, 2}, {1.75, 1, 2}, {3, 1, 3},   {2, 1.25, 3}, {1.5, 2, 3},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.DeviceRatio << ", zoom " << c.Zoom);
        const QImage key = DrawKey(c, &legend);
        for (int scale = 1; scale <= LargestPictureScale; ++scale) {
            const QImage expected = DrawKey(c, nullptr, scale);
            if (scale == c.Scale) {
                EXPECT_EQ(key, expected) << "drawn with the drawing at " << scale;
            } else {
                EXPECT_NE(key, expected) << "drawn with the drawing at " << scale;
            }
        }
    }
}

// A keyboard view drawn into a picture of twice its screen's ratio (as a
// window grabbed for a scaled screen) takes the drawing at 2, pixel for pixel.
TEST(KeyPictureScale, ViewDrawnIntoAPictureOfAnotherRatio) {
    KeyboardView view(&TestHost());
    view.SetKeys({{QRect(0, 0, 29, 31), QString()}});
    view.resize(29, 31);
    view.SetPictureById(0, LessThan);
    ASSERT_DOUBLE_EQ(view.devicePixelRatioF(), 1.0);
    QPixmap pixmap(58, 62);
    pixmap.setDevicePixelRatio(2);
    view.render(&pixmap);
    const QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawing = LoadPictureResource(LessThan, 2).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawing.size(), QSize(50, 20));
    const QPoint at(2 * 2, 10 * 2);  // the picture centred on the key, in device pixels
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            ASSERT_EQ(drawn.pixel(at + QPoint(x, y)), drawing.pixel(x, y)) << x << "," << y;
        }
    }
}

}  // namespace

namespace {

// A zoomed keyboard's key (its rectangle already zoomed, the picture scaled
// by the zoom) on a device of that ratio, with or without its picture.
QImage DrawZoomedKey(qreal device_ratio, double zoom, const KeyLegend* picture) {
    const QRect key(0, 0, qRound(29 * zoom), qRound(31 * zoom));
    QImage image(qCeil(key.width() * device_ratio), qCeil(key.height() * device_ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(device_ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    KeyFace face;
    face.Picture = picture;
    face.Zoom = zoom;
    DrawKeyFace(painter, image, key, face, QApplication::font(), KeyColours::FromPalette(TestPalette()));
    return image;
}

// A zoomed view draws each key's picture scaled by the zoom: the picture is
// there at every ratio and zoom.
TEST(KeyPictureScale, AZoomedKeyShowsItsPictureAtEveryRatio) {
    const KeyLegend& legend = KeyLegendOfResource(LessThan);
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        for (const double zoom : {0.7, 0.8, 1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", zoom " << zoom);
            EXPECT_NE(DrawZoomedKey(ratio, zoom, &legend), DrawZoomedKey(ratio, zoom, nullptr));
        }
    }
}

}  // namespace
