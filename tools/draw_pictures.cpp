// Draws the program's pictures into the resources folder: the 37 legend
// pictures of the upper keyboard, the drag cursor and the program icon.
// Run by hand when a picture changes; the PNG files are committed.
//
//   draw_pictures <resources folder>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/key_pictures.h"
#include "tools/pixel_font.h"

namespace {

// The key face the pictures sit on. Pictures are drawn whole (they have no
// transparent pixels), so their ground matches the usual button face.
const QColor FaceColour(240, 240, 240);

QColor ArtColour(char code) {
    switch (code) {
    // clang-format off
    case '#': return QColor(0, 0, 0);
    case 'b': return QColor(30, 90, 200);
    case 'w': return QColor(255, 255, 255);
    case 'l': return QColor(190, 190, 190);
    case 'y': return QColor(250, 200, 0);
    default: return FaceColour;
        // clang-format on
    }
}

using Art = std::vector<std::string>;

// Pictures that show a symbol, pixel by pixel ('.' is the face).
const std::map<int, Art>& SymbolArt() {
    static const std::map<int, Art> art{
        // clang-format off
        {149, {"..############..", "..#bbbbbbbbbb#..", "..#bwwbbbbbbb#..", "..#bwbbbbbbbb#..",
               "..#bbbbbbbbbb#..", "..#bbbbbbbbbb#..", "..############..", "......####......",
               "....########....", "................"}},
        {152, {"................", "..####....###...", ".#b##b#..#www#..", "#bb##bb#.#www#..",
               "########.#www#..", "#bb##bb#..####..", ".#b##b#......##.", "..####........##",
               "................", "................"}},
        {150, {"................", "..############..", "..#llllll#yyy#..", "..#llllll#yyy#..",
               "..#llllll#####..", "..#llllllllll#..", "..#llllllllll#..", "..#llllllllll#..",
               "..############..", "................"}},
        {151, {".....#########..", ".....#########..", ".....#.......#..", ".....#.......#..",
               ".....#.......#..", ".....#.......#..", "..####....####..", ".#####...#####..",
               ".#####...#####..", "..###.....###..."}},
        {139, {"................", "..##....#...#...", "..##...##..##...", "..##..###.###...",
               "..##.########...", "..##..###.###...", "..##...##..##...", "..##....#...#...",
               "................", "................"}},
        {140, {"................", "...#...#....##..", "...##..##...##..", "...###.###..##..",
               "...########.##..", "...###.###..##..", "...##..##...##..", "...#...#....##..",
               "................", "................"}},
        {142, {"................", "...##....##.##..", "...###...##.##..", "...####..##.##..",
               "...#####.##.##..", "...####..##.##..", "...###...##.##..", "...##....##.##..",
               "................", "................"}},
        {141, {"................", "....########....", "....########....", "....########....",
               "....########....", "....########....", "....########....", "....########....",
               "....########....", "................"}},
        {153, {"................", ".......#........", "......##.#....#.", ".#######..#..#..",
               ".#######...##...", ".#######...##...", ".#######..#..#..", "......##.#....#.",
               ".......#........", "................"}},
        {154, {"................", ".......#........", "......##........", ".#######........",
               ".#######.######.", ".#######.######.", ".#######........", "......##........",
               ".......#........", "................"}},
        {155, {"................", ".......#........", "......##...##...", ".#######...##...",
               ".#######.######.", ".#######.######.", ".#######...##...", "......##...##...",
               ".......#........", "................"}},
        {156, {"................", ".....##.........", ".....##.........", ".....##.........",
               ".....##.........", ".....##.........", ".....##.........", ".....#######....",
               ".....#######....", "................"}},
        {179, {".........................", "..............####.......", "............####.........",
               "..........####...........", "........####.............", "........####.............",
               "..........####...........", "............####.........", "..............####.......",
               "........................."}},
        {163, {"...............", "...####........", ".....####......", ".......####....", ".........####..",
               ".......####....", ".....####......", "...####........", "..............."}},
        {182, {".....##.....", "....####....", "...######...", "..########..", ".....##.....", ".....##.....",
               ".....##....."}},
        {162, {"....#..........", "...##..........", "..###..........", ".#############.",
               ".#############.", "..###..........", "...##..........", "....#.........."}},
        {175, {".....###.....", ".....###.....", ".....###.....", "..#########..", "...#######...",
               "....#####....", ".....###.....", "......#......"}},
        {164, {"........#....", "........##...", "........###..", ".###########.", ".###########.",
               "........###..", "........##...", "........#...."}},
        {171, {"................", ".......##.......", ".......##.......", ".......##.......",
               ".......##.......", ".......##.......", ".......##.......", ".......##.......",
               ".......##.......", ".......##.......", "................"}},
        {178, {".....#####.....", "....##...##....", "....#.....#....", "...#########...", "...#########...",
               "...####.####...", "...####.####...", "...#########...", "...#########...",
               "..............."}},
        // clang-format on
    };
    return art;
}

bool DrawArt(QImage& image, const Art& art) {
    if (static_cast<int>(art.size()) != image.height()) return false;
    for (int y = 0; y < image.height(); ++y) {
        if (static_cast<int>(art[y].size()) != image.width()) return false;
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, ArtColour(art[y][x]));
    }
    return true;
}

