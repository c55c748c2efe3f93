// CPU time of the main window while it sits idle: the status line must wait
// on the device events, not poll or spin. Starts the window offscreen over
// the system's HID devices (or the simulated keyboard), lets it settle for a
// second, then reads the process's user and system time over the idle span.
//   bench_idle_cpu [--simulate] [seconds]   (default 10)
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "ui/keyboard_status_line.h"
#include "ui/main_window.h"

namespace {

double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void RunFor(int milliseconds) {
    QTimer::singleShot(milliseconds, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    bool simulate = false;
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--simulate") == 0) {
            simulate = true;
        } else {
            seconds = std::atoi(argv[i]);
        }
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::unique_ptr<HidPlatform> platform;
    if (simulate) {
        platform = std::make_unique<SimulatedKeyboard>(false);
    } else {
        platform = std::make_unique<HidapiPlatform>();
    }
    MainWindow window(*platform);
    window.show();
    RunFor(1000);  // the first status and everything else the start left to do

    const double before = CpuMilliseconds();
    RunFor(seconds * 1000);
    const double idle = CpuMilliseconds() - before;

    const KeyboardStatusLine& line = *window.StatusLine();
    std::printf("platform:     %s\n", simulate ? "simulated" : "system (hidapi, libudev)");
    std::printf("status line:  %s\n", line.IsWatching() ? "device events" : "looks every 2 s (no monitor)");
    std::printf("status:       %s\n", line.Text().toStdString().c_str());
    std::printf("idle %d s:    %.2f ms CPU time (goal < 10 ms)\n", seconds, idle);
    return 0;
}
