// Starts the real main window with its five pages and quits as soon as the
// window is shown and the event loop runs: what a user waits for at start.
#include <QApplication>
#include <QTimer>

#include "shown_stamp.h"

#include "device/simulated_keyboard.h"
#include "ui/main_window.h"
#include "ui/program_resources.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The language the environment chooses, as the program loads it
    // (LANGUAGE=en or LANG=zh_CN.UTF-8 to measure either).
    const WindowTranslations translations(ProcessLanguage());
    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());
    SimulatedKeyboard keyboard;
    MainWindow window(keyboard);
    window.show();
    QTimer::singleShot(0, &app, [] {
        ReportShown();
        QApplication::quit();
    });
    return app.exec();
}
