#include "ui/quillo_app.h"

#include <QApplication>

#include "ui/main_window.h"
#include "ui/program_resources.h"

int QuilloApp::InitInstance(int& argc, char** argv, HidPlatform& platform) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillo"));
    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());
    MainWindow window(platform);
    window.show();
    return app.exec();
}
