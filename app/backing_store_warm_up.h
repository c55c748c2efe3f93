#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <thread>

class QEvent;

// Gets the pixels of the window's first frame ready beside the window's
// showing and painting. Under X11 the window paints into memory it shares
// with the X server, made when the first frame begins; every page of it
// (three megabytes for the window at its usual size) is then faulted in by
// the first fill, a page at a time, on the window's thread: a millisecond or
// two of the first frame. The warm-up makes that memory as the window is
// shown, at the size it is shown at, before it is mapped, and faults its
// pages in for writing on a second thread, from the end, while the window's
// thread maps the window and paints from the top; their contents are left as
// they are. On other platforms (Wayland makes its buffers inside the first
// paint) it does nothing. Make it before the window's show(); it joins its
// thread when it ends.
class BackingStoreWarmUp : public QObject {
public:
    explicit BackingStoreWarmUp(QWidget& window);
    // The same for any memory that stays mapped while the warm-up lives.
    BackingStoreWarmUp(const void* bytes, std::size_t size);
    ~BackingStoreWarmUp() override;
    BackingStoreWarmUp(const BackingStoreWarmUp&) = delete;
    BackingStoreWarmUp& operator=(const BackingStoreWarmUp&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start(const void* bytes, std::size_t size);

    // The window until its first show.
    QPointer<QWidget> m_Window;
    std::thread m_Thread;
};
