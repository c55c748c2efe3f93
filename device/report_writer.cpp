/*
 * Sends a key code table chunk by chunk in ascending order and folds the separate write errors
 * into one result that holds their count and the first of them.
 */
#include "device/report_writer.h"

#include <cerrno>

SendResult SendKeyCodeTable(HidPlatform& platform, HidHandle write_handle, const KeyCodeTable& table) {
    SendResult result;
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const RemapReport report = BuildRemapReport(table, chunk);
        HidError error;
        if (write_handle == HidHandle::None) {
            error = {EBADF, "the keyboard is not open for writing"};
        } else {
            error = platform.SetFeatureReport(write_handle, report);
        }
        if (error.Failed()) {
            // The count is still 0 at the first failure alone, so later errors do not replace it.
            if (result.FailedWrites == 0) {
                result.FirstFailedChunk = chunk;
                result.FirstError = error;
            }
            ++result.FailedWrites;
        }
        platform.Pause(ReportPause);
    }
    return result;
}
