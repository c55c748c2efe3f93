#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/keyboard_search.h"
#include "device/report_writer.h"
#include "device/write_lock.h"
#include "session/id_field.h"
#include "session/prompter.h"
#include "session/status_log.h"
#include "support/text_template.h"

// The texts of the page's commands are the program's texts of record; the
// window shows them in the user's language (context "DeviceMessages"), the
// command line and the status log's tests see them as written here.
inline constexpr std::string_view OutOfMemoryMessage = QT_TRANSLATE_NOOP("DeviceMessages", "内存不足!");

// Status lines of a search and a write.
inline constexpr std::string_view SearchStartedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "开始查找设备");
// %1: the cause, as the platform tells it.
inline constexpr std::string_view ListFailedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "获取设备列表失败: %1");
inline constexpr std::string_view KeyboardFoundStatus = QT_TRANSLATE_NOOP("DeviceMessages", "设备已经找到");
inline constexpr std::string_view WriteOpenedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "写访问打开设备成功");
inline constexpr std::string_view WriteOpenFailedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "写访问打开设备失败");
inline constexpr std::string_view WriteFailedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "写入设备失败");
// %1: why the write lock cannot be had, and what to do.
inline constexpr std::string_view WriteLockFailedStatus = QT_TRANSLATE_NOOP("DeviceMessages", "写访问打开设备失败: %1");
inline constexpr std::string_view KeyboardBusyStatus = QT_TRANSLATE_NOOP("DeviceMessages", "另一个程序正在写入设备");

// Everything of a page that a command works on, borrowed for the duration of
// one command.
struct DeviceContext {
    HidPlatform& Platform;
    DeviceLink& Link;
    IdSource& Ids;
    StatusLog& Log;
    Prompter& Prompt;
};

// The page's search: brings the link's ids up to date from the context's
// source (on the page both id edits: a malformed id is told and the search
// goes on with the id read last), searches and logs each step. Found when
// the keyboard was found, whether or not the open for writing succeeded (the
// write handle tells).
SearchResult FindKeyboard(DeviceContext& context);

// How a writing command ended; the page turns it into its message box.
enum class UploadOutcome {
    NewMapActivated,      // "Activate New Map" wrote the whole table
    StandardMapRestored,  // "Restore Standard Map" wrote the whole table
    FnLayerRestored,      // "Restore Factory Fn Layer" wrote the whole table
    KeyboardNotFound,     // no interface with the ids (or no memory for the search)
    AccessDenied,         // found, but this user may not write to it (EACCES)
    WriteOpenFailed,      // found, but it could not be opened for writing, or the write lock cannot be had
    WriteFailed,          // opened, but at least one of the three reports failed
    Busy,                 // another Quillo was writing and did not finish within a second
    RecordNotMarked,      // found and open, but the old record of writes could not be marked: nothing sent
    SeveralKeyboards,     // several keyboards with the ids and none chosen: nothing sent
};

// The exact text of the outcome's message box (title "Quillo"), as written
// (context "DeviceMessages").
std::string_view UploadOutcomeMessage(UploadOutcome outcome);
// The box's icon: none for the three that wrote the table, a warning for every
// outcome that did not.
PromptIcon UploadOutcomeIcon(UploadOutcome outcome);
