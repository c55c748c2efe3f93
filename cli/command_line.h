#pragma once

#include <QStringList>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/key_matrix.h"

class HidPlatform;
class SimulatedKeyboard;

// Exit codes of the commands; `quillo --help` and the README list them.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoDisplay = 1,        // the window could not start
    ExitUsage = 2,            // unknown command or option, missing or extra argument, bad value
    ExitBadFile = 3,          // a key-map file refused, or a file that cannot be read or written
    ExitNoKeyboard = 4,       // no HID interface with the ids
    ExitPermission = 5,       // found, but this user may not write to it
    ExitOpenFailed = 6,       // found, but it could not be opened for writing for another reason
    ExitReportRefused = 7,    // opened, but the keyboard refused a report
};

// How the program was asked to start: the window (no command, at most
// --simulate) or a command.
struct StartRequest {
    bool Window = false;
    bool Simulate = false;
    std::optional<std::string> SimulateLog;  // --simulate=LOG
};

// arguments without the program name.
StartRequest ClassifyArguments(const std::vector<std::string>& arguments);

// Where the commands find keyboards: the system's HID interfaces, or the
// simulated keyboard for --simulate. Tests hand in keyboards with faults.
struct CommandPlatforms {
    std::function<std::unique_ptr<HidPlatform>()> System;
    std::function<std::unique_ptr<SimulatedKeyboard>()> Simulated;
};

// Runs one command line (arguments with the program name first), writing
// results to out and errors to err; answers the exit code. Needs no display.
int RunCommand(const QStringList& arguments, const CommandPlatforms& platforms, std::ostream& out,
               std::ostream& err);

// "table: " and the 168 bytes as 336 lowercase hexadecimal digits.
std::string TableLogLine(const KeyCodeTable& table);

// Makes the keyboard append each complete table it receives to the file at
// log_path, or to err without one. Answers an error text if the file cannot
// be opened.
std::optional<std::string> AttachTableLog(SimulatedKeyboard& keyboard, const std::optional<std::string>& log_path,
                                          std::ostream& err);
