#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Gets the fonts ready on a second thread while the window is being made,
// work the first text the window measures would otherwise wait for:
// fontconfig's configuration (its files and caches) while the application
// opens the display, then, once the application exists, Qt's font database
// (every installed font listed). Both are made once per process and are
// safe to make from any thread; whichever thread comes first makes them and
// the other finds them made.
class FontWarmUp {
public:
    FontWarmUp();
    // Joins the thread, which skips the font database if the application
    // never came. Must come before the application's end: the thread may
    // still be filling its font database.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The QApplication exists: the font database may be made.
    void ApplicationMade();

private:
    void Run();
    void Tell(bool application);

    std::mutex m_Mutex;
    std::condition_variable m_Told;
    bool m_HasWord = false;
    bool m_Application = false;
    std::thread m_Thread;
};
