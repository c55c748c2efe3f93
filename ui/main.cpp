#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "ui/quillo_app.h"

namespace {

// Qt aborts when it finds no display; say so plainly instead.
bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
    const StartRequest request = ClassifyArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!request.Window) {
        QCoreApplication app(argc, argv);
        CommandPlatforms platforms{
            [] { return std::unique_ptr<HidPlatform>(std::make_unique<HidapiPlatform>()); },
            [] { return std::make_unique<SimulatedKeyboard>(); },
        };
        return RunCommand(QCoreApplication::arguments(), platforms, std::cout, std::cerr);
    }

    if (!DisplayAvailable()) {
        std::fputs("quillo: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Start Quillo from a desktop session, or under a virtual X server:\n"
                   "  xvfb-run -a quillo\n"
                   "The commands work without a display: quillo --help lists them.\n",
                   stderr);
        return ExitNoDisplay;
    }
    std::unique_ptr<HidPlatform> platform;
    if (request.Simulate) {
        auto keyboard = std::make_unique<SimulatedKeyboard>();
        if (std::optional<std::string> problem = AttachTableLog(*keyboard, request.SimulateLog, std::cerr)) {
            std::cerr << "quillo: " << *problem << '\n';
            return ExitBadFile;
        }
        platform = std::move(keyboard);
    } else {
        platform = std::make_unique<HidapiPlatform>();
    }
    QuilloApp app;
    return app.InitInstance(argc, argv, *platform);
}
