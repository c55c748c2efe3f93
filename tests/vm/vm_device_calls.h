#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/key_matrix.h"

// Everything the VM client asks of the device link and the command line sits
// behind these calls, so the client itself does not care how they are built.

// Called before each feature report is written, with the path the keyboard
// was opened at and the report's number (1, 2 or 3).
using BeforeReport = std::function<void(const std::string& path, int report)>;

// Searches for the keyboard and writes `table` as the upload command does;
// yields the name of the outcome ("success", "not-found", ...), followed by
// " errno=<name>" of the first failed feature report if one failed.
std::string UploadTable(const KeyCodeTable& table, const BeforeReport& before_report);


// Runs `quillo ARGUMENTS...` as the program does without a window, over the
// real hidapi backend; answers its exit code.
int RunQuillo(const std::vector<std::string>& arguments);

// hidapi's own entries for the keyboard's ids, one line each:
// "path=... usage_page=0x.... usage=0x.... interface=N bus=N".
std::string HidapiEntries();

// Follows the keyboard's status as the window's line does (the backend's
// device watch and the status tracker), printing "status=<state> <path>" at
// the start and at each change, flushed, until `changes` changes were seen or
// `timeout_seconds` passed; answers the number of changes seen.
int WatchStatus(int changes, int timeout_seconds);
