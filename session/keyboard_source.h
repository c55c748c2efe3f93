#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "cli/sheet_format.h"

class HidPlatform;
class SimulatedKeyboard;
class TableLog;

// Where the window and the commands find keyboards: the system's HID
// interfaces, or the simulated keyboard for --simulate. Tests hand in
// keyboards with faults. ExportSheet draws pictures of a map; main() hands
// in the window's renderer, and without one `quillo export` fails.
struct CommandPlatforms {
    std::function<std::unique_ptr<HidPlatform>()> System;
    std::function<std::unique_ptr<SimulatedKeyboard>()> Simulated;
    SheetExporter ExportSheet;
};

// Which keyboards the user asked for: --simulate[=LOG] or the system's.
struct KeyboardChoice {
    bool Simulate = false;
    std::optional<std::string> SimulateLog;  // --simulate=LOG; stderr without
    // The window's --device: the keyboard it writes first (the commands read
    // their own --device).
    std::optional<std::string> Device{};
};

// Where messages (and a simulated keyboard's tables without a log file) go,
// asked for only when something is written: the window's start makes no C++
// stream at all, since the first one makes the C++ locale (some 300 KiB).
using ErrorStream = std::function<std::ostream&()>;

// The keyboards of one run of the program, made when first needed: the
// system's, or the simulated one with the log of the tables it receives (a
// file, or err). Both faces take theirs from here.
class KeyboardSource {
public:
    KeyboardSource(KeyboardChoice choice, const CommandPlatforms& platforms);
    ~KeyboardSource();
    KeyboardSource(const KeyboardSource&) = delete;
    KeyboardSource& operator=(const KeyboardSource&) = delete;

    // Makes the keyboards. A log file that cannot be written is told on err
    // and answers ExitBadFile; nothing is made then.
    std::optional<int> Open(const ErrorStream& err);
    HidPlatform& Keyboards() { return *m_Platform; }
    // The simulated keyboard, under --simulate once open.
    SimulatedKeyboard* Simulated() { return m_Simulated; }
    // Lets go of the keyboards and closes the log; a log line that did not
    // arrive is told on err and turns a success into ExitOutputFailed.
    int Finish(int exit, const ErrorStream& err);

private:
    KeyboardChoice m_Choice;
    const CommandPlatforms& m_Platforms;
    std::unique_ptr<TableLog> m_Log;
    std::unique_ptr<HidPlatform> m_Platform;
    SimulatedKeyboard* m_Simulated = nullptr;
};
