#include "commands/write_session.h"

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"

namespace {

// The record that follows an outcome; answers why it could not be kept.
std::optional<std::string> Record(DeviceContext& context, UploadOutcome outcome, const WriteRecordPlace& place,
                                  const std::string& map_text, bool fn_layer) {
    if (place.Store == nullptr) return std::nullopt;
    const LastWrittenKey key{context.Link.VendorId, context.Link.ProductId, fn_layer};
    std::optional<std::string> problem;
    switch (outcome) {
    case UploadOutcome::NewMapActivated:
    case UploadOutcome::StandardMapRestored:
        problem = place.Store->Record(key, map_text, place.Size);
        break;
    case UploadOutcome::WriteFailed:
        problem = place.Store->MarkUncertain(key);
        break;
    default:
        break;
    }
    if (problem) context.Log.AppendStatus(RecordNotKeptStatus, {*problem});
    return problem;
}

}  // namespace

WriteResult WriteLayer(DeviceContext& context, const RemapEditor& editor, bool fn_layer, const WriteRecordPlace& record,
                       std::chrono::milliseconds patience) {
    const std::string map_text = SaveKeyMap(editor, fn_layer ? KeyMapLayers::FnOnly : KeyMapLayers::StdOnly);
    const KeyCodeTable& table = fn_layer ? editor.FnTable() : editor.StdTable();
    WriteResult result;
    result.Outcome = WriteTableToDevice(
        context, [&table] { return table; }, UploadOutcome::NewMapActivated, &result.Sent, patience,
        [&](UploadOutcome outcome) { result.RecordProblem = Record(context, outcome, record, map_text, fn_layer); });
    return result;
}

WriteResult RestoreStandardLayer(DeviceContext& context, const std::function<void()>& reset_page,
                                 const WriteRecordPlace& record, std::chrono::milliseconds patience) {
    WriteResult result;
    result.Outcome = WriteTableToDevice(
        context,
        [&reset_page] {
            reset_page();
            return FactoryStdTable;
        },
        UploadOutcome::StandardMapRestored, &result.Sent, patience, [&](UploadOutcome outcome) {
            const RemapEditor factory(PageRemapKeys());
            result.RecordProblem =
                Record(context, outcome, record, SaveKeyMap(factory, KeyMapLayers::StdOnly), false);
        });
    return result;
}
