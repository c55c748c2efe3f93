#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "session/keyboard_source.h"

// How the program was asked to start: the window (no command, at most
// --simulate) or a command. --simulate is read here once for both faces.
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
