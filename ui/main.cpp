#include <cstdio>
#include <cstdlib>

#include "device/hidapi_backend.h"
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
    if (!DisplayAvailable()) {
        std::fputs("quillo: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Start Quillo from a desktop session, or under a virtual X server:\n"
                   "  xvfb-run -a quillo\n",
                   stderr);
        return 1;
    }
    HidapiPlatform platform;
    CQuilloApp app;
    return app.InitInstance(argc, argv, platform);
}
