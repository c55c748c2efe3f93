// The yardstick for start-up: a bare Qt dialog program that shows one small
// dialog and quits as soon as its event loop runs.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "shown_stamp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    QLabel label(QStringLiteral("Quillo"), &dialog);
    dialog.setWindowTitle(QStringLiteral("Quillo"));
    dialog.show();
    QTimer::singleShot(0, &app, [] {
        ReportShown();
        QApplication::quit();
    });
    return app.exec();
}
