#pragma once

#include <string>

// Holds back what is written to the standard error (descriptor 2, by any
// library, not only through Qt's messages) from construction until Release:
// libwayland writes its complaints straight there while Qt opens the
// display, and the program's own message should come first. Holds nothing
// when descriptor 2 cannot be copied or no place to hold the text can be made.
class HeldStderr {
public:
    HeldStderr();
    ~HeldStderr();  // releases, and writes out what was held
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    // Puts the standard error back and answers what was written meanwhile;
    // later calls answer nothing.
    std::string Release();

private:
    int m_Saved = -1;  // the real standard error, while held
    int m_Held = -1;   // where the writes go meanwhile
};
