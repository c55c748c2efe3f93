#include "session/write_session.h"

#include <cerrno>
#include <utility>

#include "device/write_lock.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"
#include "support/held_signals.h"

namespace {

// Outcome of a search that found the keyboard but could not open it for writing.
UploadOutcome OpenFailureOutcome(const DeviceLink& link) {
    return link.WriteOpenError.Code == EACCES ? UploadOutcome::AccessDenied : UploadOutcome::WriteOpenFailed;
}

// Finds the keyboard, opens it and takes the write lock; nothing when the
// table cannot be written, with the outcome that says why.
std::optional<UploadOutcome> PrepareWrite(DeviceContext& context, std::chrono::milliseconds patience,
                                          std::optional<WriteLock>& lock) {
    switch (FindKeyboard(context)) {
    case SearchResult::Found: break;
    case SearchResult::Several: return UploadOutcome::SeveralKeyboards;
    case SearchResult::NotFound:
    case SearchResult::NotNamed:
    case SearchResult::OutOfMemory: return UploadOutcome::KeyboardNotFound;
    }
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

// What the outcome does to the layer's record; answers why it could not be kept.
std::optional<std::string> Record(DeviceContext& context, UploadOutcome outcome, const WriteRecordPlace& place,
                                  const LastWrittenKey& key, const std::string& map_text) {
    std::optional<std::string> problem = outcome == UploadOutcome::WriteFailed
                                             ? place.Store->MarkUncertain(key)
                                             : place.Store->Record(key, map_text, place.Size);
    if (problem) context.Log.AppendStatus(RecordNotKeptStatus, {*problem});
    return problem;
}

}  // namespace

WriteRequest LayerWrite(const RemapEditor& editor, Layer layer) {
    const bool fn_layer = layer == Layer::Fn;
    return {editor.Table(layer), UploadOutcome::NewMapActivated, fn_layer,
            SaveKeyMap(editor, fn_layer ? KeyMapLayers::FnOnly : KeyMapLayers::StdOnly), {}};
}

WriteRequest FactoryRestore(Layer layer, std::function<void()> reset_page) {
    const bool fn_layer = layer == Layer::Fn;
    const RemapEditor factory(PageRemapKeys());
    return {fn_layer ? FactoryFnTable : FactoryStdTable,
            fn_layer ? UploadOutcome::FnLayerRestored : UploadOutcome::StandardMapRestored, fn_layer,
            SaveKeyMap(factory, fn_layer ? KeyMapLayers::FnOnly : KeyMapLayers::StdOnly), std::move(reset_page)};
}

WriteRequest HistoryWrite(const HistoryRecord& entry) {
    return {entry.Table, UploadOutcome::NewMapActivated, entry.Entry.FnLayer, entry.MapText, {}};
}

WriteResult WriteToKeyboard(DeviceContext& context, const WriteRequest& request, const WriteRecordPlace& record,
                            std::chrono::milliseconds patience) {
    WriteResult result;
    // When nothing can reach the keyboard the page keeps its edits.
    std::optional<WriteLock> lock;
    if (const std::optional<UploadOutcome> refused = PrepareWrite(context, patience, lock)) {
        result.Outcome = *refused;
        return result;
    }
    const DeviceLink& link = context.Link;
    const LastWrittenKey key{link.VendorId, link.ProductId, request.FnLayer, link.KeyboardName,
                             link.KeyboardNames.size() == 1};
    const HeldSignals held;
    // Before the first report the layer's record stops counting as current:
    // left as it is, it would still name the map before this write.
    if (record.Store != nullptr) {
        const PendingWrite pending{request.Table, request.MapText, record.Size, record.Source, record.File};
        if (std::optional<std::string> problem = record.Store->MarkUnfinished(key, pending)) {
            context.Log.AppendStatus(RecordNotKeptStatus, {*problem});
            result.RecordProblem = std::move(problem);
            if (!record.WriteAnyway) {
                CloseDeviceHandles(context.Platform, context.Link);
                result.Outcome = UploadOutcome::RecordNotMarked;
                return result;
            }
        }
    }
    if (request.BeforeReports) request.BeforeReports();
    // The handles are closed and the record kept while the keyboard takes
    // its pause after the last report: nothing more goes to it, and the lock
    // is held until the pause is over.
    result.Sent = SendKeyCodeTable(context.Platform, context.Link.WriteHandle, request.Table,
                                   [&](const SendResult& sent) {
                                       CloseDeviceHandles(context.Platform, context.Link);
                                       if (!sent.Ok()) context.Log.AppendStatus(WriteFailedStatus);
                                       result.Outcome = sent.Ok() ? request.Success : UploadOutcome::WriteFailed;
                                       if (record.Store == nullptr) return;
                                       result.RecordProblem =
                                           Record(context, result.Outcome, record, key, request.MapText);
                                   });
    return result;
}
