#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/standard_streams.h"
#include "app/start_request.h"
#include "app/window_start.h"
#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "ui/sheet/sheet_export.h"

int main(int argc, char* argv[]) {
    HoldClosedStandardStreams();
    const StartRequest request = ClassifyArguments(std::vector<std::string>(argv + 1, argv + argc));
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<HidapiPlatform>()); },
        [] { return std::make_unique<SimulatedKeyboard>(); },
        ExportSheetCommand,
    };
    if (!request.Window) return RunCommandRequest(request, platforms, std::cout, std::cerr);
    return RunWindow(argc, argv, request.Keyboards, platforms);
}
