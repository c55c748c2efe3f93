#include "ui/key_face.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QtMath>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "ui/fit_text.h"
#include "ui/picture_registry.h"

namespace {

// A caption made ready to draw: its fitted font, its lines laid out once,
// and the size it takes inside the area it is centred in.
struct CaptionLayout {
    QFont Font;
    QSize Size;
    std::shared_ptr<const QTextLayout> Lines;
};

struct CaptionCache {
    QHash<QString, CaptionLayout> Layouts;
    QFont NamedFont;
    QString FontName;  // NamedFont's key
};

// With a caption, the picture sits under it: the caption gets the strip from
// 3 to 20 pixels below the key's top edge and the picture starts at 17.
constexpr int CaptionStripTop = 3;
constexpr int CaptionStripBottom = 20;
constexpr int PictureTopUnderCaption = 17;

constexpr QColor FocusFrameColour(0, 0, 0);
// A lit key's ring of the face colour lies this far inside its edge, so
// that the dark border around it is twice as wide as the ring.
constexpr int LitBorderWidth = 2;

// A run of pixels from (x, y) with the given size; spares QPainter's line
// rules, which differ at the end points from the pixel runs we want.
void Run(QPainter& painter, int x, int y, int width, int height, const QColor& colour) {
    if (width > 0 && height > 0) painter.fillRect(QRect(x, y, width, height), colour);
}

void Frame(QPainter& painter, const QRect& r, const QColor& colour) {
    Run(painter, r.left(), r.top(), r.width(), 1, colour);
    Run(painter, r.left(), r.bottom(), r.width(), 1, colour);
    Run(painter, r.left(), r.top(), 1, r.height(), colour);
    Run(painter, r.right(), r.top(), 1, r.height(), colour);
}

// Lays the caption out as QPainter::drawText lays out a rectangle's text
// with word wrap: lines as wide as the area, each on a whole pixel under the
// one before. Gives the lines and the size, as QFontMetrics::boundingRect
// would give it for the same rectangle and flags.
CaptionLayout LayOutCaption(const QPaintDevice& device, const QString& text, const QFont& font, const QRect& area) {
    CaptionLayout layout;
    layout.Font = font;
    auto lines = std::make_shared<QTextLayout>(text, font, &device);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    lines->setTextOption(option);
    lines->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(lines->font()).leading();
    qreal height = -leading;
    qreal width = 0;
    lines->beginLayout();
    for (QTextLine line = lines->createLine(); line.isValid(); line = lines->createLine()) {
        line.setLineWidth(qMax<qreal>(0, area.width()));
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
    }
    lines->endLayout();
    layout.Size = QRectF((area.width() - width) / 2, 0, width, height).toAlignedRect().size();
    layout.Lines = std::move(lines);
    return layout;
}

// Both keyboards show the same captions on keys of a few sizes: each caption
// is fitted and laid out once per font, key width and area, and ratio of
// device pixels to key pixels where it is drawn, not on every paint.
const CaptionLayout& CaptionLayoutFor(const QPaintDevice& device, qreal ratio, const QString& text, const QFont& font,
                                      int key_width, const QRect& area) {
    // The laid-out lines hold font engines: they go with the application,
    // while its fonts are still there.
    static CaptionCache* cache = nullptr;
    if (cache == nullptr) {
        cache = new CaptionCache;
        qAddPostRoutine([] {
            delete cache;
            cache = nullptr;
        });
    }
    QHash<QString, CaptionLayout>& layouts = cache->Layouts;
    // Every key of a keyboard asks with the same font: its name is made once.
    if (cache->FontName.isEmpty() || font != cache->NamedFont) {
        cache->NamedFont = font;
        cache->FontName = font.key();
    }
    const QString& font_name = cache->FontName;
    const QString name = text + QChar(0x1F) + font_name + QChar(0x1F) + QString::number(device.logicalDpiY()) +
                         QChar(0x1F) + QString::number(ratio) + QChar(0x1F) + QString::number(key_width) + QChar('x') +
                         QString::number(area.width());
    if (auto found = layouts.constFind(name); found != layouts.constEnd()) return *found;
    // On a scaled screen the glyphs are not hinted onto whole pixels: the
    // edges of a caption as wide as the room spread into the border's
    // pixels. Half a pixel each side keeps them off it.
    const int room = key_width - 2 * KeyBorderWidth - (qFuzzyCompare(ratio, 1.0) ? 0 : 1);
    CaptionLayout layout = LayOutCaption(device, text, font, area);
    // Most captions fit on one line at the key's own size, as their lines
    // tell. Another steps down; one that no size down to 6 points keeps on
    // one line (a long caption dropped onto a small key, "Pad Enter") wraps,
    // at the largest size that keeps its longest word inside the border, or
    // at the key's own size where no size does.
    const int lines = layout.Lines->lineCount();
    const bool fits = lines == 0 || (lines == 1 && layout.Lines->lineAt(0).naturalTextWidth() <= room);
    if (!fits) {
        if (const std::optional<QFont> smaller = FontFittingWidth(font, text, room)) {
            if (*smaller != font) layout = LayOutCaption(device, text, *smaller, area);
        } else {
            const QFontMetricsF metrics(font);
            QString longest;
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (metrics.horizontalAdvance(word) > metrics.horizontalAdvance(longest)) longest = word;
            }
            if (const std::optional<QFont> wrapped = FontFittingWidth(font, longest, room); wrapped && *wrapped != font)
                layout = LayOutCaption(device, text, *wrapped, area);
        }
    }
    return *layouts.insert(name, std::move(layout));
}

