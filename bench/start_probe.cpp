// Starts the program's window as the program does (RunWindow, on a simulated
// keyboard) and quits as soon as the window has been painted once and the
// event loop runs: what a user waits for at start. Says when each phase
// ended (shown_stamp.h), so that a regression shows where it comes from.
#include <memory>
#include <optional>

#include "shown_stamp.h"

#include "app/window_start.h"
#include "device/simulated_keyboard.h"
#include "session/keyboard_source.h"

int main(int argc, char* argv[]) {
    const CommandPlatforms platforms{
        nullptr,
        [] { return std::make_unique<SimulatedKeyboard>(); },
        nullptr,
    };
    std::optional<QuitAfterFirstPaint> quit;
    const WindowStartWatch watch{ReportPhase, [&quit](QWidget& window) { quit.emplace(window); }};
    return RunWindow(argc, argv, KeyboardChoice{true, std::nullopt}, platforms, watch);
}
