#include "support/held_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace {

sigset_t HeldSet() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
    return held;
}

// The mask a forked child gets back (set while an inbox lives).
sigset_t g_ChildMask;
bool g_ChildMaskSet = false;

void RestoreMaskInChild() {
    if (g_ChildMaskSet) pthread_sigmask(SIG_SETMASK, &g_ChildMask, nullptr);
}

}  // namespace

HeldSignals::HeldSignals() {
    const sigset_t held = HeldSet();
    pthread_sigmask(SIG_BLOCK, &held, &m_Previous);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr); }

SignalInbox::SignalInbox() {
    const sigset_t held = HeldSet();
    pthread_sigmask(SIG_BLOCK, &held, &m_Previous);
    static const bool registered = pthread_atfork(nullptr, nullptr, RestoreMaskInChild) == 0;
    (void)registered;
    g_ChildMask = m_Previous;
    g_ChildMaskSet = true;
    m_Descriptor = signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalInbox::~SignalInbox() {
    if (m_Descriptor >= 0) close(m_Descriptor);
    g_ChildMaskSet = false;
    // What came after the last Take is delivered now, as a held signal is.
    pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr);
}

std::optional<int> SignalInbox::Take() {
    if (m_Descriptor < 0) return std::nullopt;
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t n = read(m_Descriptor, &info, sizeof info);
        if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
        if (n < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

void EndBySignal(int signal_number) {
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached for the signals an inbox takes; the exit a shell reports for them otherwise.
    std::_Exit(128 + signal_number);
}
