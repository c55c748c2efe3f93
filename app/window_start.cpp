#include "app/window_start.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/font_warm_up.h"
#include "app/standard_streams.h"
#include "cli/command_line.h"
#include "device/simulated_keyboard.h"
#include "quillo_version.h"
#include "session/keyboard_source.h"
#include "support/exit_code.h"
#include "support/held_signals.h"
#include "ui/main_window.h"
#include "ui/plug_signal.h"
#include "ui/program_resources.h"
#include "ui/qt_values.h"
#include "ui/translations.h"

namespace {

constexpr const char* HowToStart =
    "Start Quillo from a desktop session (X11 or Wayland: DISPLAY or WAYLAND_DISPLAY set),\n"
    "or under a virtual X server:\n"
    "  xvfb-run -a quillo\n"
    "The commands work without a display: quillo --help lists them.\n";

constexpr const char* NoFontsMessage =
    "quillo: no fonts were found, so the window shows no text; install a font package\n"
    "(for example: apt-get install fonts-dejavu-core) and start Quillo again.\n";

// Whether fontconfig, where Qt finds its fonts, knows not one font. (Qt's
// own list is never empty: it holds fontconfig's aliases, Sans Serif and
// the like, with or without a font behind them.)
bool NoFontInstalled() {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern != nullptr && family != nullptr ? FcFontList(nullptr, pattern, family) : nullptr;
    const bool none = fonts != nullptr && fonts->nfont == 0;
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    if (family != nullptr) FcObjectSetDestroy(family);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return none;
}

// The variables that choose the display, as they are set.
std::string DisplaySettings() {
    std::string text;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        if (!text.empty()) text += ", ";
        text += std::string(name) + "=" + value;
    }
    return text;
}

// Qt's messages while the application object is made. Qt ends with qFatal
// when no platform plugin starts; its text blames the installation, so the
// handler says what is wrong instead and leaves before Qt aborts.
class DisplayOpening {
public:
    DisplayOpening() { m_Previous = qInstallMessageHandler(&DisplayOpening::Handle); }
    ~DisplayOpening() {
        qInstallMessageHandler(m_Previous);
        // The messages of a start that went well go where they always do.
        for (const Message& message : m_Messages) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.Category.c_str());
            if (m_Previous != nullptr) m_Previous(message.Type, context, message.Text);
        }
        m_Messages.clear();
    }
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

private:
    struct Message {
        QtMsgType Type;
        std::string Category;
        QString Text;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtFatalMsg) {
            m_Messages.push_back({type, context.category != nullptr ? context.category : "", text});
            return;
        }
        std::string said = "quillo: the display could not be opened (" + DisplaySettings() + ").\n";
        said += HowToStart;
        for (const Message& message : m_Messages) {
            said += "Qt said: ";
            if (!message.Category.empty() && message.Category != "default") said += message.Category + ": ";
            said += message.Text.toStdString() + "\n";
        }
        std::fputs(said.c_str(), stderr);
        // The half-made application must not run its destructors.
        std::_Exit(ExitNoDisplay);
    }

    QtMessageHandler m_Previous = nullptr;
    static inline std::vector<Message> m_Messages;
};

