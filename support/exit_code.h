#pragma once

// Exit codes of the program; `quillo --help` and the man page list them.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitNoDisplay = 1,      // the window or the picture renderer could not start
    ExitDiffer = 1,         // diff: the two maps differ (as diff says it)
    ExitUsage = 2,          // unknown command or option, missing or extra argument, bad value
    ExitBadFile = 3,        // a key-map file refused, or a file that cannot be read or written
    ExitNoKeyboard = 4,     // no HID interface with the ids
    ExitPermission = 5,     // found, but this user may not write to it
    ExitOpenFailed = 6,     // found, but it could not be opened for writing for another reason
    ExitReportRefused = 7,  // opened, but the keyboard refused a report
    ExitOutputFailed = 8,   // the output or the log could not be written
};
