#pragma once

// The start-up probes tell the benchmark when each phase of the start ended
// and when their window is shown and the event loop runs: lines "phase NAME
// <nanoseconds>" and one "shown <nanoseconds>" of CLOCK_MONOTONIC on standard
// output, the clock the benchmark read before it started them.
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

inline long long MonotonicStamp() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline void ReportPhase(const char* name) { std::printf("phase %s %lld\n", name, MonotonicStamp()); }

inline void ReportShown() {
    std::printf("shown %lld\n", MonotonicStamp());
    std::fflush(stdout);
}

// Says "shown" and quits in the turn of the event loop after window's first
// paint, so that both probes are timed to the same point.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget& window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_Seen) {
            m_Seen = true;
            QTimer::singleShot(0, qApp, [] {
                ReportPhase("painted");
                ReportShown();
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_Seen = false;
};
