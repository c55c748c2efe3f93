// The pictures, cursor and icon the program carries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "layouts/key_pictures.h"
#include "ui/packed_picture.h"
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

// A picture as drawn, before the build packs it into the program.
QString DrawnFile(const QString& name) { return QStringLiteral(QUILLO_RESOURCE_DIR "/") + name; }

TEST(PictureResources, EveryTablePictureExistsAtItsSize) {
    std::set<int> ids;
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        SCOPED_TRACE(picture.ResourceId);
        ids.insert(picture.ResourceId);
        const QImage image = LoadPictureResource(picture.ResourceId);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(picture.Width, picture.Height));
        EXPECT_FALSE(image.hasAlphaChannel());
        const PngHeader header = ReadPngHeader(DrawnFile(QStringLiteral("pictures/%1.png").arg(picture.ResourceId)));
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
    const PathCase cases[] = {{139, ":/pictures/139.px"}, {182, ":/pictures/182.px"}, {138, ""}, {183, ""}, {-1, ""}};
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
        const QImage image = ReadPictureResource(QStringLiteral(":/cursor/drag_%1.px").arg(size));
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
        EXPECT_EQ(ReadPictureResource(QStringLiteral(":/icons/%1x%1/quillo.px").arg(size)).size(), QSize(size, size))
            << size;
    }
}

TEST(PackedPictures, EveryPackedFileHoldsThePixelsOfItsDrawing) {
    const QString drawn = QStringLiteral(QUILLO_RESOURCE_DIR);
    QDirIterator files(drawn, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString png = files.next();
        QString packed = QStringLiteral(":") + png.mid(drawn.size());
        packed.replace(packed.size() - 4, 4, QStringLiteral(".px"));
        SCOPED_TRACE(packed.toStdString());
        const QImage expected = QImage(png).convertToFormat(QImage::Format_ARGB32);
        const QImage actual = ReadPictureResource(packed);
        ASSERT_FALSE(actual.isNull());
        EXPECT_EQ(actual.convertToFormat(QImage::Format_ARGB32), expected);
        EXPECT_EQ(actual.hasAlphaChannel(), QImage(png).hasAlphaChannel());
        ++count;
    }
    EXPECT_EQ(count, 37 + 2 + 7);  // pictures, cursors, icon sizes
}

TEST(PackedPictures, MalformedDataGivesNoPicture) {
    const QByteArray good = PackPicture(QImage(3, 2, QImage::Format_RGB32));
    ASSERT_FALSE(UnpackPicture(good).isNull());
    auto with_size = [&](quint32 width, quint32 height) {
        QByteArray data = good;
        qToLittleEndian(width, data.data() + 4);
        qToLittleEndian(height, data.data() + 8);
        return data;
    };
    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(PackedPictureHeaderSize)},
        {"wrong magic", QByteArray("QPX2") + good.mid(4)},
        {"one byte short", good.chopped(1)},
        {"one byte long", good + '\0'},
        {"zero width", with_size(0, 2)},
        {"side too large", with_size(LargestPackedPictureSide + 1, 1)},
        {"sizes overflowing 32 bits", with_size(0x10000, 0x10000)},
    };
    for (const auto& c : cases) EXPECT_TRUE(UnpackPicture(c.Data).isNull()) << c.Name;
    EXPECT_TRUE(ReadPictureResource(QStringLiteral(":/pictures/no-such.px")).isNull());
}

TEST(ProgramResources, ProgramStyleDrawsTheMenuBarOverflowArrowBothWays) {
    InstallProgramStyle();
    const auto arrow = [](bool right_to_left) {
        QWidget widget;
        widget.setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        return QApplication::style()
            ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &widget)
            .pixmap(16, 16)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage left_to_right = arrow(false);
    ASSERT_EQ(left_to_right.size(), QSize(16, 16));
    // Drawn, not symmetric, and turned round for right-to-left layouts (up to
    // antialiasing, which differs by a fraction of a pixel).
    const auto largest_alpha_difference = [](const QImage& a, const QImage& b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
        }
        return largest;
    };
    const QImage mirrored = left_to_right.mirrored(true, false);
    EXPECT_GT(largest_alpha_difference(left_to_right, mirrored), 200);
    EXPECT_LT(largest_alpha_difference(arrow(true), mirrored), 100);
    // Other standard icons still come from the desktop's style.
    EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}

}  // namespace

namespace {

// A titled and an untitled group box, as the pages and the window have them,
// drawn by the program's style and by plain Fusion: the same pixels.
TEST(ProgramResources, ProgramStyleDrawsGroupBoxFramesAsFusionDoes) {
    InstallProgramStyle();
    const auto* program_style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(program_style, nullptr);
    ASSERT_EQ(program_style->baseStyle()->name(), QStringLiteral("fusion"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    for (const QString& title : {QStringLiteral("Key Before Remap"), QString()}) {
        SCOPED_TRACE(title.toStdString());
        const auto draw = [&title](QStyle* style) {
            QGroupBox box(title);
            if (style != nullptr) box.setStyle(style);
            box.resize(120, 60);
            QImage image(box.size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            box.render(&image);
            return image;
        };
        const QImage ours = draw(nullptr);
        const QImage theirs = draw(fusion.get());
        EXPECT_EQ(ours, theirs);
        // And a frame was drawn at all: the bottom edge is not empty.
        EXPECT_NE(ours.pixel(60, 58), QColor(Qt::transparent).rgba());
    }
}

}  // namespace
