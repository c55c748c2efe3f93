// The pictures, cursor and icon the program carries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <set>

#include "layouts/key_pictures.h"
#include "ui/picture_registry.h"
#include "ui/program_resources.h"
#include "ui_test_support.h"

namespace {

// PNG header fields of the first chunk (IHDR): bit depth and colour type.
struct PngHeader {
    int BitDepth = -1;
    int ColourType = -1;
};

PngHeader ReadPngHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") return {};
    return {static_cast<std::uint8_t>(head[24]), static_cast<std::uint8_t>(head[25])};
}

constexpr int PngTrueColour = 2;  // RGB, no alpha

TEST(PictureResources, EveryTablePictureExistsAtItsSize) {
    std::set<int> ids;
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        SCOPED_TRACE(picture.ResourceId);
        ids.insert(picture.ResourceId);
        const QImage image = LoadPictureResource(picture.ResourceId);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(picture.Width, picture.Height));
        EXPECT_FALSE(image.hasAlphaChannel());
        const PngHeader header = ReadPngHeader(PictureResourcePath(picture.ResourceId));
        EXPECT_EQ(header.BitDepth, 8);
        EXPECT_EQ(header.ColourType, PngTrueColour) << "24-bit colour";
    }
    EXPECT_EQ(ids.size(), 37u);
    // Nothing else is shipped under the pictures.
    EXPECT_EQ(QDir(QStringLiteral(":/pictures")).entryList(QDir::Files).size(), 37);
}

TEST(PictureResources, PicturesHaveNoTransparentPixelAndShowSomething) {
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        SCOPED_TRACE(picture.ResourceId);
        const QImage image = LoadPictureResource(picture.ResourceId).convertToFormat(QImage::Format_RGB32);
        std::set<QRgb> colours;
        int magenta = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                magenta += image.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
            }
        }
        EXPECT_EQ(magenta, 0);
        EXPECT_GE(colours.size(), 2u) << "a picture of one colour shows nothing";
    }
}

struct PathCase {
    int Id;
    const char* Path;
};

TEST(PictureResources, NumbersMapOntoPaths) {
    const PathCase cases[] = {{139, ":/pictures/139.png"}, {182, ":/pictures/182.png"}, {138, ""}, {183, ""},
                              {-1, ""}};
    for (const PathCase& c : cases) {
        EXPECT_EQ(PictureResourcePath(c.Id), QString::fromLatin1(c.Path)) << c.Id;
        if (*c.Path == '\0') {
            EXPECT_TRUE(LoadPictureResource(c.Id).isNull()) << c.Id;
        }
    }
    EXPECT_TRUE(LoadPictureResource(145).isNull()) << "a number in the range without a picture";
}

TEST(ProgramResources, DragCursorHasItsHotSpotTopLeft) {
    const QCursor cursor = DragCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(cursor.pixmap().isNull());
    for (int size : {32, 48}) {
        const QImage image(QStringLiteral(":/cursor/drag_%1.png").arg(size));
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // The arrow's tip sits on the hot spot; the far corner stays clear.
        EXPECT_GT(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0) << size;
    }
}

TEST(ProgramResources, IconComesInAllSizes) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The window's icon carries the sizes a title bar and task switcher use;
    // the larger files are there for the desktop's icon theme.
    for (int size : {16, 24, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_EQ(QImage(QStringLiteral(":/icons/%1x%1/quillo.png").arg(size)).size(), QSize(size, size)) << size;
    }
}

}  // namespace
