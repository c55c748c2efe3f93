#include "commands/upload_commands.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "device/write_lock.h"
#include "support/held_signals.h"

namespace {

// Each step of a search becomes a line of the page's status log.
class LoggingSearchObserver : public SearchObserver {
public:
    explicit LoggingSearchObserver(StatusLog& log) : m_Log(log) {}
    void SearchStarted() override { m_Log.AppendStatus(SearchStartedStatus); }
    void ListFailed(const HidError& error) override { m_Log.AppendStatus(ListFailedStatus, {error.Text}); }
    void KeyboardFound() override { m_Log.AppendStatus(KeyboardFoundStatus); }
    void WriteOpened() override { m_Log.AppendStatus(WriteOpenedStatus); }
    void WriteOpenFailed(const HidError&) override { m_Log.AppendStatus(WriteOpenFailedStatus); }

private:
    StatusLog& m_Log;
};

}  // namespace

bool FindKeyboard(DeviceContext& context) {
    // A malformed id has been told to the user already; the search goes on
    // with the id read last.
    context.Ids.UpdateIds(context.Link.VendorId, context.Link.ProductId, context.Prompt);

    LoggingSearchObserver observer(context.Log);
    const SearchResult result = SearchKeyboard(context.Platform, context.Link, observer);
    if (result == SearchResult::OutOfMemory) context.Prompt.ShowMessage(OutOfMemoryMessage, PromptIcon::None);
    return result == SearchResult::Found;
}

std::string_view UploadOutcomeMessage(UploadOutcome outcome) {
    switch (outcome) {
    case UploadOutcome::NewMapActivated: return QT_TRANSLATE_NOOP("DeviceMessages", "启用新布局成功!");
    case UploadOutcome::StandardMapRestored: return QT_TRANSLATE_NOOP("DeviceMessages", "恢复标准布局成功!");
    case UploadOutcome::KeyboardNotFound: return QT_TRANSLATE_NOOP("DeviceMessages", "未找到设备!");
    case UploadOutcome::AccessDenied:
        return QT_TRANSLATE_NOOP("DeviceMessages",
                                 "没有写入设备的权限!请安装 udev 规则 70-quillo.rules，然后重新插拔键盘，"
                                 "或执行 udevadm control --reload-rules && udevadm trigger 重新加载 udev 规则。");
    case UploadOutcome::WriteOpenFailed:
        return QT_TRANSLATE_NOOP("DeviceMessages", "写访问打开设备失败!键盘布局没有改变。");
    case UploadOutcome::WriteFailed:
        return QT_TRANSLATE_NOOP("DeviceMessages", "写入设备失败!键盘可能只收到部分布局，请检查连接后重试。");
    case UploadOutcome::Busy:
        return QT_TRANSLATE_NOOP("DeviceMessages", "另一个 Quillo 正在写入键盘!键盘布局没有改变，请稍后重试。");
    case UploadOutcome::RecordNotMarked:
        return QT_TRANSLATE_NOOP("DeviceMessages", "写入记录无法更新!键盘布局没有改变。");
    }
    return UploadOutcomeMessage(UploadOutcome::KeyboardNotFound);
}

PromptIcon UploadOutcomeIcon(UploadOutcome outcome) {
    const bool written = outcome == UploadOutcome::NewMapActivated || outcome == UploadOutcome::StandardMapRestored;
    return written ? PromptIcon::None : PromptIcon::Warning;
}

namespace {

// Outcome of a search that found the keyboard but could not open it for writing.
UploadOutcome OpenFailureOutcome(const DeviceLink& link) {
    return link.WriteOpenError.Code == EACCES ? UploadOutcome::AccessDenied : UploadOutcome::WriteOpenFailed;
}

// Writes the table, closes the device and logs a failed write.
bool SendAndClose(DeviceContext& context, const KeyCodeTable& table, SendResult* result) {
    const SendResult sent = SendKeyCodeTable(context.Platform, context.Link.WriteHandle, table);
    CloseDeviceHandles(context.Platform, context.Link);
    if (!sent.Ok()) context.Log.AppendStatus(WriteFailedStatus);
    if (result != nullptr) *result = sent;
    return sent.Ok();
}

// Finds the keyboard, opens it and takes the write lock; nothing when the
// table cannot be written, with the outcome that says why.
std::optional<UploadOutcome> PrepareWrite(DeviceContext& context, std::chrono::milliseconds patience,
                                          std::optional<WriteLock>& lock) {
    if (!FindKeyboard(context)) return UploadOutcome::KeyboardNotFound;
    if (context.Link.WriteHandle == HidHandle::None) {
        CloseDeviceHandles(context.Platform, context.Link);
        return OpenFailureOutcome(context.Link);
    }
    HidError lock_failure;
    lock = WriteLock::Acquire(context.Link.DevicePath, patience, &lock_failure);
    if (!lock) {
        CloseDeviceHandles(context.Platform, context.Link);
        if (lock_failure.Failed()) {
            // Writing without the lock could interleave with another writer;
            // the write is refused like an open that failed, with its reason.
            context.Log.AppendStatus(WriteLockFailedStatus, {lock_failure.Text});
            context.Link.WriteOpenError = std::move(lock_failure);
            return UploadOutcome::WriteOpenFailed;
        }
        context.Log.AppendStatus(KeyboardBusyStatus);
        return UploadOutcome::Busy;
    }
    return std::nullopt;
}

}  // namespace

UploadOutcome WriteTableToDevice(DeviceContext& context, const std::function<KeyCodeTable()>& table,
                                 UploadOutcome success, SendResult* sent, std::chrono::milliseconds patience,
                                 const WriteHooks& hooks) {
    // When nothing can reach the keyboard the page keeps its edits.
    std::optional<WriteLock> lock;
    if (const std::optional<UploadOutcome> refused = PrepareWrite(context, patience, lock)) return *refused;
    UploadOutcome outcome = UploadOutcome::WriteFailed;
    {
        const HeldSignals held;
        if (hooks.BeforeSend && !hooks.BeforeSend()) {
            CloseDeviceHandles(context.Platform, context.Link);
            return UploadOutcome::RecordNotMarked;
        }
        const KeyCodeTable chosen = table();
        outcome = SendAndClose(context, chosen, sent) ? success : UploadOutcome::WriteFailed;
        if (hooks.AfterSend) hooks.AfterSend(outcome);
    }
    return outcome;
}

UploadOutcome ActivateNewMapOnDevice(DeviceContext& context, const KeyCodeTable& table, SendResult* sent,
                                     std::chrono::milliseconds patience) {
    return WriteTableToDevice(
        context, [&table] { return table; }, UploadOutcome::NewMapActivated, sent, patience);
}

UploadOutcome RestoreStandardMapOnDevice(DeviceContext& context, const std::function<KeyCodeTable()>& reset_page,
                                         SendResult* sent, std::chrono::milliseconds patience) {
    return WriteTableToDevice(context, reset_page, UploadOutcome::StandardMapRestored, sent, patience);
}
