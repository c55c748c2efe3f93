#pragma once

#include <thread>

// Connects to the desktop's session bus on a second thread as soon as the
// application exists. The menu bar asks the bus at once, on the window's
// thread, whether a global menu is there to take it (desktops that show
// menus in a panel); the connection (and, where no bus runs, D-Bus's attempt
// to start one) held the window up by one or two milliseconds there. Qt keeps
// one session connection, so the menu bar finds it made. Make it once the
// QApplication exists, and let it go before the application does: it waits
// for the connection attempt to end.
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

private:
    std::thread m_Thread;
};
