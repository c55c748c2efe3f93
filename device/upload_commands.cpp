/*
 * Runs the two commands that change the keyboard and names how they ended. Both search first, then
 * send the table in chunks, close the device and turn the result into an UploadOutcome, which
 * UploadOutcomeMessage puts into words. They share context.Link, where the write handle and the
 * open error are found after the search.
 */
#include "device/upload_commands.h"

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
            // If chunks 1 and 2 fail, the result is FailedWrites 2 and FirstFailedChunk 1, with
            // the error of chunk 1.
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

std::string_view UploadOutcomeMessage(UploadOutcome outcome) {
    switch (outcome) {
        case UploadOutcome::NewMapActivated:
            return "启用新布局成功!";
        case UploadOutcome::StandardMapRestored:
            return "恢复标准布局成功!";
        case UploadOutcome::KeyboardNotFound:
            return "未找到设备!";
        case UploadOutcome::AccessDenied:
            return "没有写入设备的权限!请安装 udev 规则 70-quillo.rules，然后重新插拔键盘，"
                   "或执行 udevadm control --reload-rules && udevadm trigger 重新加载 udev 规则。";
        case UploadOutcome::WriteOpenFailed:
            return "写访问打开设备失败!键盘布局没有改变。";
        case UploadOutcome::WriteFailed:
            return "写入设备失败!键盘可能只收到部分布局，请检查连接后重试。";
    }
    // Reached just for a value outside the enumerators; the switch has no default, so compilers
    // can warn when a new one lacks a case.
    return "未找到设备!";
}

namespace {

// Outcome of a search that found the keyboard but could not open it for writing.
UploadOutcome OpenFailureOutcome(const DeviceLink& link) {
    return link.WriteOpenError.Code == EACCES ? UploadOutcome::AccessDenied : UploadOutcome::WriteOpenFailed;
}

// Writes the table, closes the device and logs a failed write.
bool SendAndClose(DeviceContext& context, const KeyCodeTable& table, SendResult* result) {
    const SendResult sent = SendKeyCodeTable(context.Platform, context.Link.WriteHandle, table);
    // Closed before the result is looked at, so a failed write does not leave the device open.
    CloseDeviceHandles(context.Platform, context.Link);
    if (!sent.Ok()) context.Log.AppendStatus(WriteFailedStatus);
    if (result != nullptr) *result = sent;
    return sent.Ok();
}

}  // namespace

// When the keyboard is missing or cannot be opened for writing, sent is left untouched.
UploadOutcome ActivateNewMapOnDevice(DeviceContext& context, const KeyCodeTable& table, SendResult* sent) {
    if (!FindKeyboard(context)) return UploadOutcome::KeyboardNotFound;
    if (context.Link.WriteHandle == HidHandle::None) {
        CloseDeviceHandles(context.Platform, context.Link);
        // Reads WriteOpenError after the close, so CloseDeviceHandles has to leave that field
        // alone.
        return OpenFailureOutcome(context.Link);
    }
    return SendAndClose(context, table, sent) ? UploadOutcome::NewMapActivated : UploadOutcome::WriteFailed;
}

UploadOutcome RestoreStandardMapOnDevice(DeviceContext& context,
                                         const std::function<KeyCodeTable()>& reset_page, SendResult* sent) {
    if (!FindKeyboard(context)) return UploadOutcome::KeyboardNotFound;
    if (context.Link.WriteHandle == HidHandle::None) {
        // Nothing can reach the keyboard, so the page keeps its edits.
        CloseDeviceHandles(context.Platform, context.Link);
        return OpenFailureOutcome(context.Link);
    }
    // The page is reset before sending begins, and a WriteFailed outcome does not undo it.
    const KeyCodeTable table = reset_page();
    return SendAndClose(context, table, sent) ? UploadOutcome::StandardMapRestored : UploadOutcome::WriteFailed;
}