// Draws the laid-out lines centred in m, each line on its own.
void DrawLines(QPainter& painter, const QTextLayout& lines, const QRect& m) {
    for (int i = 0; i < lines.lineCount(); ++i) {
        const QTextLine line = lines.lineAt(i);
        line.draw(&painter, QPointF(m.x() + (m.width() - line.horizontalAdvance()) / 2, m.y()));
    }
}

void DrawBorder(QPainter& painter, const QRect& r, bool pressed, const KeyColours& colours) {
    if (pressed) {
        Frame(painter, r, colours.Shadow);
        return;
    }
    // Right and bottom are exclusive, as in the description of the look.
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // Outer light edge on top and left, inner light edge inside it.
    Run(painter, left, top, 1, bottom - top, colours.Highlight);
    Run(painter, left, top, right - left, 1, colours.Highlight);
    Run(painter, left + 1, top + 1, 1, bottom - top - 1, colours.Light);
    Run(painter, left + 1, top + 1, right - left - 1, 1, colours.Light);
    // Outer dark edge on bottom and right, inner shadow inside it.
    Run(painter, left, bottom - 1, right - left, 1, colours.DarkShadow);
    Run(painter, right - 1, top, 1, bottom - top, colours.DarkShadow);
    Run(painter, left + 1, bottom - 2, right - left - 2, 1, colours.Shadow);
    Run(painter, right - 2, top + 1, 1, bottom - top - 2, colours.Shadow);
}

// How far a transform stretches a pixel, along its longer side.
qreal StretchOf(const QTransform& t) { return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())); }

void DrawPicture(QPainter& painter, const QRect& key, const KeyLegend& picture, QPoint at, const KeyFace& face,
                 const KeyColours& colours) {
    painter.save();
    painter.setClipRect(key);
    const qreal ratio = EffectiveRatio(painter);
    // A drawing that lands one to one needs no filtering; any other is
    // scaled down (or, past the largest drawing, up) smoothly.
    if (!qFuzzyCompare(ratio, picture.ScaleFor(ratio))) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (face.Lit) {
        // On the inverted ground the picture's dark parts in the face colour.
        painter.setPen(colours.Face);
        painter.drawPixmap(at, picture.SilhouetteFor(ratio));
    } else if (face.Disabled) {
        // Embossed: the dark parts of the picture in the light edge colour,
        // then one pixel up-left in the shadow colour.
        painter.setPen(colours.Highlight);
        const QBitmap& silhouette = picture.SilhouetteFor(ratio);
        painter.drawPixmap(at + QPoint(1, 1), silhouette);
        painter.setPen(colours.Shadow);
        painter.drawPixmap(at, silhouette);
    } else {
        painter.drawPixmap(at, picture.PixmapFor(ratio));
    }
    painter.restore();
}

void DrawCaption(QPainter& painter, QRect c, const CaptionLayout& layout, const KeyFace& face,
                 const KeyColours& colours) {
    if (face.Pressed) c.translate(1, 1);
    // Integer halves that round toward zero, so an overwide caption shifts left.
    const QSize measured = layout.Size;
    const QRect m(c.topLeft() + QPoint((c.width() - measured.width()) / 2, (c.height() - measured.height()) / 2),
                  measured);
    if (face.Lit) {
        painter.setPen(colours.Face);
        DrawLines(painter, *layout.Lines, m);
        return;
    }
    if (face.Disabled) {
        painter.setPen(colours.Highlight);
        DrawLines(painter, *layout.Lines, m.translated(1, 1));
        painter.setPen(colours.Shadow);
        DrawLines(painter, *layout.Lines, m);
        return;
    }
    painter.setPen(face.TextColour);
    DrawLines(painter, *layout.Lines, m);
}

