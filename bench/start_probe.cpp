// Starts the real main window with its five pages and quits as soon as the
// window has been painted once and the event loop runs: what a user waits
// for at start. Says when each phase ended (shown_stamp.h), so that a
// regression shows where it comes from.
#include <QApplication>

#include <memory>

#include "shown_stamp.h"

#include "app/backing_store_warm_up.h"
#include "app/font_warm_up.h"
#include "app/window_start.h"

#include "device/simulated_keyboard.h"
#include "ui/main_window.h"
#include "ui/program_resources.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
    // As the program starts its window: the heaps widened ahead, the fonts
    // got ready beside it (the warm-up ending before the application), the
    // pixels made ready as it is shown.
    WidenHeapsAhead();
    std::unique_ptr<QApplication> application;
    FontWarmUp font_warm_up;
    application = std::make_unique<QApplication>(argc, argv);
    font_warm_up.ApplicationMade();
    ReportPhase("application");
    // The language the environment chooses, as the program loads it
    // (LANGUAGE=en or LANG=zh_CN.UTF-8 to measure either).
    const WindowTranslations translations(ProcessLanguage());
    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());
    SimulatedKeyboard keyboard;
    MainWindow window(keyboard);
    ReportPhase("constructed");
    const QuitAfterFirstPaint quit(window);
    // Showing builds the shown page.
    const BackingStoreWarmUp first_frame(window);
    window.show();
    ReportPhase("page built");
    return QApplication::exec();
}
