// The pictures, cursor and icon the program carries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QPainter>
#include <qdrawutil.h>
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
        ids.insert(picture.ResourceId);
        for (int scale = 1; scale <= LargestPictureScale; ++scale) {
            SCOPED_TRACE(PictureResourcePath(picture.ResourceId, scale).toStdString());
            const QImage image = LoadPictureResource(picture.ResourceId, scale);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(picture.Width, picture.Height) * scale);
            EXPECT_FALSE(image.hasAlphaChannel());
            const QString name = scale == 1 ? QStringLiteral("pictures/%1.png").arg(picture.ResourceId)
                                            : QStringLiteral("pictures/%1x/%2.png").arg(scale).arg(picture.ResourceId);
            const PngHeader header = ReadPngHeader(DrawnFile(name));
            EXPECT_EQ(header.BitDepth, 8);
            EXPECT_EQ(header.ColourType, PngTrueColour) << "24-bit colour";
        }
    }
    EXPECT_EQ(ids.size(), 37u);
    // Nothing else is shipped under the pictures.
    EXPECT_EQ(QDir(QStringLiteral(":/pictures")).entryList(QDir::Files).size(), 37);
    EXPECT_EQ(QDir(QStringLiteral(":/pictures")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("2x"), QStringLiteral("3x")}));
    for (const char* folder : {":/pictures/2x", ":/pictures/3x"}) {
        EXPECT_EQ(QDir(QString::fromLatin1(folder)).entryList(QDir::Files).size(), 37) << folder;
    }
}

// The colour farthest from b in any channel.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The pixels of a picture that are not its ground (the key face it was drawn for).
QRect InkBox(const QImage& image) {
    constexpr QRgb ground = qRgb(240, 240, 240);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Distance(image.pixel(x, y), ground) > 48) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The finer drawings are the same design, in the same place. A symbol shrunk
// back to the picture's size (each block of scale x scale pixels averaged)
// has nearly every pixel of the design's colour, and its ink spans the
// design's ink times the scale, to a pixel of the design. A text, set in an
// outline font there, stands on the same lines (its ink as high as the
// design's) and in the same middle, within a third of the pixel text's width. Where the art has slopes they are drawn
// finer than blocks: the less-than and greater-than signs differ from a blow-up of the design.
TEST(PictureResources, FinerDrawingsKeepTheDesign) {
    int finer_than_blocks = 0;
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        const bool text = picture.Shows.starts_with("the text ");
        const QImage design = LoadPictureResource(picture.ResourceId).convertToFormat(QImage::Format_RGB32);
        const QRect design_ink = InkBox(design);
        for (int scale = 2; scale <= LargestPictureScale; ++scale) {
            SCOPED_TRACE(PictureResourcePath(picture.ResourceId, scale).toStdString());
            const QImage finer = LoadPictureResource(picture.ResourceId, scale).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(finer.size(), design.size() * scale);
            const QRect ink = InkBox(finer);
            const QRectF expected_ink(design_ink.x() * scale, design_ink.y() * scale, design_ink.width() * scale,
                                      design_ink.height() * scale);
            EXPECT_NEAR(ink.top(), expected_ink.top(), scale);
            EXPECT_NEAR(ink.bottom() + 1, expected_ink.bottom(), scale);
            EXPECT_NEAR(QRectF(ink).center().x(), expected_ink.center().x(), scale);
            if (text) {
                EXPECT_LE(ink.width(), expected_ink.width() * 4 / 3);
                EXPECT_GE(ink.width(), expected_ink.width() * 3 / 4);
                continue;
            }
            EXPECT_NEAR(ink.left(), expected_ink.left(), scale);
            EXPECT_NEAR(ink.right() + 1, expected_ink.right(), scale);
            int alike = 0;
            for (int y = 0; y < design.height(); ++y) {
                for (int x = 0; x < design.width(); ++x) {
                    int red = 0, green = 0, blue = 0;
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const QRgb pixel = finer.pixel(x * scale + dx, y * scale + dy);
                            red += qRed(pixel);
                            green += qGreen(pixel);
                            blue += qBlue(pixel);
                        }
                    }
                    const int n = scale * scale;
                    alike += Distance(qRgb(red / n, green / n, blue / n), design.pixel(x, y)) <= 128 ? 1 : 0;
                }
            }
            const int pixels = design.width() * design.height();
            EXPECT_GE(alike, pixels * 9 / 10) << alike << " of " << pixels << " pixels alike";
            if (picture.ResourceId == 179 || picture.ResourceId == 163) {
                EXPECT_NE(finer, design.scaled(design.size() * scale));
                ++finer_than_blocks;
            }
        }
    }
    EXPECT_EQ(finer_than_blocks, 2 * (LargestPictureScale - 1));
}