void DrawFocusRectangle(QPainter& painter, const QRect& r, QColor ground) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // Every other pixel, in the colour that inverts the key's ground.
    QVector<QPoint> dots;
    const auto dot = [&dots](int x, int y) {
        if ((x + y) % 2 == 0) dots.append(QPoint(x, y));
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        if (r.bottom() != r.top()) dot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left()) dot(r.right(), y);
    }
    painter.setPen(QColor(255 - ground.red(), 255 - ground.green(), 255 - ground.blue()));
    painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

}  // namespace

KeyColours KeyColours::FromPalette(const QPalette& palette) {
    const auto colour = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    return {colour(QPalette::Button),   colour(QPalette::ButtonText), colour(QPalette::Light),
            colour(QPalette::Midlight), colour(QPalette::Shadow),     colour(QPalette::Dark)};
}

// Device pixels on one pixel of the key: the device's ratio (the screen's
// scale) times the painter's own scale (a zoomed view draws through a scaled
// painter). Qt's device transform holds both, and also a widget drawn into a
// picture of another ratio than its screen's.
qreal EffectiveRatio(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const qreal device_ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
    return std::max(StretchOf(painter.deviceTransform()), device_ratio * StretchOf(painter.worldTransform()));
}

static_assert(KeyLegend::LargestScale == LargestPictureScale, "a legend holds every drawing the resources have");

namespace {

// A drawing made ready to paint: its transparent pixels blackened under a
// mask, as a key draws it. Made once here, not on each paint. False when no
// mask can be made.
bool PrepareDrawing(const QImage& picture, QRgb key, int scale, QPixmap& drawn, QImage& source) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // In a Qt bitmap the set (black) pixels are the drawn ones; MaskInColor gives exactly that.
    const QBitmap mask = QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor));
    if (mask.isNull()) return false;
    source = image;  // for the disabled look, made when first needed
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) line[x] = qRgb(0, 0, 0);
        }
    }
    drawn = QPixmap::fromImage(image);
    drawn.setMask(mask);
    drawn.setDevicePixelRatio(scale);
    return true;
}

}  // namespace

KeyLegend::KeyLegend(const QImage& picture, QColor transparent) : m_Transparent(transparent) {
    if (picture.isNull()) return;
    if (picture.width() <= 0 || picture.height() <= 0) {
        m_Result = Result::SizeUnreadable;
        return;
    }
    Drawing& drawing = m_Drawings[0];
    if (!PrepareDrawing(picture, transparent.rgb(), 1, drawing.Picture, drawing.Source)) {
        m_Result = Result::MaskFailed;
    }
}

KeyLegend KeyLegend::OfResource(int resource_id) {
    KeyLegend legend(LoadPictureResource(resource_id));
    legend.m_ResourceId = resource_id;
    return legend;
}

bool KeyLegend::Has(int scale) const {
    Drawing& drawing = m_Drawings[scale - 1];
    if (!m_Looked[scale - 1]) {
        m_Looked[scale - 1] = true;
        // Only a drawing of exactly that many times the size lines up with the first.
        const QImage picture = m_ResourceId >= 0 && !IsNull() ? LoadPictureResource(m_ResourceId, scale) : QImage();
        if (!picture.isNull() && picture.size() == Size() * scale) {
            PrepareDrawing(picture, m_Transparent.rgb(), scale, drawing.Picture, drawing.Source);
        }
    }
    return !drawing.Picture.isNull();
}

int KeyLegend::ScaleFor(qreal ratio) const {
    // A ratio a rounding error above a whole number is that number.
    constexpr qreal Slack = 1e-3;
    int wanted = 1;
    if (ratio >= LargestScale) {
        wanted = LargestScale;
    } else if (ratio > 1 + Slack) {
        wanted = static_cast<int>(std::ceil(ratio - Slack));
    }
    for (int scale = wanted; scale <= LargestScale; ++scale) {
        if (Has(scale)) return scale;
    }
    for (int scale = wanted - 1; scale > 1; --scale) {
        if (Has(scale)) return scale;
    }
    return 1;
}

