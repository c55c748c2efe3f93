#pragma once

#include <QObject>

class QSocketNotifier;
class SimulatedKeyboard;

// Under --simulate, SIGUSR1 unplugs the simulated keyboard and the next one
// plugs it in again, so the status line can be tried without hardware. The
// handler only writes a byte to a pipe; the toggle runs in the event loop.
// One at a time per process.
class PlugSignal : public QObject {
    Q_OBJECT
public:
    explicit PlugSignal(SimulatedKeyboard& keyboard, QObject* parent = nullptr);
    ~PlugSignal() override;
    PlugSignal(const PlugSignal&) = delete;
    PlugSignal& operator=(const PlugSignal&) = delete;

    // Whether the handler is in place (the pipe could be made).
    bool IsListening() const { return m_Notifier != nullptr; }

private:
    void Toggle();

    SimulatedKeyboard& m_Keyboard;
    QSocketNotifier* m_Notifier = nullptr;
};
