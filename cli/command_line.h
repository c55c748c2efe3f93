#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layouts/layout_size.h"

class HidPlatform;
class RemapEditor;
class SimulatedKeyboard;

// Exit codes of the commands; `quillo --help` and the README list them.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoDisplay = 1,        // the window or the picture renderer could not start
    ExitUsage = 2,            // unknown command or option, missing or extra argument, bad value
    ExitBadFile = 3,          // a key-map file refused, or a file that cannot be read or written
    ExitNoKeyboard = 4,       // no HID interface with the ids
    ExitPermission = 5,       // found, but this user may not write to it
    ExitOpenFailed = 6,       // found, but it could not be opened for writing for another reason
    ExitReportRefused = 7,    // opened, but the keyboard refused a report
    ExitOutputFailed = 8,     // the output or the log could not be written
};

// How the program was asked to start: the window (no command, at most
// --simulate) or a command. --simulate is read here once for both.
struct StartRequest {
    bool Window = false;
    bool Simulate = false;
    std::optional<std::string> SimulateLog;  // --simulate=LOG
    std::vector<std::string> CommandArguments;  // the others, for a command
    std::optional<std::string> Mistake;         // a --simulate the command line cannot take
};

// arguments without the program name.
StartRequest ClassifyArguments(const std::vector<std::string>& arguments);

// What `quillo export` asks of the picture renderer, which lives with the
// window (Qt Widgets); the map is already loaded and the name's ending checked.
struct SheetExportRequest {
    std::string OutputPath;
    LayoutSize Size;
    const RemapEditor& Editor;
    std::string MapLabel;  // the key-map file's name, or "unsaved"
};

// Draws and writes the picture; tells any failure on err and answers the exit code.
using SheetExporter = std::function<int(const SheetExportRequest& request, std::ostream& err)>;

// Where the commands and the window find keyboards: the system's HID
// interfaces, or the simulated keyboard for --simulate. Tests hand in
// keyboards with faults. ExportSheet draws pictures of a map; main() hands
// in the window's renderer, and without one `quillo export` fails.
struct CommandPlatforms {
    std::function<std::unique_ptr<HidPlatform>()> System;
    std::function<std::unique_ptr<SimulatedKeyboard>()> Simulated;
    SheetExporter ExportSheet;
};

// Runs the command of a request, writing results to out and errors to err;
// answers the exit code. Needs no display. Output that does not reach out
// fails the command.
int RunCommand(const StartRequest& request, const CommandPlatforms& platforms, std::ostream& out,
               std::ostream& err);
