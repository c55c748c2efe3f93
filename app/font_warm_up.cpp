#include "app/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include <system_error>

FontWarmUp::FontWarmUp() {
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt makes both when it first needs them.
    }
}

FontWarmUp::~FontWarmUp() {
    Tell(false);
    if (m_Thread.joinable()) m_Thread.join();
}

void FontWarmUp::ApplicationMade() { Tell(true); }

void FontWarmUp::Tell(bool application) {
    {
        const std::lock_guard lock(m_Mutex);
        if (m_HasWord) return;
        m_HasWord = true;
        m_Application = application;
    }
    m_Told.notify_one();
}

void FontWarmUp::Run() {
    FcInit();
    std::unique_lock lock(m_Mutex);
    m_Told.wait(lock, [this] { return m_HasWord; });
    if (!m_Application) return;
    lock.unlock();
    // Every QFontDatabase function is thread-safe; the first fills the
    // database under its lock, which the window's first text then finds full.
    (void)QFontDatabase::families();
}
