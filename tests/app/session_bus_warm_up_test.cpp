#include "app/session_bus_warm_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QMenuBar>

#include <cstdlib>

namespace {

// The window's start with a session bus address where no bus answers: the
// warm-up's attempt ends by itself, and the menu bar made afterwards stays in
// the window (no global menu to take it).
void StartWhereNoBusAnswers() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillo-test-bus", 1);
    int argc = 1;
    char name[] = "session_bus_warm_up_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bool in_window = false;
    {
        const SessionBusWarmUp warm_up;
        QMenuBar bar;
        bar.addMenu(QStringLiteral("&File"));
        in_window = bar.platformMenuBar() == nullptr;
    }
    std::exit(in_window && !QDBusConnection::sessionBus().isConnected() ? 0 : 1);
}

TEST(SessionBusWarmUp, EndsAndLeavesTheMenuBarInTheWindowWhereNoBusAnswers) {
    EXPECT_EXIT(StartWhereNoBusAnswers(), testing::ExitedWithCode(0), "");
}

}  // namespace