struct PathCase {
    int Id;
    int Scale;
    const char* Path;
};

TEST(PictureResources, NumbersMapOntoPaths) {
    const PathCase cases[] = {{139, 1, ":/pictures/139.px"},
                              {182, 1, ":/pictures/182.px"},
                              {139, 2, ":/pictures/2x/139.px"},
                              {182, 3, ":/pictures/3x/182.px"},
                              {138, 1, ""},
                              {183, 1, ""},
                              {-1, 1, ""},
                              {139, 0, ""},
                              {139, 4, ""},
                              {183, 2, ""}};
    for (const PathCase& c : cases) {
        EXPECT_EQ(PictureResourcePath(c.Id, c.Scale), QString::fromLatin1(c.Path)) << c.Id << " at " << c.Scale;
        if (*c.Path == '\0') {
            EXPECT_TRUE(LoadPictureResource(c.Id, c.Scale).isNull()) << c.Id << " at " << c.Scale;
        }
    }
    EXPECT_EQ(PictureResourcePath(139), PictureResourcePath(139, 1));
    EXPECT_TRUE(LoadPictureResource(145).isNull()) << "a number in the range without a picture";
    EXPECT_TRUE(LoadPictureResource(145, 2).isNull()) << "a number in the range without a picture";
}

TEST(ProgramResources, DragCursorHasItsHotSpotTopLeft) {
    const QCursor cursor = DragCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(cursor.pixmap().isNull());
    for (int size : {32, 48, 64, 96}) {
        const QImage image = ReadPictureResource(QStringLiteral(":/cursor/drag_%1.px").arg(size));
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // The arrow's tip sits on the hot spot; the far corner stays clear.
        EXPECT_GT(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0) << size;
    }
}

// The cursor is 32 window pixels wide at every ratio, drawn with the nearest
// drawing at or above the ratio's pixels.
TEST(ProgramResources, DragCursorIsDrawnForTheRatio) {
    const struct {
        qreal Ratio;
        int Pixels;
    } cases[] = {{1, 32}, {1.25, 48}, {1.5, 48}, {1.75, 64}, {2, 64}, {2.5, 96}, {3, 96}, {4, 96}};
    for (const auto& c : cases) {
        const QPixmap picture = DragCursor(c.Ratio).pixmap();
        EXPECT_EQ(picture.size(), QSize(c.Pixels, c.Pixels)) << c.Ratio;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(32, 32)) << c.Ratio;
        EXPECT_EQ(DragCursor(c.Ratio).hotSpot(), QPoint(0, 0)) << c.Ratio;
    }
}

TEST(ProgramResources, IconComesInAllSizes) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The window's icon carries the sizes a title bar and task switcher use;
    // the larger files are there for the desktop's icon theme and scaled screens.
    for (int size : {16, 24, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_EQ(ReadPictureResource(QStringLiteral(":/icons/%1x%1/quillo.px").arg(size)).size(), QSize(size, size))
            << size;
    }
}

