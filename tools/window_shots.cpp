// Renders the main window on every keyboard size into PNG files, for the
// README and for checking the look against the layout tables.
//   window_shots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    SimulatedKeyboard keyboard(false);
    MainWindow window(keyboard);
    window.show();
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        window.ShowSize(info.Size);
        QApplication::processEvents();
        const QString name = folder + QStringLiteral("/quillo-%1.png").arg(ToQString(info.Caption));
        if (!window.grab().save(name)) return 1;
    }
    return 0;
}
