#include "app/session_bus_warm_up.h"

#include <QDBusConnection>

#include <system_error>

SessionBusWarmUp::SessionBusWarmUp() {
    try {
        // Thread-safe: a second asker waits for this connection and shares it.
        m_Thread = std::thread([] { (void)QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to be had: the menu bar connects when it asks.
    }
}

SessionBusWarmUp::~SessionBusWarmUp() {
    if (m_Thread.joinable()) m_Thread.join();
}
