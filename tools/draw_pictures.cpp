// Draws the program's pictures into the resources folder: the 37 legend
// pictures of the upper keyboard, the drag cursor and the program icon.
// Run by hand when a picture changes; the PNG files are committed.
//
//   draw_pictures <resources folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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
        const QString path = folder.filePath(QStringLiteral("pictures/%1.png").arg(picture.ResourceId));
        if (!drawn || !image.save(path)) {
            std::fprintf(stderr, "picture %d not drawn\n", picture.ResourceId);
            return false;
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
    for (int size : {32, 48}) {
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
    if (!folder.mkpath(QStringLiteral("pictures")) || !folder.mkpath(QStringLiteral("cursor"))) return 1;
    if (!DrawLegendPictures(folder) || !DrawCursorAndIcons(folder)) return 1;
    return 0;
}
