#include "ui/sheet/sheet_renderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/key_face.h"
#include "ui/sheet/sheet_content.h"

namespace {

// The PNG of a sheet, encoded by libpng itself: Qt's writer lets libpng try
// every row filter on every row, which costs more than the compression. A
// sheet is flat colour, where the "up" filter alone does as well: measured
// on the 120Key sheet (1782x1052), 13 ms and 170 KB against Qt's 46 ms and
// 169 KB; zlib level 3 costs no more than level 1 there and keeps the file
// within 1 % of Qt's.
constexpr int PngCompressionLevel = 3;

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<QByteArray*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void FlushNothing(png_structp) {}

// image: Format_RGB32. Nothing when libpng fails (no memory).
std::optional<QByteArray> EncodePng(const QImage& image) {
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    // libpng reports its failures by a jump back here; nothing in between
    // owns anything but what png_destroy_write_struct frees.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, PngCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    // RGB32 rows are 0xffRRGGBB words: in memory B, G, R and a filler byte.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}


const QColor Ink(0, 0, 0);
const QColor QuietInk(96, 96, 96);
const QColor ChangedInk(190, 0, 0);
const QColor KeyGround(248, 248, 248);
const QColor ChangedFace(255, 236, 236);
const QColor KeyEdge(110, 110, 110);
constexpr int MinNamePixels = 5;

// Named, not the desktop's default, so that every display and the command
// line lay the sheet out alike; DejaVu comes with the package's dependencies.
QFont SheetFont(double pixel_size, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    font.setBold(bold);
    return font;
}

// Text as wide as it is drawn on the painter's device: a printer lays fonts
// out at its own resolution, not the screen's.
double TextWidth(const QPainter& painter, const QFont& font, const QString& text) {
    return QFontMetricsF(font, painter.device()).horizontalAdvance(text);
}

// The largest font from preferred down to 4 pixels that keeps text on one
// line within width; long texts stay at 4 pixels and may run over.
QFont FittingFont(const QPainter& painter, const QString& text, double width, double preferred, bool bold = false) {
    for (double size = preferred; size > 4; size -= 1) {
        const QFont font = SheetFont(size, bold);
        if (TextWidth(painter, font, text) <= width) return font;
    }
    return SheetFont(4, bold);
}

void DrawLine(QPainter& painter, const QRectF& area, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(area, static_cast<int>(alignment | Qt::TextSingleLine | Qt::TextDontClip), text);
}

// A key picture as squares of its pixels, one window pixel each at size 1:
// crisp at any scale and in any format. Runs of one colour within a row are
// one rectangle.
void DrawPixelPicture(QPainter& painter, const QImage& picture, QPointF at, double pixel) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb transparent = KeyLegend::TransparentColour;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            const QRgb colour = line[x] | 0xFF000000u;
            int end = x + 1;
            while (end < image.width() && (line[end] | 0xFF000000u) == colour) ++end;
            if (colour != transparent) {
                painter.fillRect(QRectF(at.x() + x * pixel, at.y() + y * pixel, (end - x) * pixel, pixel),
                                 QColor::fromRgb(colour));
            }
            x = end;
        }
    }
    painter.restore();
}

}  // namespace

void SheetRenderer::Paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), m_Content.Size), Qt::white);
    DrawLine(painter, m_Content.TitleArea, m_Content.Title,
             FittingFont(painter, m_Content.Title, m_Content.TitleArea.width(), 15, true), Ink,
             Qt::AlignLeft | Qt::AlignVCenter);
    for (std::size_t i = 0; i < m_Content.Layers.size(); ++i) {
        const SheetLayer& layer = m_Content.Layers[i];
        DrawLine(painter, layer.HeadingArea, layer.Heading, SheetFont(11, true), QuietInk,
                 Qt::AlignLeft | Qt::AlignVCenter);
        for (const SheetKey& key : layer.Keys) PaintKey(painter, key, i == 1);
    }
    painter.restore();
}

