/*
 * Builds the application, then its style and icon, then the window, and runs the event loop.
 * ProgramIcon reads the screen ratio from the application object, so it must come after it.
 */
#include "ui/quillo_app.h"

#include <QApplication>

#include "quillo_version.h"
#include "ui/main_window.h"
#include "ui/program_resources.h"
#include "ui/qt_text.h"

int QuilloApp::InitInstance(int& argc, char** argv, HidPlatform& platform) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillo"));
    QApplication::setApplicationVersion(ToQString(ProgramVersion));
    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());
    MainWindow window(platform);
    window.show();
    return app.exec();
}
