#pragma once

#include <signal.h>

// Holds back SIGINT, SIGTERM and SIGHUP for as long as it lives, in the
// calling thread; any that came meanwhile are delivered when it ends. For
// the few milliseconds in which an ordinary Ctrl+C would leave something half
// done: a table cut between its reports, a temporary file left behind.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_Previous;
};
