/*
 * Blocks three signals and later restores the saved mask, so nested holders keep them blocked
 * until the outermost ends.
 */
#include "support/held_signals.h"

#include <pthread.h>

#include <initializer_list>

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
    pthread_sigmask(SIG_BLOCK, &held, &m_Previous);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr); }