const QPixmap& KeyLegend::PixmapFor(qreal ratio) const { return m_Drawings[ScaleFor(ratio) - 1].Picture; }

const QBitmap& KeyLegend::SilhouetteFor(qreal ratio) const {
    const int scale = ScaleFor(ratio);
    Drawing& drawing = m_Drawings[scale - 1];
    if (drawing.Silhouette.isNull() && !drawing.Source.isNull()) {
        const QImage& source = drawing.Source;
        const QRgb key = m_Transparent.rgb();
        QImage silhouette(source.size(), QImage::Format_Mono);
        silhouette.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 = set
        silhouette.fill(0);
        for (int y = 0; y < source.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                if (line[x] != key && qGray(line[x]) < 128) silhouette.setPixel(x, y, 1);
            }
        }
        drawing.Silhouette = QBitmap::fromImage(silhouette);
        drawing.Silhouette.setDevicePixelRatio(scale);
    }
    return drawing.Silhouette;
}

const KeyLegend& KeyLegendOfResource(int resource_id) {
    // Keys hold on to their legends: a legend never moves once made.
    static std::unordered_map<int, KeyLegend> pictures;
    auto found = pictures.find(resource_id);
    if (found != pictures.end()) return found->second;
    return pictures.emplace(resource_id, KeyLegend::OfResource(resource_id)).first->second;
}

QFont KeyCaptionFont(const QPaintDevice& device, const QString& caption, const QFont& font, int key_width) {
    return CaptionLayoutFor(device, device.devicePixelRatioF(), caption, font, key_width, QRect(0, 0, key_width, 1))
        .Font;
}

void DrawKeyFace(QPainter& painter, const QPaintDevice& device, const QRect& key, const KeyFace& face,
                 const QFont& font, const KeyColours& colours) {
    QRect r = key;
    if (face.Focused) {
        Frame(painter, r, FocusFrameColour);
        r.adjust(1, 1, -1, -1);
    }
    const QColor ground = face.Lit ? colours.Text : colours.Face;
    painter.fillRect(r, ground);
    if (face.Lit) {
        Frame(painter, r.adjusted(LitBorderWidth, LitBorderWidth, -LitBorderWidth, -LitBorderWidth), colours.Face);
    } else {
        DrawBorder(painter, r, face.Pressed, colours);
    }

    QRect c = key;
    const bool pictured = face.Picture != nullptr && !face.Picture->IsNull();
    if (pictured) {
        const double zoom = face.Zoom;
        const auto zoomed = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
        const QSize size(zoomed(face.Picture->Size().width()), zoomed(face.Picture->Size().height()));
        QPoint at(key.left() + (key.width() - size.width()) / 2, key.top() + (key.height() - size.height()) / 2);
        if (!face.Caption.isEmpty()) {
            at.setY(key.top() + zoomed(PictureTopUnderCaption));
            c = QRect(QPoint(key.left(), key.top() + zoomed(CaptionStripTop)),
                      QPoint(key.right(), key.top() + zoomed(CaptionStripBottom) - 1));
        }
        if (face.Pressed) at += QPoint(1, 1);
        if (zoom == 1.0) {
            DrawPicture(painter, key, *face.Picture, at, face, colours);
        } else {
            // The picture alone through a scaled painter, which also picks
            // the drawing for the ratio it lands at.
            // The key in the scaled coordinates: the translation and the
            // scale undone, and only those (a key drawn into its own picture
            // has the painter moved to its place besides).
            const QTransform to_picture = QTransform::fromTranslate(at.x(), at.y()).scale(zoom, zoom);
            const QRectF clip = to_picture.inverted().mapRect(QRectF(key));
            painter.save();
            painter.setWorldTransform(to_picture, true);
            DrawPicture(painter, clip.toAlignedRect(), *face.Picture, QPoint(), face, colours);
            painter.restore();
        }
    }
    if (!face.Caption.isEmpty()) {
        // Measured where it is drawn, the same for every key at any place.
        const CaptionLayout& layout = CaptionLayoutFor(device, EffectiveRatio(painter), face.Caption, font, key.width(),
                                                       c.translated(-key.topLeft()));
        DrawCaption(painter, c, layout, face, colours);
    }
    if (face.Focused) DrawFocusRectangle(painter, r.adjusted(3, 3, -3, -3), ground);
}
