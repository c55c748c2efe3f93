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
struct WriteRecordPlace {
    LastWrittenStore* Store = nullptr;
    std::string Size;
};

// How one write went: the outcome the user is told, what happened to the
// three reports, and why the record of it could not be kept, if so (the
// outcome stays what it was; the status log says so too).
struct WriteResult {
    UploadOutcome Outcome = UploadOutcome::KeyboardNotFound;
    SendResult Sent;
    std::optional<std::string> RecordProblem;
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
