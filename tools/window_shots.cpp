// Renders the main window on every keyboard size into PNG files, for the
// README and for checking the look against the layout tables, and Test Keys
// (quillo-key-tester.png: "120Key", a written map that puts Left Ctrl on
// Caps, Left Ctrl pressed); in the language the environment chooses, as the
// program does (LANGUAGE=en). With --dark, under Fusion with a dark palette,
// as on a dark desktop, with an Fn-layer edit shown.
//   window_shots OUTPUT_FOLDER [--dark]
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QAbstractButton>
#include <QPalette>
#include <QPixmap>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "ui/key_tester.h"
#include "ui/keyboard_status_line.h"
#include "ui/main_window.h"
#include "ui/qt_values.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool dark = argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("--dark");
    if (dark) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette palette(QColor(53, 53, 53));  // the button colour; light, mid and dark follow from it
        palette.setColor(QPalette::Window, QColor(53, 53, 53));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(35, 35, 35));
        palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::ToolTipBase, QColor(35, 35, 35));
        palette.setColor(QPalette::ToolTipText, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(QPalette::HighlightedText, Qt::black);
        palette.setColor(QPalette::Link, QColor(90, 160, 255));
        QApplication::setPalette(palette);
    }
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
        const QString name =
            folder + QStringLiteral("/quillo-%1%2.png").arg(ToQString(info.Caption), dark ? "-dark" : "");
        if (!window.grab().save(name)) return 1;
    }

    if (dark) {
        // Edits in both layers: red captions, then Fn pictures on the lower keys.
        constexpr int Caps = 51, Ctrl = 76, F9 = 9, F5 = 5, Tab = 37, Q = 38;
        window.ShowSize(LayoutSize::Key120);
        LayoutPage& page = window.Page(LayoutSize::Key120);
        page.DropKey(Caps, {Ctrl}, false);
        if (!window.grab().save(folder + QStringLiteral("/quillo-120Key-dark-std.png"))) return 1;
        page.Button(PageControl::FnLayer)->click();
        page.DropKey(F9, {Tab}, false);
        page.DropKey(F5, {Q}, false);
        QApplication::processEvents();
        if (!window.grab().save(folder + QStringLiteral("/quillo-120Key-dark-fn.png"))) return 1;
        return 0;
    }

    RemapEditor editor(PageRemapKeys());
    editor.Drop(Layer::Std, KeyMapIndexOfLabel(PageRemapKeys(), "Ctrl"), KeyMapIndexOfLabel(PageRemapKeys(), "Caps"));
    KeyTester::WrittenTables tables;
    tables.Std = editor.StdTable();
    tables.StdRecorded = true;
    LastWrittenLookup written;
    written.State = LastWrittenLookup::Kind::Found;
    written.Record.Size = "120Key";
    written.Record.WrittenAt = 1797320520;  // a fixed time, so that the picture stays the same
    const QString source =
        ToQString(LastWrittenSummary(written, LastWrittenLookup{}, CoreTranslator("DeviceMessages")));
    KeyTester tester(LayoutSize::Key120, tables, source, &window);
    tester.show();
    constexpr std::uint32_t LeftCtrlScanCode = 29 + 8;  // KEY_LEFTCTRL under X11
    tester.TestPress(LeftCtrlScanCode);
    QApplication::processEvents();
    if (!tester.grab().save(folder + QStringLiteral("/quillo-key-tester.png"))) return 1;
    return 0;
}
