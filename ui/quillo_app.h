#pragma once

class HidPlatform;

// Starts the window: the application object of the program.
class QuilloApp {
public:
    // Runs the main window until it closes; answers the process exit code.
    // platform is where keyboards are found (the system's, or simulated).
    int InitInstance(int& argc, char** argv, HidPlatform& platform);
};
