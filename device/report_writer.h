#pragma once

#include <chrono>

#include "device/hid_platform.h"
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
