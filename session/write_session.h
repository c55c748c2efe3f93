#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "records/last_written.h"
#include "session/device_context.h"

#include "model/remap_editor.h"

// Where a write is recorded (records/last_written.h): the store, nothing
// for nowhere, and the page's size caption (empty from the command line).
// A write whose old record cannot be marked unfinished is refused
// (RecordNotMarked), unless the user asked to write anyway.
// Source and File say where the write came from in its history entry.
struct WriteRecordPlace {
    LastWrittenStore* Store = nullptr;
    std::string Size;
    bool WriteAnyway = false;
    WriteSource Source = WriteSource::Command;
    std::string File{};  // the key map's file name, when there is one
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

// What one write sends and records: the table, the outcome of a complete
// write, the layer whose record it replaces and the key map recorded for it
// (a caller that records nothing leaves it empty and gives no record place),
// and what runs once the keyboard is open, locked and the old record marked,
// right before the first report (Restore resets the page there).
struct WriteRequest {
    KeyCodeTable Table{};
    UploadOutcome Success = UploadOutcome::NewMapActivated;
    bool FnLayer = false;
    std::string MapText{};
    std::function<void()> BeforeReports{};
};

// "Activate New Map" and `quillo apply`: the layer's table of editor,
// recorded as the layer's key map.
WriteRequest LayerWrite(const RemapEditor& editor, Layer layer);
// "Restore Standard Map", `quillo restore` and "Restore Factory Fn Layer":
// the layer's factory table, recorded as the layer without drops; reset_page
// runs once the keyboard is found, open and locked (the page's side of the
// command).
WriteRequest FactoryRestore(Layer layer, std::function<void()> reset_page);

// "Write Again" and `quillo apply --history N`: exactly the table of an
// entry of the history (LastWrittenStore::ReadEntry), recorded with its key map.
WriteRequest HistoryWrite(const HistoryRecord& entry);


// The one way a table reaches the keyboard, for the window, the command
// line and every other caller alike, in this order: search, write lock, the
// old record marked unfinished (a mark that cannot be made refuses the
// write with RecordNotMarked, unless record says write anyway), the three
// reports with SIGINT, SIGTERM and SIGHUP held, then the record of what was
// written, kept during the keyboard's pause after the last report and while
// the lock is still held, so that no other writer's table can land between
// a write and its record. A complete write replaces
// the layer's record, one that failed partway marks it uncertain, any other
// outcome leaves it. patience: how long to wait for another writer (see
// WriteLock) before giving up with Busy.
WriteResult WriteToKeyboard(DeviceContext& context, const WriteRequest& request, const WriteRecordPlace& record = {},
                            std::chrono::milliseconds patience = WriteLock::Patience);
