#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "commands/last_written.h"
#include "commands/upload_commands.h"

#include "model/remap_editor.h"

// Where a write is recorded (commands/last_written.h): the store, nothing
// for nowhere, and the page's size caption (empty from the command line).
// A write whose old record cannot be marked unfinished is refused
// (RecordNotMarked), unless the user asked to write anyway.
struct WriteRecordPlace {
    LastWrittenStore* Store = nullptr;
    std::string Size;
    bool WriteAnyway = false;
};

// The window's question when the old record could not be marked (%1: why,
// naming the file), and the caption of the button that writes anyway.
inline constexpr std::string_view RecordNotMarkedQuestion = QT_TRANSLATE_NOOP(
    "DeviceMessages",
    "写入记录无法更新: %1\n\n键盘布局没有改变: 记录若保持原样，仍会显示这次写入之前的布局。"
    "请让该文件夹可写后重试，或不更新记录仍然写入。");
inline constexpr std::string_view WriteAnywayButton = QT_TRANSLATE_NOOP("DeviceMessages", "仍然写入");

// How one write went: the outcome the user is told, what happened to the
// three reports, and why the record of it could not be kept, if so (the
// outcome stays what it was; the status log says so too).
struct WriteResult {
    UploadOutcome Outcome = UploadOutcome::KeyboardNotFound;
    SendResult Sent;
    std::optional<std::string> RecordProblem;  // with RecordNotMarked: why the old record could not be marked
};

// The one way a table reaches the keyboard, for the window and the command
// line alike: search, write lock, the three reports, then the record of what
// was written, kept while the lock is still held so that no other writer's
// table can land between a write and its record. A complete write replaces
// the layer's record, one that failed partway marks it uncertain, any other
// outcome leaves it.

// "Activate New Map" and `quillo apply`: the layer's table of editor, recorded
// as the layer's key map.
WriteResult WriteLayer(DeviceContext& context, const RemapEditor& editor, Layer layer, const WriteRecordPlace& record,
                       std::chrono::milliseconds patience = WriteLock::Patience);

// "Restore Standard Map" and `quillo restore`: the factory standard table.
// reset_page runs only once the keyboard is found, open and locked (the
// page's side of the command); the record is the standard layer without drops.
WriteResult RestoreStandardLayer(DeviceContext& context, const std::function<void()>& reset_page,
                                 const WriteRecordPlace& record,
                                 std::chrono::milliseconds patience = WriteLock::Patience);
