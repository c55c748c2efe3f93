#include "app/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontWarmUp::FontWarmUp() {
    try {
        // fontconfig loads its configuration once per process, safely from
        // any thread; Qt's own FcInit then finds it done (or, if it comes
        // first, this one does).
        m_Thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration when it needs it.
    }
}

FontWarmUp::~FontWarmUp() {
    if (m_Thread.joinable()) m_Thread.join();
}
