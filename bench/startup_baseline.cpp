// The yardstick of the start-up measure on X (startup_ratio.sh): the least Qt
// Widgets program with a dialog of Quillo's window size, five radio buttons and
// a label; what any Qt dialog program pays to show its window. Unlike
// baseline_dialog it stays open until firstpaint ends it, so that all of its
// painting is timed.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Baseline"));
    dialog.resize(1097, 679);
    const char* sizes[] = {"120Key", "108Key", "98Key", "87Key", "61Key"};
    for (int i = 0; i < 5; ++i) (new QRadioButton(QString::fromLatin1(sizes[i]), &dialog))->move(87 + 75 * i, 625);
    (new QLabel(QStringLiteral("Key Before Remap"), &dialog))->move(20, 20);
    dialog.show();
    return app.exec();
}
