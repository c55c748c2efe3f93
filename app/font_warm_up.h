#pragma once

#include <thread>

// Reads the desktop's font configuration (fontconfig's files and caches) on
// a second thread while the application opens the display, work the first
// text the window measures would otherwise wait for. The font database is
// still built by Qt, as always; it then finds the configuration loaded.
// Joins the thread when it goes.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_Thread;
};
