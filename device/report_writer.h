#pragma once

#include <chrono>
#include <functional>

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
// during_last_pause runs right after the third report with what the three
// did; the keyboard's pause after it ends no sooner than ReportPause after
// that report, however long the work takes, and no later than the work's
// end when it takes longer.
SendResult SendKeyCodeTable(HidPlatform& platform, HidHandle write_handle, const KeyCodeTable& table,
                            const std::function<void(const SendResult&)>& during_last_pause = {});
