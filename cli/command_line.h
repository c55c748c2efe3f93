#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "session/keyboard_source.h"
#include "support/exit_code.h"

// Runs `quillo COMMAND ...`: arguments are those after the program name,
// without --simulate (the keyboards come from keyboards, opened only by a
// command that uses them). Writes results to out and errors to err and
// answers the exit code; needs no display. Output that does not reach out
// fails the command.
int RunCommand(const std::vector<std::string>& arguments, KeyboardSource& keyboards, const SheetExporter& export_sheet,
               std::ostream& out, std::ostream& err);

// A usage error as every command tells it; answers ExitUsage.
int UsageError(std::ostream& err, const std::string& problem);
