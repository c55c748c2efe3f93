/*
 * Wraps a device write in two hooks that keep a layer's stored record in step with what the
 * keyboard received. Both commands build a WriteResult, give RecordHooks a closure that calls
 * Record, and pass the hooks on to WriteTableToDevice. That runs BeforeSend once the keyboard is
 * open and locked, then asks for the table, sends it and runs AfterSend. The hooks refer to the
 * caller's locals, so they must not outlive the command.
 */
#include "commands/write_session.h"

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"

namespace {

// Before the first report: the layer's record stops counting as current.
WriteHooks RecordHooks(DeviceContext& context, const WriteRecordPlace& place, bool fn_layer, WriteResult& result,
                       std::function<std::optional<std::string>(UploadOutcome)> record) {
    WriteHooks hooks;
    hooks.BeforeSend = [&context, &place, fn_layer, &result] {
        if (place.Store == nullptr) return true;
        // Built inside the hook, not beside it, because the search that runs first may change the
        // link's ids.
        const LastWrittenKey key{context.Link.VendorId, context.Link.ProductId, fn_layer};
        std::optional<std::string> problem = place.Store->MarkUnfinished(key);
        if (!problem) return true;
        context.Log.AppendStatus(RecordNotKeptStatus, {*problem});
        result.RecordProblem = std::move(problem);
        // The old record would still name the map before this write.
        return place.WriteAnyway;
    };
    hooks.AfterSend = [&result, record = std::move(record)](UploadOutcome outcome) {
        // Assigned only for a new problem, so one left by BeforeSend survives when the user writes
        // anyway and recording then works. Not reached when BeforeSend refuses.
        if (std::optional<std::string> problem = record(outcome)) result.RecordProblem = std::move(problem);
    };
    return hooks;
}

// The record that follows an outcome; answers why it could not be kept.
std::optional<std::string> Record(DeviceContext& context, UploadOutcome outcome, const WriteRecordPlace& place,
                                  const std::string& map_text, bool fn_layer) {
    if (place.Store == nullptr) return std::nullopt;
    const LastWrittenKey key{context.Link.VendorId, context.Link.ProductId, fn_layer};
    std::optional<std::string> problem;
    switch (outcome) {
    case UploadOutcome::NewMapActivated:
    case UploadOutcome::StandardMapRestored: problem = place.Store->Record(key, map_text, place.Size); break;
    case UploadOutcome::WriteFailed: problem = place.Store->MarkUncertain(key); break;
    default: break;
    }
    if (problem) context.Log.AppendStatus(RecordNotKeptStatus, {*problem});
    return problem;
}

}  // namespace

WriteResult WriteLayer(DeviceContext& context, const RemapEditor& editor, Layer layer, const WriteRecordPlace& record,
                       std::chrono::milliseconds patience) {
    const bool fn_layer = layer == Layer::Fn;
    // Taken before the write and from the sent layer alone, so text and table describe the same
    // state of editor.
    const std::string map_text = SaveKeyMap(editor, fn_layer ? KeyMapLayers::FnOnly : KeyMapLayers::StdOnly);
    const KeyCodeTable& table = editor.Table(layer);
    WriteResult result;
    const WriteHooks hooks = RecordHooks(context, record, fn_layer, result, [&](UploadOutcome outcome) {
        return Record(context, outcome, record, map_text, fn_layer);
    });
    result.Outcome = WriteTableToDevice(
        context, [&table] { return table; }, UploadOutcome::NewMapActivated, &result.Sent, patience, hooks);
    return result;
}

WriteResult RestoreStandardLayer(DeviceContext& context, const std::function<void()>& reset_page,
                                 const WriteRecordPlace& record, std::chrono::milliseconds patience) {
    WriteResult result;
    const WriteHooks hooks = RecordHooks(context, record, false, result, [&](UploadOutcome outcome) {
        // A fresh editor supplies the text, so the record does not depend on what reset_page made
        // of the page.
        const RemapEditor factory(PageRemapKeys());
        return Record(context, outcome, record, SaveKeyMap(factory, KeyMapLayers::StdOnly), false);
    });
    result.Outcome = WriteTableToDevice(
        context,
        [&reset_page] {
            // Runs only after BeforeSend has agreed, so a record that cannot be marked leaves the
            // page as it was.
            reset_page();
            return FactoryStdTable;
        },
        UploadOutcome::StandardMapRestored, &result.Sent, patience, hooks);
    return result;
}
