#pragma once

struct CommandPlatforms;
struct StartRequest;

// Starts the window: the application object of the program.
class QuilloApp {
public:
    // Runs the main window until it closes; answers the process exit code.
    // The request says whether the keyboards are the system's or simulated
    // (and where the simulated one logs), platforms makes them.
    int InitInstance(int& argc, char** argv, const StartRequest& request, const CommandPlatforms& platforms);
};
