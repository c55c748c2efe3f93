#pragma once

struct CommandPlatforms;
struct KeyboardChoice;

// The window face: opens the display, runs the main window until it closes
// and answers the process exit code. choice says whether the keyboards are
// the system's or simulated (and where the simulated one logs), platforms
// makes them.
int RunWindow(int& argc, char** argv, const KeyboardChoice& choice, const CommandPlatforms& platforms);

// Has the C library widen every thread's heap a megabyte ahead for the rest
// of the process (the window's start calls it first).
void WidenHeapsAhead();
