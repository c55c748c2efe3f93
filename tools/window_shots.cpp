// Renders the main window on every keyboard size into PNG files, for the
// README and for checking the look against the layout tables, and Test Keys
// (quillo-key-tester.png: "120Key", a written map that puts Left Ctrl on
// Caps, Left Ctrl pressed); in the language the environment chooses, as the
// program does (LANGUAGE=en).
//   window_shots OUTPUT_FOLDER
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>

#include "commands/last_written.h"
#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "ui/key_tester.h"
#include "ui/keyboard_status_line.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
        const QString name = folder + QStringLiteral("/quillo-%1.png").arg(ToQString(info.Caption));
        if (!window.grab().save(name)) return 1;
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
