#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "session/keyboard_status_tracker.h"

class QComboBox;
class QLabel;
class QSocketNotifier;
class QTimer;

// The line at the foot of the main window that tells whether the keyboard is
// there and writable (with several keyboards, a chooser of the one written), kept current by the platform's device events (or, where
// the platform has none, by a look every 2 s). It never writes anything.
// The first look comes after the line was first drawn.
class KeyboardStatusLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int PollMilliseconds = 2000;

    KeyboardStatusLine(HidPlatform& platform, UsbId vendor_id, UsbId product_id,
                       QWidget* parent = nullptr);
    ~KeyboardStatusLine() override;

    const KeyboardStatus& Status() const { return m_Tracker.Status(); }
    QString Text() const;
    // Whether it follows device events (else it polls).
    bool IsWatching() const { return m_Notifier != nullptr; }

    // Looks at the interfaces again now.
    void Refresh();
    // Which of several keyboards the status (and the window's writes) are
    // about: a KeyboardName, or empty for the first.
    void ChooseKeyboard(const std::string& name);
    // The chooser of several keyboards; null until a second one was seen.
    QComboBox* Chooser() const { return m_Chooser; }

signals:
    void HowToFixRequested();
    // The keyboards connected, or the one the status is about, changed.
    void KeyboardsChanged();

private:
    void TakeChanges();
    void Show();

    HidPlatform& m_Platform;
    KeyboardStatusTracker m_Tracker;
    QLabel* m_Label = nullptr;
    QComboBox* m_Chooser = nullptr;
    // What KeyboardsChanged last told.
    std::vector<std::string> m_ShownKeyboards;
    std::string m_ShownKeyboard;
    QSocketNotifier* m_Notifier = nullptr;
    QTimer* m_Poll = nullptr;
};
