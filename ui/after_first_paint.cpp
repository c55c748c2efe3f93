/*
 * Hangs an event filter on a widget, which turns the first paint event into one queued call and
 * then removes itself.
 */
#include "ui/after_first_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// Watches its parent widget for the first paint, then goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> action)
        : QObject(widget), m_Action(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The filter sees the paint before the widget does, so the zero timer holds the action
            // back until control returns to the event loop.
            QTimer::singleShot(0, parent(), std::move(m_Action));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_Action;
};

}  // namespace

void AfterFirstPaint(QWidget* widget, std::function<void()> action) { new FirstPaintWatch(widget, std::move(action)); }
