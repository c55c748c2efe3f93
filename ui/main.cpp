/*
 * Classifies the arguments once, then either runs a command on the standard streams or starts the
 * window; either result becomes the exit code.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/standard_streams.h"
#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "ui/quillo_app.h"
#include "ui/sheet_export.h"

int main(int argc, char* argv[]) {
    HoldClosedStandardStreams();
    const StartRequest request = ClassifyArguments(std::vector<std::string>(argv + 1, argv + argc));
    // Factories, so building this struct creates no platform.
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<HidapiPlatform>()); },
        [] { return std::make_unique<SimulatedKeyboard>(); },
        ExportSheetCommand,
    };
    if (!request.Window) return RunCommand(request, platforms, std::cout, std::cerr);
    // Constructed only after the command branch has returned.
    QuilloApp app;
    return app.InitInstance(argc, argv, request, platforms);
}
