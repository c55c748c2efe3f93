/*
 * Sends the chunks of a table in order, carrying on after a failure while counting failures and
 * keeping the first one's chunk and error.
 */
#include "device/report_writer.h"

#include <cerrno>

SendResult SendKeyCodeTable(HidPlatform& platform, HidHandle write_handle, const KeyCodeTable& table,
                            const std::function<void(const SendResult&)>& during_last_pause) {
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
            if (result.FailedWrites == 0) {
                result.FirstFailedChunk = chunk;
                result.FirstError = error;
            }
            ++result.FailedWrites;
        }
        // Taken once the write has returned, so the callback's run time counts towards the pause:
        // 4 ms of work leaves about 6 of the 10 ms to wait.
        const auto sent = std::chrono::steady_clock::now();
        if (chunk == ChunkCount - 1 && during_last_pause) during_last_pause(result);
        platform.Pause(sent, ReportPause);
    }
    return result;
}
