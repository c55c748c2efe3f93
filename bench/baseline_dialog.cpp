// The yardstick for start-up: a bare Qt dialog program that shows one small
// dialog and quits once it has been painted.
#include <QApplication>
#include <QDialog>
#include <QLabel>

#include "shown_stamp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ReportPhase("application");
    QDialog dialog;
    QLabel label(QStringLiteral("Quillo"), &dialog);
    dialog.setWindowTitle(QStringLiteral("Quillo"));
    const QuitAfterFirstPaint quit(dialog);
    dialog.show();
    return app.exec();
}