void SheetRenderer::PaintKey(QPainter& painter, const SheetKey& key, bool fn) const {
    const QRectF face = key.Rect.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(key.Changed ? ChangedInk : KeyEdge, key.Changed ? 1.5 : 0.8));
    painter.setBrush(key.Changed ? ChangedFace : KeyGround);
    painter.drawRoundedRect(face, 3, 3);
    painter.setBrush(Qt::NoBrush);

    const QRectF inner = face.adjusted(2, 1, -2, -1);
    const bool has_more = !key.Sends.isEmpty() || !key.Picture.isNull();
    if (!has_more) {
        // Only where it sits: its own caption, quieter in the Fn layer, where
        // the key does what it does without Fn.
        DrawLine(painter, inner, key.Label, FittingFont(painter, key.Label, inner.width(), 10), fn ? QuietInk : Ink,
                 Qt::AlignCenter);
        return;
    }
    constexpr double LabelHeight = 9;
    const QRectF label_area(inner.left(), inner.top(), inner.width(), LabelHeight);
    DrawLine(painter, label_area, key.Label, FittingFont(painter, key.Label, inner.width(), 7), QuietInk,
             Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF rest(inner.left(), label_area.bottom(), inner.width(), inner.bottom() - label_area.bottom());
    const QColor said = key.Changed ? ChangedInk : Ink;
    if (key.Picture.isNull()) {
        DrawLine(painter, rest, key.Sends, FittingFont(painter, key.Sends, rest.width(), 11, true), said,
                 Qt::AlignCenter);
        return;
    }
    // Whole window pixels per picture pixel where the key has room, as on screen.
    const double pixel = std::min(1.0, rest.width() / key.Picture.width());
    const QSizeF drawn(key.Picture.width() * pixel, key.Picture.height() * pixel);
    const QPointF at(rest.center().x() - drawn.width() / 2, rest.top());
    DrawPixelPicture(painter, key.Picture, at, pixel);
    // The name under the picture where it can be read; the picture alone where not.
    const QRectF name_area(rest.left(), at.y() + drawn.height(), rest.width(), rest.bottom() - at.y() - drawn.height());
    const QFont name_font = FittingFont(painter, key.Sends, name_area.width(), 6);
    if (name_font.pixelSize() >= MinNamePixels && TextWidth(painter, name_font, key.Sends) <= name_area.width()) {
        DrawLine(painter, name_area, key.Sends, name_font, said, Qt::AlignCenter);
    }
}

void SheetRenderer::PaintFitted(QPainter& painter, const QRectF& area) const {
    const double scale = std::min(area.width() / m_Content.Size.width(), area.height() / m_Content.Size.height());
    painter.save();
    painter.translate(area.center().x() - m_Content.Size.width() * scale / 2,
                      area.center().y() - m_Content.Size.height() * scale / 2);
    painter.scale(scale, scale);
    Paint(painter);
    painter.restore();
}

QByteArray SheetRenderer::Render(SheetFormat format) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize whole(static_cast<int>(std::ceil(m_Content.Size.width())),
                      static_cast<int>(std::ceil(m_Content.Size.height())));
    switch (format) {
    case SheetFormat::Png: {
        QImage image(whole * SheetPngScale, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(SheetPngScale, SheetPngScale);
            Paint(painter);
        }
        std::optional<QByteArray> png = EncodePng(image);
        if (!png) return {};
        return *png;
    }
    case SheetFormat::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(whole);
        generator.setViewBox(QRectF(QPointF(0, 0), m_Content.Size));
        generator.setResolution(96);
        generator.setTitle(QStringLiteral("Quillo key map"));
        // QSvgGenerator writes title and description into the XML as they
        // are; the title holds the map's file name, which may hold markup.
        generator.setDescription(m_Content.Title.toHtmlEscaped());
        QPainter painter;
        if (!painter.begin(&generator)) return {};
        Paint(painter);
        if (!painter.end()) return {};
        break;
    }
    case SheetFormat::Pdf: {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillo"));
        writer.setTitle(m_Content.Title);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        PaintFitted(painter, QRectF(painter.viewport()));
        if (!painter.end()) return {};
        break;
    }
    }
    return bytes;
}
