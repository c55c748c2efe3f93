#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "device/hid_platform.h"
#include "session/keyboard_source.h"
#include "support/exit_code.h"

// Runs `quillo COMMAND ...`: arguments are those after the program name,
// without --simulate (the keyboards come from keyboards, opened only by a
// command that uses them). Writes results to out and errors to err and
// answers the exit code; needs no display. Output that does not reach out
// fails the command.
int RunCommand(const std::vector<std::string>& arguments, KeyboardSource& keyboards, const SheetExporter& export_sheet,
               std::ostream& out, std::ostream& err);

// The name (KeyboardName) of the keyboard with ids that device names (a
// node of one of its interfaces, its place or its name); nothing, told on
// err with what is at the device, when none is connected there.
std::optional<std::string> KeyboardAtDevice(HidPlatform& platform, HidIds ids, const std::string& device,
                                            std::ostream& err);

// A usage error as every command tells it; answers ExitUsage.
int UsageError(std::ostream& err, const std::string& problem);

// How the program was asked to start: the window (no command, at most
// --simulate) or a command. All of the program's arguments are read in this
// file: --simulate here, once for both faces (its value is optional, which
// QCommandLineParser cannot take), the rest by the commands' parser below.
struct StartRequest {
    bool Window = false;
    KeyboardChoice Keyboards;
    std::vector<std::string> CommandArguments;  // the others, for a command
    std::optional<std::string> Mistake;         // a --simulate the command line cannot take
};

// arguments without the program name.
StartRequest ClassifyArguments(const std::vector<std::string>& arguments);

// The command face: runs the request's command with its keyboards; answers
// the exit code.
int RunCommandRequest(const StartRequest& request, const CommandPlatforms& platforms, std::ostream& out,
                      std::ostream& err);
