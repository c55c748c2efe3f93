/*
 * Carries SIGUSR1 out of signal context through a non-blocking pipe whose read end wakes Toggle by
 * way of a socket notifier. The descriptors are globals because a signal handler is given no
 * object, and a write end of 0 or more also marks that an instance is active.
 */
#include "ui/plug_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include "device/simulated_keyboard.h"

namespace {

// The pipe's ends, for the handler, which may touch nothing else.
int g_SignalRead = -1;
int g_SignalWrite = -1;
struct sigaction g_PreviousAction {};

void OnSignal(int) {
    const int saved_errno = errno;
    const char byte = 1;
    // A full pipe already has a toggle waiting.
    [[maybe_unused]] const ssize_t written = write(g_SignalWrite, &byte, 1);
    errno = saved_errno;
}

}  // namespace

PlugSignal::PlugSignal(SimulatedKeyboard& keyboard, QObject* parent) : QObject(parent), m_Keyboard(keyboard) {
    int ends[2];
    // Returning here leaves m_Notifier null, so the destructor leaves the active instance's
    // handler and pipe alone.
    if (g_SignalWrite >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_SignalRead = ends[0];
    g_SignalWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, &g_PreviousAction);
    m_Notifier = new QSocketNotifier(g_SignalRead, QSocketNotifier::Read, this);
    connect(m_Notifier, &QSocketNotifier::activated, this, &PlugSignal::Toggle);
}

PlugSignal::~PlugSignal() {
    if (m_Notifier == nullptr) return;
    // Restored before the pipe closes, so that a late signal cannot write to a closed descriptor.
    sigaction(SIGUSR1, &g_PreviousAction, nullptr);
    close(g_SignalRead);
    close(g_SignalWrite);
    g_SignalRead = -1;
    g_SignalWrite = -1;
}

void PlugSignal::Toggle() {
    // One toggle per signal that arrived.
    char bytes[16];
    ssize_t got = 0;
    while ((got = read(g_SignalRead, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) m_Keyboard.TogglePlugged();
    }
}
