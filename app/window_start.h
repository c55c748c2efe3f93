#pragma once

#include <functional>

class QWidget;
struct CommandPlatforms;
struct KeyboardChoice;

// What a caller that times the start (the start-up benchmark) is told: the
// end of each phase ("application", "constructed", "page built") and the
// window, right before it is shown.
struct WindowStartWatch {
    std::function<void(const char* phase)> PhaseEnded;
    std::function<void(QWidget& window)> Showing;
};

// The window face: opens the display, runs the main window until it closes
// and answers the process exit code. choice says whether the keyboards are
// the system's or simulated (and where the simulated one logs), platforms
// makes them.
int RunWindow(int& argc, char** argv, const KeyboardChoice& choice, const CommandPlatforms& platforms,
              const WindowStartWatch& watch = {});
