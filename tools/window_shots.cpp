// Renders the main window on every keyboard size into PNG files, for the
// README and for checking the look against the layout tables; in the
// language the environment chooses, as the program does (LANGUAGE=en).
//   window_shots OUTPUT_FOLDER
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "ui/keyboard_status_line.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const WindowTranslations translations(ProcessLanguage());
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    SimulatedKeyboard keyboard(false);
    MainWindow window(keyboard);
    window.show();
    // The status line takes its first look once the window was drawn.
    const QDeadlineTimer deadline(5000);
    while (window.StatusLine()->Text().isEmpty() && !deadline.hasExpired()) {
        window.repaint();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        window.ShowSize(info.Size);
        QApplication::processEvents();
        const QString name = folder + QStringLiteral("/quillo-%1.png").arg(ToQString(info.Caption));
        if (!window.grab().save(name)) return 1;
    }
    return 0;
}
