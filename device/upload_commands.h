#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "device/device_link.h"
#include "device/remap_report.h"

// The keyboard needs this long after each report before it takes the next.
inline constexpr std::chrono::milliseconds ReportPause{10};

// What happened to the three reports of one table.
struct SendResult {
    int FailedWrites = 0;  // 0 to 3
    int FirstFailedChunk = -1;
    HidError FirstError;

    bool Ok() const { return FailedWrites == 0; }
};

// Writes the three reports of the table through the write handle, chunk 0,
// 1, 2, pausing after each (the third included). A failed write does not stop
// the next one. A None handle gives three failed writes (EBADF) without
// reaching the platform; the pauses still happen.
SendResult SendKeyCodeTable(HidPlatform& platform, HidHandle write_handle, const KeyCodeTable& table);

// How a writing command ended; the page turns it into its message box.
enum class UploadOutcome {
    NewMapActivated,      // "Activate New Map" wrote the whole table
    StandardMapRestored,  // "Restore Standard Map" wrote the whole table
    KeyboardNotFound,     // no interface with the ids (or no memory for the search)
    AccessDenied,         // found, but this user may not write to it (EACCES)
    WriteOpenFailed,      // found, but it could not be opened for writing
    WriteFailed,          // opened, but at least one of the three reports failed
};

// The exact text of the outcome's message box (title "Quillo", no icon).
std::string_view UploadOutcomeMessage(UploadOutcome outcome);

// Status line added when a report could not be written.
inline constexpr std::string_view WriteFailedStatus = "写入设备失败";

// Device side of "Activate New Map": search, write the chosen layer's table
// when the keyboard is open for writing, close, tell the outcome. sent, when
// given, receives what happened to the three reports.
UploadOutcome ActivateNewMapOnDevice(DeviceContext& context, const KeyCodeTable& table,
                                     SendResult* sent = nullptr);

// Device side of "Restore Standard Map". reset_page runs only once the
// keyboard is found and open for writing; it resets the page's captions,
// colours and StdWorkTable and yields the table to send.
UploadOutcome RestoreStandardMapOnDevice(DeviceContext& context,
                                         const std::function<KeyCodeTable()>& reset_page,
                                         SendResult* sent = nullptr);