// Sets the text in the pixel font, centred on its ink in both directions.
bool DrawPixelText(QImage& image, std::string_view text) {
    int width = 0;
    int first_row = PixelGlyphRows;
    int last_row = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const PixelGlyph* glyph = FindPixelGlyph(text[i]);
        if (glyph == nullptr) {
            std::fprintf(stderr, "no glyph for '%c'\n", text[i]);
            return false;
        }
        width += glyph->Width + (i > 0 ? PixelGlyphGap : 0);
        for (int row = 0; row < PixelGlyphRows; ++row) {
            if (std::string_view(glyph->Rows[row]).find('#') == std::string_view::npos) continue;
            first_row = std::min(first_row, row);
            last_row = std::max(last_row, row);
        }
    }
    const int ink_height = last_row - first_row + 1;
    if (width > image.width() || ink_height > image.height()) {
        std::fprintf(stderr, "\"%.*s\" needs %dx%d\n", int(text.size()), text.data(), width, ink_height);
        return false;
    }
    int x = (image.width() - width) / 2;
    const int y = (image.height() - ink_height) / 2 - first_row;
    for (char character : text) {
        const PixelGlyph* glyph = FindPixelGlyph(character);
        for (int row = 0; row < PixelGlyphRows; ++row) {
            for (int column = 0; column < glyph->Width; ++column) {
                if (glyph->Rows[row][column] == '#') image.setPixelColor(x + column, y + row, Qt::black);
            }
        }
        x += glyph->Width + PixelGlyphGap;
    }
    return true;
}

// The text at two or three times the pixel font's size, where an outline
// font has the pixels to show its shapes: DejaVu Sans (Debian's
// fonts-dejavu-core, which the build's packages bring), its capitals as tall
// as the pixel font's times the scale, the baseline on a whole pixel,
// centred on its ink as the pixel text is, and narrowed where it would be
// wider than the picture.
bool DrawOutlineText(QImage& image, std::string_view text, int scale) {
    QFont font(QStringLiteral("DejaVu Sans"));
    if (QFontInfo(font).family() != font.family()) {
        std::fprintf(stderr, "DejaVu Sans is not installed\n");
        return false;
    }
    constexpr int PixelCapitalRows = 7;
    font.setPixelSize(100);
    const qreal size = 100.0 * PixelCapitalRows * scale / QFontMetricsF(font).capHeight();
    font.setPixelSize(qRound(size));
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString string = QString::fromLatin1(text.data(), static_cast<int>(text.size()));
    QPainterPath path;
    path.addText(0, 0, font, string);
    const QRectF ink = path.boundingRect();
    const qreal narrow = std::min<qreal>(1.0, image.width() / ink.width());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal baseline = std::round((image.height() - ink.height()) / 2 - ink.top());
    painter.translate((image.width() - ink.width() * narrow) / 2 - ink.left() * narrow, baseline);
    painter.scale(narrow, 1);
    painter.fillPath(path, Qt::black);
    return true;
}

// The symbols whose slopes and curves a finer grid can show, drawn as shapes
// in the pixels of the design (a unit is one pixel of the picture at its own
// size; a pixel's square runs from x to x + 1). The finer drawings are made
// from these; the symbols drawn with straight edges alone (a screen, a box, a
// square, an angle, a bar) are pixel art at any size and are drawn
// enlarged, every pixel a square of pixels.
void Fill(QPainter& painter, const QRectF& rect, const QColor& colour = Qt::black) { painter.fillRect(rect, colour); }

void Shape(QPainter& painter, std::initializer_list<QPointF> points, const QColor& colour = Qt::black) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    painter.fillPath(path, colour);
}

void Oval(QPainter& painter, const QRectF& rect, const QColor& colour = Qt::black) {
    QPainterPath path;
    path.addEllipse(rect);
    painter.fillPath(path, colour);
}

