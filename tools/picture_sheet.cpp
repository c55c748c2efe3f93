// Renders every pictured key of the upper keyboard onto one sheet, to look at
// the legends as the user sees them: each key at rest, pressed, with the
// keyboard focus and disabled, then the bare picture, all scaled up.
//
//   picture_sheet <output.png> [zoom, default 3] [first key, count]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "layouts/key_pictures.h"
#include "ui/keyboard_view.h"
#include "ui/picture_registry.h"
#include "ui/qt_values.h"

namespace {

// Key widths in dialog units on the base layout; every other key is 19 wide.
struct KeyWidth {
    std::string_view Caption;
    int Units;
};
constexpr KeyWidth Widths[] = {
    {"Esc", 27}, {"Ins", 24}, {"Home", 24}, {"Del", 24},        {"Left", 24},        {"Down", 24},     {"Right", 24},
    {"Up", 24},  {"Tab", 29}, {"Caps", 38}, {"Left Shift", 47}, {"Right Shift", 50}, {"Left Win", 35}, {"Space", 88},
};

int KeyWidthPixels(std::string_view caption) {
    int units = 19;
    for (const KeyWidth& width : Widths) {
        if (width.Caption == caption) units = width.Units;
    }
    return static_cast<int>(std::lround(units * 1.5));
}

constexpr int KeyHeight = 31;  // 19 vertical dialog units
constexpr int Gap = 6;
constexpr int Columns = 5;  // rest, pressed, focus, disabled, bare picture
constexpr int ColumnWidth = 140;

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_sheet <output.png> [zoom]\n");
        return 2;
    }
    const int zoom = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    auto pictures = BeforeKeyPictures();
    if (argc > 4) {
        const size_t first = std::min<size_t>(std::strtoul(argv[3], nullptr, 10), pictures.size());
        pictures =
            pictures.subspan(first, std::min<size_t>(std::strtoul(argv[4], nullptr, 10), pictures.size() - first));
    }
    QImage sheet(Columns * ColumnWidth, static_cast<int>(pictures.size()) * (KeyHeight + Gap) + Gap,
                 QImage::Format_RGB32);
    sheet.fill(QColor(255, 255, 255));

    QWidget host;
    host.resize(200, 100);
    host.show();
    int y = Gap;
    for (const KeyPicture& picture : pictures) {
        for (int column = 0; column < Columns - 1; ++column) {
            // One keyboard of one key, the key filling it.
            const QRect place(0, 0, KeyWidthPixels(picture.Caption), KeyHeight);
            KeyboardView view(&host);
            view.SetKeys({{place, ToQString(picture.Caption)}});
            view.SetPictureById(0, picture.ResourceId);
            view.resize(place.size());
            view.show();
            if (column == 1) view.SetHeldDown(0, true);
            if (column == 2) {
                view.SetFocusKey(0);
            } else {
                view.setFocusPolicy(Qt::NoFocus);  // the window would hand its focus to the first keyboard
            }
            if (column == 3) view.setEnabled(false);
            app.processEvents();
            QPainter painter(&sheet);
            painter.drawImage(column * ColumnWidth + Gap, y, view.grab(place).toImage());
        }
        QPainter painter(&sheet);
        painter.drawImage((Columns - 1) * ColumnWidth + Gap, y + 4, LoadPictureResource(picture.ResourceId));
        y += KeyHeight + Gap;
    }
    const QImage zoomed = sheet.scaled(sheet.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return zoomed.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