// At the screen's ratio the icon's largest window size, 64, has a drawing of
// its own pixels, and no larger one is read than that needs.
TEST(ScreenScale, IconHasTheSizesOfTheScreensRatio) {
    const qreal ratio = qApp->devicePixelRatio();
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    const int largest =
        std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); })->width();
    EXPECT_GE(largest, 64 * ratio);
    EXPECT_LT(largest / 2, 64 * ratio) << "a drawing larger than the screen needs was read";
    const QPixmap shown = ProgramIcon().pixmap(QSize(64, 64), ratio);
    EXPECT_EQ(shown.size(), (QSizeF(64, 64) * ratio).toSize());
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
    EXPECT_EQ(count, 37 * LargestPictureScale + 4 + 7 + 1);  // pictures at each scale, cursors, icon sizes, frame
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
// small and as large as a keyboard's, on a clear and on the window's ground,
// drawn by the program's style and by plain Fusion: the same pixels.
TEST(ProgramResources, ProgramStyleDrawsGroupBoxFramesAsFusionDoes) {
    InstallProgramStyle();
    const auto* program_style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(program_style, nullptr);
    ASSERT_EQ(program_style->baseStyle()->name(), QStringLiteral("fusion"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    for (const QString& title : {QStringLiteral("Key Before Remap"), QString()}) {
        for (const QSize size : {QSize(120, 60), QSize(1043, 261)}) {
            for (const QColor ground : {QColor(Qt::transparent), QApplication::palette().color(QPalette::Window)}) {
                SCOPED_TRACE(title.toStdString() + " " + std::to_string(size.width()) + " " +
                             ground.name(QColor::HexArgb).toStdString());
                const auto draw = [&](QStyle* style) {
                    QGroupBox box(title);
                    if (style != nullptr) box.setStyle(style);
                    box.resize(size);
                    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
                    image.fill(ground);
                    box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                    return image;
                };
                const QImage ours = draw(nullptr);
                const QImage theirs = draw(fusion.get());
                EXPECT_EQ(ours, theirs);
                // And a frame was drawn at all: the bottom edge is not the ground.
                EXPECT_NE(ours.pixel(size.width() / 2, size.height() - 2), ground.rgba());
            }
        }
    }
}

// A frame picture whose middle is not of one colour is drawn stretched, as
// qDrawBorderPixmap draws it; one of one colour the same as well: filled
// where the colour's premultiplied form is exact (translucent black, as
// Fusion's, or opaque), stretched otherwise (translucent grey).
TEST(ProgramResources, FramePictureDrawsAsTheStretchedPicture) {
    QImage picture(20, 16, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgba(x * 12, y * 15, 90, 40 + x * 5));
    }
    const auto with_middle = [&picture](QRgb colour) {
        QImage plain = picture;
        for (int y = 4; y < 12; ++y) {
            for (int x = 4; x < 16; ++x) plain.setPixel(x, y, colour);
        }
        return plain;
    };
    const QMargins margins(4, 4, 4, 4);
    const FramePicture varied(picture, margins);
    const FramePicture black(with_middle(qRgba(0, 0, 0, 3)), margins);
    const FramePicture opaque(with_middle(qRgba(93, 120, 7, 255)), margins);
    const FramePicture grey(with_middle(qRgba(117, 117, 117, 50)), margins);
    EXPECT_FALSE(varied.Centre.has_value());
    EXPECT_TRUE(black.Centre.has_value());
    EXPECT_TRUE(opaque.Centre.has_value());
    EXPECT_FALSE(grey.Centre.has_value());
    for (const FramePicture* frame : {&varied, &black, &opaque, &grey}) {
        for (const QRect rect : {QRect(3, 5, 200, 90), QRect(0, 0, 9, 9), QRect(2, 2, 31, 17)}) {
            for (const QColor ground : {QColor(239, 239, 239, 200), QColor(Qt::transparent)}) {
                const auto draw = [&](bool ours) {
                    QImage image(210, 100, QImage::Format_ARGB32_Premultiplied);
                    image.fill(ground);
                    QPainter painter(&image);
                    if (ours) {
                        DrawFramePicture(painter, rect, *frame);
                    } else {
                        qDrawBorderPixmap(&painter, rect, frame->Margins, frame->Picture);
                    }
                    return image;
                };
                EXPECT_EQ(draw(true), draw(false)) << rect.width() << "x" << rect.height() << " " << ground.alpha();
            }
        }
    }
}

}  // namespace