void Stroke(QPainter& painter, const QPainterPath& path, qreal width) {
    painter.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void Stroke(QPainter& painter, QPointF from, QPointF to, qreal width) {
    QPainterPath path(from);
    path.lineTo(to);
    Stroke(painter, path, width);
}

// A loudspeaker: the box and its cone.
void Loudspeaker(QPainter& painter) { Shape(painter, {{1, 3}, {6, 3}, {8, 1}, {8, 9}, {6, 7}, {1, 7}}); }

using SymbolDrawing = void (*)(QPainter&);

const std::map<int, SymbolDrawing>& SymbolDrawings() {
    static const std::map<int, SymbolDrawing> drawings{
        // clang-format off
        {139, [](QPainter& p) {  // previous track
            Fill(p, {2, 1, 2, 7});
            Shape(p, {{9, 1}, {9, 8}, {5, 4.5}});
            Shape(p, {{13, 1}, {13, 8}, {9, 4.5}});
        }},
        {140, [](QPainter& p) {  // next track
            Shape(p, {{3, 1}, {3, 8}, {7, 4.5}});
            Shape(p, {{7, 1}, {7, 8}, {11, 4.5}});
            Fill(p, {12, 1, 2, 7});
        }},
        {142, [](QPainter& p) {  // play and pause
            Shape(p, {{3, 1}, {4.5, 1}, {8, 4.5}, {4.5, 8}, {3, 8}});
            Fill(p, {9, 1, 2, 7});
            Fill(p, {12, 1, 2, 7});
        }},
        {153, [](QPainter& p) {  // loudspeaker with a cross
            Loudspeaker(p);
            Stroke(p, {9.3, 2.3}, {14.7, 7.7}, 1.2);
            Stroke(p, {14.7, 2.3}, {9.3, 7.7}, 1.2);
        }},
        {154, [](QPainter& p) {  // loudspeaker with a minus sign
            Loudspeaker(p);
            Fill(p, {9, 4, 6, 2});
        }},
        {155, [](QPainter& p) {  // loudspeaker with a plus sign
            Loudspeaker(p);
            Fill(p, {9, 4, 6, 2});
            Fill(p, {11, 2, 2, 6});
        }},
        {151, [](QPainter& p) {  // a musical note: two heads on a beam
            Fill(p, {5, 0, 9, 2});
            Fill(p, {5, 2, 1, 6});
            Fill(p, {13, 2, 1, 6});
            Oval(p, {1, 6, 5, 4});
            Oval(p, {9, 6, 5, 4});
        }},
        {152, [](QPainter& p) {  // a globe with a magnifier
            Oval(p, {0, 1, 8, 7});
            Oval(p, {1, 2, 6, 5}, ArtColour('b'));
            Fill(p, {3, 1.5, 2, 6});
            Fill(p, {0.5, 4, 7, 1});
            Oval(p, {9, 1, 5, 5});
            Oval(p, {10, 2, 3, 3}, ArtColour('w'));
            Stroke(p, {12.6, 5.1}, {15.8, 7.9}, 1.3);
        }},
        {179, [](QPainter& p) {  // less-than sign
            Shape(p, {{14, 1}, {18, 1}, {12, 4}, {12, 6}, {18, 9}, {14, 9}, {8, 6}, {8, 4}});
        }},
        {163, [](QPainter& p) {  // greater-than sign
            Shape(p, {{3, 1}, {7, 1}, {13, 4}, {13, 5}, {7, 8}, {3, 8}, {9, 5}, {9, 4}});
        }},
        {182, [](QPainter& p) {  // arrow up
            Shape(p, {{5, 0}, {7, 0}, {10, 3}, {10, 4}, {2, 4}, {2, 3}});
            Fill(p, {5, 4, 2, 3});
        }},
        {162, [](QPainter& p) {  // arrow left
            Shape(p, {{5, 0}, {5, 8}, {1, 5}, {1, 3}});
            Fill(p, {5, 3, 9, 2});
        }},
        {175, [](QPainter& p) {  // arrow down
            Fill(p, {5, 0, 3, 3});
            Shape(p, {{2, 3}, {11, 3}, {11, 3.6}, {7, 8}, {6, 8}, {2, 3.6}});
        }},
        {164, [](QPainter& p) {  // arrow right
            Fill(p, {1, 3, 7, 2});
            Shape(p, {{8, 0}, {8, 8}, {12, 5}, {12, 3}});
        }},
        {178, [](QPainter& p) {  // a padlock
            Fill(p, {3, 3, 9, 6});
            Fill(p, {7, 5, 1, 2}, ArtColour('.'));
            QPainterPath shackle(QPointF(4.5, 3.5));
            shackle.lineTo(4.5, 2.5);
            shackle.arcTo(QRectF(4.5, 0.5, 6, 4), 180, -180);
            shackle.lineTo(10.5, 3.5);
            Stroke(p, shackle, 1.1);
        }},
        // clang-format on
    };
    return drawings;
}

// The picture at scale, made from what it shows: the text in an outline
// font, a symbol from its shapes, else its pixels enlarged.
bool DrawScaled(const KeyPicture& picture, const QImage& design, int scale, QImage& scaled) {
    constexpr std::string_view TextPrefix = "the text ";
    if (scale == 1) {
        scaled = design;
        return true;
    }
    scaled = QImage(design.size() * scale, design.format());
    scaled.fill(FaceColour);
    if (picture.Shows.starts_with(TextPrefix)) {
        return DrawOutlineText(scaled, picture.Shows.substr(TextPrefix.size()), scale);
    }
    if (auto drawing = SymbolDrawings().find(picture.ResourceId); drawing != SymbolDrawings().end()) {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        drawing->second(painter);
        return true;
    }
    scaled = design.scaled(design.size() * scale);  // every pixel a square
    return true;
}

// The scales each legend picture is drawn at: 1 is the design itself, 2 and 3
// are for screens that draw more pixels per point; the program picks the
// nearest one at or above the screen's ratio.
constexpr int LegendScales[] = {1, 2, 3};

QString LegendFileName(int resource_id, int scale) {
    return scale == 1 ? QStringLiteral("pictures/%1.png").arg(resource_id)
                      : QStringLiteral("pictures/%1x/%2.png").arg(scale).arg(resource_id);
}

bool DrawLegendPictures(const QDir& folder) {
    constexpr std::string_view TextPrefix = "the text ";
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        // 24-bit, like the bitmaps the keys were designed with; no alpha.
        QImage image(picture.Width, picture.Height, QImage::Format_RGB888);
        image.fill(FaceColour);
        bool drawn = false;
        if (picture.Shows.starts_with(TextPrefix)) {
            drawn = DrawPixelText(image, picture.Shows.substr(TextPrefix.size()));
        } else if (auto art = SymbolArt().find(picture.ResourceId); art != SymbolArt().end()) {
            drawn = DrawArt(image, art->second);
        }
        for (int scale : LegendScales) {
            const QString path = folder.filePath(LegendFileName(picture.ResourceId, scale));
            QImage scaled;
            if (!drawn || !DrawScaled(picture, image, scale, scaled) || !scaled.save(path)) {
                std::fprintf(stderr, "picture %d not drawn at %dx\n", picture.ResourceId, scale);
                return false;
            }
        }
    }
    return true;
}

