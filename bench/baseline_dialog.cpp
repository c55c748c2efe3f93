// The yardstick for start-up: the least Qt Widgets program with a dialog of
// Quillo's window size, five radio buttons and a label; what any Qt dialog
// program pays to show its window.
//
//   baseline_dialog                     stays open until firstpaint ends it
//                                       (startup_ratio.sh), so that all of its
//                                       painting is timed
//   baseline_dialog --quit-after-paint  tells its phases on standard output
//                                       and quits once painted (bench_window_start)
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>

#include <cstring>
#include <optional>

#include "shown_stamp.h"

int main(int argc, char* argv[]) {
    const bool quit_after_paint = argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0;
    QApplication app(argc, argv);
    if (quit_after_paint) ReportPhase("application");
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Baseline"));
    dialog.resize(1097, 679);
    const char* sizes[] = {"120Key", "108Key", "98Key", "87Key", "61Key"};
    for (int i = 0; i < 5; ++i) (new QRadioButton(QString::fromLatin1(sizes[i]), &dialog))->move(87 + 75 * i, 625);
    (new QLabel(QStringLiteral("Key Before Remap"), &dialog))->move(20, 20);
    std::optional<QuitAfterFirstPaint> quit;
    if (quit_after_paint) quit.emplace(dialog);
    dialog.show();
    return app.exec();
}