// The name a shell gives the signals that end the window.
const char* SignalName(int signal_number) {
    switch (signal_number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

// Says on stderr which pages' edits a signal ends unsaved; nothing when none.
void TellDroppedEdits(int signal_number, const QStringList& sizes) {
    if (sizes.isEmpty()) return;
    const std::string said = std::string("quillo: ended by ") + SignalName(signal_number) + ": the edits on " +
                             sizes.join(QStringLiteral(", ")).toStdString() +
                             " were neither written to the keyboard nor saved to a key-map file, and are dropped; "
                             "nothing was saved.\n";
    std::fputs(said.c_str(), stderr);
    // The process ends by the signal, past any buffer stderr may have been given.
    std::fflush(stderr);
}

}  // namespace

int RunWindow(int& argc, char** argv, const KeyboardChoice& choice, const CommandPlatforms& platforms,
              const WindowStartWatch& watch) {
    const auto phase = [&watch](const char* name) {
        if (watch.PhaseEnded) watch.PhaseEnded(name);
    };
    if (DisplaySettings().empty()) {
        std::fputs("quillo: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n", stderr);
        std::fputs(HowToStart, stderr);
        return ExitNoDisplay;
    }
    // Before any thread: every thread made from here on holds the signals,
    // which end the window only between two of its steps, never between
    // two reports of a table (they arrive through the event loop).
    SignalInbox signal_inbox;
    std::optional<int> ended_by;
    // The fonts are got ready beside the display's opening and the window's
    // making. The warm-up ends (its thread joined) before the application:
    // a start that stops early must not pull the font database from under it.
    std::unique_ptr<QApplication> app;
    FontWarmUp font_warm_up;
    {
        const DisplayOpening opening;
        app = std::make_unique<QApplication>(argc, argv);
    }
    font_warm_up.ApplicationMade();
    phase("application");
    // The session bus is connected on this thread, when the accessibility
    // bridge first asks for it while the window is made (the menu bar then
    // finds it). Connected on a second thread it was no quicker where a bus
    // runs, and where none runs, D-Bus's attempt to start one (a fork of the
    // whole process) on a second thread held this one up by two milliseconds.
    QApplication::setApplicationName(QStringLiteral("quillo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillo"));
    QApplication::setApplicationVersion(ToQString(ProgramVersion));
    // The window speaks the desktop's language (the commands never come here:
    // their output stays as written, for scripts).
    const WindowTranslations translations(ProcessLanguage());

    // The log comes after the display, so a window that cannot open leaves none.
    KeyboardSource keyboards(choice, platforms);
    if (std::optional<int> failed = keyboards.Open(StandardError)) return *failed;
    std::unique_ptr<PlugSignal> plug_signal;
    if (keyboards.Simulated() != nullptr) plug_signal = std::make_unique<PlugSignal>(*keyboards.Simulated());

    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());
    int exit = ExitSuccess;
    MainWindow* shown_window = nullptr;  // while the window is up
    std::optional<QSocketNotifier> signal_notifier;
    if (signal_inbox.Descriptor() >= 0) {
        signal_notifier.emplace(signal_inbox.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&*signal_notifier, &QSocketNotifier::activated, [&signal_inbox, &ended_by, &shown_window] {
            if (const std::optional<int> signal_number = signal_inbox.Take(); signal_number && !ended_by) {
                ended_by = signal_number;
                // As the signal's default action would, nothing is asked: a
                // logout or a service stop cannot answer. Nor is anything
                // saved where the user did not choose to; but the edits
                // that go are named, where the one who sent it can read it.
                if (shown_window != nullptr) TellDroppedEdits(*signal_number, shown_window->UnsafeEditSizes());
                QApplication::exit(128 + *signal_number);
            }
        });
    }
    std::optional<std::string> chosen;
    if (choice.Device) {
        std::ostringstream why;
        chosen = KeyboardAtDevice(keyboards.Keyboards(), DefaultKeyboardIds, *choice.Device, why);
        if (!chosen) {
            std::fputs(why.str().c_str(), stderr);
            return keyboards.Finish(ExitNoKeyboard, StandardError);
        }
    }
    {
        MainWindow window(keyboards.Keyboards());
        shown_window = &window;
        if (chosen) window.ChooseKeyboard(*chosen);
        phase("constructed");
        // Decided before the first frame, so that it is the final one.
        if (const QScreen* screen = window.screen()) window.ZoomToFitScreen(screen->availableGeometry());
        if (watch.Showing) watch.Showing(window);
        window.show();
        phase("page built");
        // Without a single font Qt draws every text as nothing, and says nothing.
        QTimer::singleShot(0, [] {
            if (NoFontInstalled()) std::fputs(NoFontsMessage, stderr);
        });
        exit = QApplication::exec();
        shown_window = nullptr;
    }
    signal_notifier.reset();
    plug_signal.reset();
    exit = keyboards.Finish(exit, StandardError);
    if (ended_by) EndBySignal(*ended_by);
    return exit;
}