// An arrow pointing at the top-left corner, carrying a small key.
QImage DragCursorImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    painter.scale(s, s);

    const QRectF key(13.5, 15.5, 16, 14);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRoundedRect(key, 2.5, 2.5);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(key.adjusted(2, 1.5, -2, -3.5), 1.5, 1.5);

    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 17.5);
    arrow.lineTo(4.5, 13.5);
    arrow.lineTo(7.5, 20.5);
    arrow.lineTo(10, 19.5);
    arrow.lineTo(7, 12.5);
    arrow.lineTo(12.5, 12.5);
    arrow.closeSubpath();
    if (size > 48) {
        // Drawn with thicker lines, the tip's corner is cut off short of the
        // hot spot's pixel unless the outline comes to a point.
        QPen outline = painter.pen();
        outline.setJoinStyle(Qt::MiterJoin);
        painter.setPen(outline);
    }
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return image;
}

// A keyboard key seen from above at a slant: dark sides, light top, a "Q".
QImage IconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    painter.scale(s, s);
    const qreal pen = std::max(1.0 / s, 1.0);

    painter.setPen(QPen(QColor(40, 44, 52), pen));
    painter.setBrush(QColor(88, 96, 110));
    painter.drawRoundedRect(QRectF(3, 5, 58, 56), 9, 9);
    painter.setPen(QPen(QColor(140, 148, 160), pen));
    painter.setBrush(QColor(236, 238, 242));
    const QRectF top(10, 8, 44, 40);
    painter.drawRoundedRect(top, 6, 6);

    if (size >= 24) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(QColor(40, 44, 52));
        painter.drawText(top, Qt::AlignCenter, QStringLiteral("Q"));
    } else {
        // Too small for a letter: a bar where the legend would be.
        painter.fillRect(QRectF(22, 24, 20, 8), QColor(40, 44, 52));
    }
    return image;
}

bool DrawCursorAndIcons(const QDir& folder) {
    // 32 pixels at a ratio of 1, then 1.5, 2 and 3 times that.
    for (int size : {32, 48, 64, 96}) {
        if (!DragCursorImage(size).save(folder.filePath(QStringLiteral("cursor/drag_%1.png").arg(size)))) {
            return false;
        }
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("icons/%1x%1").arg(size);
        if (!folder.mkpath(sub) || !IconImage(size).save(folder.filePath(sub + QStringLiteral("/quillo.png")))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <resources folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const char* sub : {"pictures", "pictures/2x", "pictures/3x", "cursor"}) {
        if (!folder.mkpath(QString::fromLatin1(sub))) return 1;
    }
    if (!DrawLegendPictures(folder) || !DrawCursorAndIcons(folder)) return 1;
    return 0;
}
