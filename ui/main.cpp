#include <QApplication>
#include <QLabel>

// Placeholder window until the layout pages land.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quillo"));
    label.setWindowTitle(QStringLiteral("Quillo"));
    label.show();
    return app.exec();
}
