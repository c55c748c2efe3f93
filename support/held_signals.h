#pragma once

#include <signal.h>

#include <optional>

// Holds back SIGINT, SIGTERM and SIGHUP for as long as it lives, in the
// calling thread; any that came meanwhile are delivered when it ends. For
// the few milliseconds in which an ordinary Ctrl+C would leave something half
// done: a table cut between its reports, a temporary file left behind. A
// process-directed signal still goes to any other thread that does not hold
// it, so a program with threads of others' making takes them through a
// SignalInbox instead.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_Previous;
};

// SIGINT, SIGTERM and SIGHUP held in every thread for as long as it lives,
// and read from a descriptor instead (a signalfd), which an event loop
// watches: the window's Qt, X and D-Bus threads would otherwise take a
// signal's default action while the window's thread sends a table, and end
// the process between two reports. Made before any other thread of the
// process, which then inherit the held mask. A child made by fork gets the
// mask from before back, so that what it runs can be stopped as usual.
class SignalInbox {
public:
    SignalInbox();
    ~SignalInbox();
    SignalInbox(const SignalInbox&) = delete;
    SignalInbox& operator=(const SignalInbox&) = delete;

    // Readable when a signal waits; -1 when none could be made (the signals
    // are held all the same, and then wait until the inbox ends).
    int Descriptor() const { return m_Descriptor; }
    // The signal that waits, taken; nothing when none does.
    std::optional<int> Take();

private:
    sigset_t m_Previous;
    int m_Descriptor = -1;
};

// Ends the process as the signal's default action does, for a program that
// took the signal and has put its things in order: the parent (a shell,
// systemd) sees the process killed by that signal, as without the inbox.
[[noreturn]] void EndBySignal(int signal_number);
