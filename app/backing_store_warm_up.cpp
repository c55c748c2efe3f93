#include "app/backing_store_warm_up.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {

// Faults the pages of [first, end) in for writing, the last ones first, a
// block at a time, so that the painting from the top and this thread meet
// once instead of taking turns over the same pages. The pages' contents stay
// as they are. A kernel without MADV_POPULATE_WRITE (before Linux 5.14), or
// memory no longer mapped, ends the work: the painting faults what is left.
void FaultInForWriting(std::uintptr_t first, std::uintptr_t end) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t Block = 256 * 1024;
    while (end > first) {
        const std::uintptr_t from = std::max(first, end > Block ? end - Block : first);
        if (madvise(reinterpret_cast<void*>(from), end - from, MADV_POPULATE_WRITE) != 0) return;
        end = from;
    }
#else
    (void)first;
    (void)end;
#endif
}

}  // namespace

BackingStoreWarmUp::BackingStoreWarmUp(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow() || window.isVisible()) return;
    m_Window = &window;
    window.installEventFilter(this);
}

BackingStoreWarmUp::BackingStoreWarmUp(const void* bytes, std::size_t size) { Start(bytes, size); }

BackingStoreWarmUp::~BackingStoreWarmUp() {
    if (m_Window) m_Window->removeEventFilter(this);
    if (m_Thread.joinable()) m_Thread.join();
}

bool BackingStoreWarmUp::eventFilter(QObject* watched, QEvent* event) {
    if (m_Window == nullptr || watched != m_Window.data() || event->type() != QEvent::Show) return false;
    // The window exists now, at the size it is shown at, and is not yet mapped.
    QWidget& window = *m_Window;
    window.removeEventFilter(this);
    m_Window = nullptr;
    QBackingStore* store = window.backingStore();
    if (store == nullptr) return false;
    // The size the first frame gives it, so that the frame keeps this memory.
    if (store->size() != window.size()) store->resize(window.size());
    if (const auto* pixels = dynamic_cast<const QImage*>(store->paintDevice()); pixels != nullptr && !pixels->isNull()) {
        Start(pixels->constBits(), static_cast<std::size_t>(pixels->sizeInBytes()));
    }
    return false;
}

void BackingStoreWarmUp::Start(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0 || m_Thread.joinable()) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    // Whole pages: the first and last may hold other memory, whose contents
    // the warm-up leaves as they are, too.
    const std::uintptr_t first = start & ~(page - 1);
    const std::uintptr_t end = (start + size + page - 1) & ~(page - 1);
    try {
        m_Thread = std::thread(FaultInForWriting, first, end);
    } catch (const std::system_error&) {
        // No thread to be had: the first frame faults its pages itself.
    }
}
