/*
 * Runs a page's keyboard search and turns the end of a writing command into a message text and an
 * icon. FindKeyboard refreshes the link's ids first, then passes the link to SearchKeyboard, whose
 * steps reach the status log through an observer. The two outcome functions keep no state and must
 * agree on which outcomes wrote the table.
 */
#include "session/device_context.h"



namespace {

// Each step of a search becomes a line of the page's status log.
class LoggingSearchObserver : public SearchObserver {
public:
    explicit LoggingSearchObserver(StatusLog& log) : m_Log(log) {}
    void SearchStarted() override { m_Log.AppendStatus(SearchStartedStatus); }
    void ListFailed(const HidError& error) override { m_Log.AppendStatus(ListFailedStatus, {error.Text}); }
    void KeyboardFound() override { m_Log.AppendStatus(KeyboardFoundStatus); }
    void WriteOpened() override { m_Log.AppendStatus(WriteOpenedStatus); }
    // The cause is left out of the log line; PrepareWrite reads it from the link's WriteOpenError,
    // where EACCES becomes AccessDenied.
    void WriteOpenFailed(const HidError&) override { m_Log.AppendStatus(WriteOpenFailedStatus); }

private:
    StatusLog& m_Log;
};

}  // namespace

SearchResult FindKeyboard(DeviceContext& context) {
    // A malformed id has been told to the user already; the search goes on
    // with the id read last.
    context.Ids.UpdateIds(context.Link.VendorId, context.Link.ProductId, context.Prompt);

    LoggingSearchObserver observer(context.Log);
    const SearchResult result = SearchKeyboard(context.Platform, context.Link, observer);
    // Only this result gets a box here: PrepareWrite folds it into KeyboardNotFound, which would
    // hide the cause.
    if (result == SearchResult::OutOfMemory) context.Prompt.ShowMessage(OutOfMemoryMessage, PromptIcon::None);
    return result;
}

std::string_view UploadOutcomeMessage(UploadOutcome outcome) {
    switch (outcome) {
    case UploadOutcome::NewMapActivated: return QT_TRANSLATE_NOOP("DeviceMessages", "启用新布局成功!");
    case UploadOutcome::StandardMapRestored: return QT_TRANSLATE_NOOP("DeviceMessages", "恢复标准布局成功!");
    case UploadOutcome::FnLayerRestored: return QT_TRANSLATE_NOOP("DeviceMessages", "恢复出厂 Fn 层成功!");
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
    case UploadOutcome::SeveralKeyboards:
        return QT_TRANSLATE_NOOP("DeviceMessages", "连接了多个键盘!请在状态栏中选择要写入的键盘。键盘布局没有改变。");
    }
    // Every enumerator returns above, so only a value outside the enum gets here; the call ends at
    // once because KeyboardNotFound has its own case.
    return UploadOutcomeMessage(UploadOutcome::KeyboardNotFound);
}

PromptIcon UploadOutcomeIcon(UploadOutcome outcome) {
    // An outcome missing from this list gets the warning icon, so a new successful one has to be
    // added here.
    const bool written = outcome == UploadOutcome::NewMapActivated || outcome == UploadOutcome::StandardMapRestored ||
                         outcome == UploadOutcome::FnLayerRestored;
    return written ? PromptIcon::None : PromptIcon::Warning;
}
