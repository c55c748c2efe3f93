#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_map_file.h"
#include "model/key_matrix.h"
#include "model/usb_id.h"
#include "support/text_template.h"

// The record of what this computer last wrote into a keyboard: nothing can be
// read back from the keyboard, so Quillo keeps, per keyboard ids and layer,
// the key map of the last table whose three reports all went out, with when
// and from which page size. It says what was sent, not what the keyboard
// holds now (another computer, a reset or a failed later write may have
// changed that).
//
// A record is two files in the state folder, both replaced atomically:
//   0c45-7908-KEYBOARD-std.json       the layer's key map as a key-map file
//                                     (the other layer empty), loadable like
//                                     any key map
//   0c45-7908-KEYBOARD-std.meta.json  {"format": "quillo-last-written",
//                                     "version": 1, "vid", "pid", "keyboard",
//                                     "layer", "size", "written" (UTC),
//                                     "uncertain", "map-fnv1a64", and
//                                     "unfinished" while a write is under way}
// KEYBOARD is the keyboard's name with every byte but letters, digits, '.',
// ':' and '-' written as %XX (a long one as "k" and a hash of it); the ids'
// own record (0c45-7908-std.json, no "keyboard") is the older form.
// The checksum ties the two: a key map that does not match its meta file (an
// interrupted or outside change) is not taken.
//
// The history of writes is the same record, entry by entry. The two files
// above are the newest entry of the layer; each write moves them, renamed
// as they are, to history/STEM/NNNNNNNNNN.json and .meta.json (STEM the
// files' name without .json, N the entry's number, ten digits; the entries
// of a keyboard are numbered over both layers in the order of the writes)
// before its own entry takes their place. An entry's meta file has, besides
// the fields above, "outcome" ("pending" from before the first report until
// the write ends, then "certain" or "uncertain"; a pending entry whose write
// was cut off stays pending, which the history shows as interrupted),
// "entry" (its number), "table" (the 168 bytes sent, hex), "source"
// ("window" or "command") and "file" (the key map's file name, when there
// was one).
// "uncertain" keeps its older meaning: a later write failed partway.
// A record without "outcome" (as earlier versions wrote them) is read as an
// entry of the history like any other, its table rebuilt from its key map.
// The current record is the newest entry of the layer when it is certain;
// after one that failed partway it is the newest certain one before it,
// marked uncertain; while the newest is pending, there is none. A keyboard
// keeps MaxHistoryEntries entries over both layers; older ones are removed.

// The checksum in a meta file of its key map: FNV-1a, 64 bits, 16 hex
// digits; enough to tell a key map that is not the one recorded.
std::string Fnv1a64(std::string_view text);

inline constexpr std::string_view LastWrittenFormat = "quillo-last-written";
inline constexpr int LastWrittenVersion = 1;
// A meta file is a few hundred bytes.
inline constexpr std::size_t MaxLastWrittenMetaBytes = 4 * 1024;
// Entries kept per keyboard, both layers together.
inline constexpr std::size_t MaxHistoryEntries = 200;
// Names looked at in one layer's history folder; more are not read.
inline constexpr std::size_t MaxHistoryFolderNames = 4 * MaxHistoryEntries;

// Texts for the window, in the language of its other messages (translated
// in the context "DeviceMessages"). The line under the commands is
// LastWrittenLine around one or two layer parts joined by
// LastWrittenLayerSeparator; a part is the layer's template around the size
// and time (LastWrittenSizeAndTime) or the time alone, and ends in
// LastWrittenUncertain where a later write failed partway.
inline constexpr std::string_view LastWrittenLine = QT_TRANSLATE_NOOP("DeviceMessages", "上次写入键盘：%1");
inline constexpr std::string_view LastWrittenStdLayer = QT_TRANSLATE_NOOP("DeviceMessages", "标准层，%1");
inline constexpr std::string_view LastWrittenFnLayer = QT_TRANSLATE_NOOP("DeviceMessages", "Fn 层，%1");
inline constexpr std::string_view LastWrittenSizeAndTime = QT_TRANSLATE_NOOP("DeviceMessages", "%1，%2");
inline constexpr std::string_view LastWrittenLayerSeparator = QT_TRANSLATE_NOOP("DeviceMessages", "；");
inline constexpr std::string_view LastWrittenUncertain =
    QT_TRANSLATE_NOOP("DeviceMessages", "（之后一次写入中途失败，键盘可能只收到部分布局）");
inline constexpr std::string_view NothingWrittenRecorded =
    QT_TRANSLATE_NOOP("DeviceMessages", "本机没有写入键盘的记录");
inline constexpr std::string_view NoLastWrittenMapMessage =
    QT_TRANSLATE_NOOP("DeviceMessages", "本机没有写入键盘的记录，页面没有改变。");
// Followed by an empty line and the key-map error.
inline constexpr std::string_view LastWrittenNotOpenedMessage =
    QT_TRANSLATE_NOOP("DeviceMessages", "上次写入的布局无法打开，页面没有改变。");
// Status log lines; %1 is the reason.
inline constexpr std::string_view RecordNotKeptStatus = QT_TRANSLATE_NOOP("DeviceMessages", "写入记录无法保存: %1");
inline constexpr std::string_view RecordIgnoredStatus = QT_TRANSLATE_NOOP("DeviceMessages", "上次写入的记录已忽略: %1");

struct LastWrittenKey {
    UsbId VendorId = 0;
    UsbId ProductId = 0;
    bool FnLayer = false;
    // The keyboard's name (KeyboardName: its place and serial number); empty
    // for the record of the ids alone, the one kept before keyboards were
    // told apart.
    std::string Keyboard{};
    // The keyboard is the only one with the ids: where it has no record of
    // its own, the ids' record is read for it, and its next write replaces
    // that record with its own.
    bool OnlyKeyboard = false;
};

struct LastWrittenRecord {
    std::string Size;            // the page's size caption ("87Key"); empty when the command line wrote it
    std::int64_t WrittenAt = 0;  // seconds since the epoch
    bool Uncertain = false;      // a later write of this layer failed partway
    std::string MapPath;
    std::string MapText;  // the key-map file as stored
    KeyMap Map;           // its drops, checked to load whole
};

// Where a write came from.
enum class WriteSource { Window, Command };

// How a write of the history went: all three reports out, one failed
// partway, or cut off (killed, a crash) before its end was recorded.
enum class WriteOutcome { Certain, Uncertain, Interrupted };

// What a write is about to send, recorded before its first report.
struct PendingWrite {
    KeyCodeTable Table{};
    std::string MapText;  // the layer's key map
    std::string Size;     // the page's size caption; empty from the command line
    WriteSource Source = WriteSource::Command;
    std::string File;  // the key map's file name (no folder), when there was one
};

// One entry of a keyboard's history, as listed.
struct HistoryEntry {
    bool FnLayer = false;
    // The entry's number among the keyboard's writes, from 1, in their order
    // and never reused; 0 for a record of an older Quillo (before all others).
    std::int64_t Number = 0;
    std::int64_t WrittenAt = 0;
    WriteOutcome Outcome = WriteOutcome::Certain;
    WriteSource Source = WriteSource::Command;
    std::string File;
    std::string Size;
    int ChangedKeys = 0;  // keys of the layer that differ from the factory table
    std::string MetaPath;
    std::string MapPath;
};

// A keyboard's history, newest first, and why the entries left out were.
struct WriteHistory {
    std::vector<HistoryEntry> Entries;
    std::vector<std::string> Ignored;
};

// One entry whole: exactly the table sent, and the key map that made it.
struct HistoryRecord {
    HistoryEntry Entry;
    KeyCodeTable Table{};
    std::string MapText;
    KeyMap Map;
};

// The keys of a layer that differ between two tables, by the page's labels:
// "Caps: Caps -> Ctrl" (key: what it gave in from -> what it gives in to).
std::vector<std::string> ChangedKeyLines(const KeyCodeTable& from, const KeyCodeTable& to, bool fn_layer);
// How many keys of the layer table changes from the factory table.
int ChangedKeyCount(const KeyCodeTable& table, bool fn_layer);
// The table a layer's key map gives (it must load whole), or nothing.
std::optional<KeyCodeTable> TableOfKeyMap(const KeyMap& map, bool fn_layer);

std::string_view WriteOutcomeName(WriteOutcome outcome);  // "certain", "uncertain", "interrupted"
std::string_view WriteSourceName(WriteSource source);     // "window", "command"

struct LastWrittenLookup {
    enum class Kind { None, Found, Ignored };
    Kind State = Kind::None;
    LastWrittenRecord Record;  // when Found
    std::string Reason;        // when Ignored: why, naming the file
    bool Unfinished = false;   // when Ignored: marked unfinished (a write under way, or one cut off)
};

// The records' folder: $XDG_STATE_HOME/quillo when XDG_STATE_HOME is an
// absolute path (anything else is ignored, as the XDG base directory rules
// say), else $HOME/.local/state/quillo; nothing without either.
std::optional<std::string> LastWrittenFolder(const char* xdg_state_home, const char* home);
// The same from this process's environment (and the password database when HOME is unset).
std::optional<std::string> LastWrittenFolder();

// "2026-12-15 10:42" in local time.
std::string FormatLocalMinute(std::int64_t seconds);

// The window's line: the layers recorded, each with size and time, or that
// nothing is recorded.
// translate: the window's language (none: the texts as written above).
std::string LastWrittenSummary(const LastWrittenLookup& std_layer, const LastWrittenLookup& fn_layer,
                               const TextTranslator& translate = {});

class LastWrittenStore;
// What a record's meta file says (records/last_written.cpp).
struct MetaFields;

// Whose record speaks for "the keyboard" of ids (a key without a keyboard):
// the keyboard wanted (a name or a place) among those connected, else among
// those recorded; without one wanted, the first connected, else the first
// recorded; else the ids' own record. Nothing when wanted names none. The
// names are KeyboardName's, connected in the platform's order.
std::optional<LastWrittenKey> RecordKeyOf(const LastWrittenStore& store, const LastWrittenKey& ids,
                                          const std::vector<std::string>& connected, std::string_view wanted = {});

class LastWrittenStore {
public:
    using Clock = std::function<std::int64_t()>;

    // folder: where the records live; nothing when there is no such folder,
    // and every record then cannot be kept.
    explicit LastWrittenStore(std::optional<std::string> folder, Clock clock = {});
    static LastWrittenStore FromEnvironment();

    const std::optional<std::string>& Folder() const { return m_Folder; }
    std::string MapPath(const LastWrittenKey& key) const;
    std::string MetaPath(const LastWrittenKey& key) const;

    // The record of key, checked whole: a damaged, foreign, unreadable or
    // newer record is Ignored with its reason, never half taken.
    LastWrittenLookup Read(const LastWrittenKey& key) const;

    // After a complete write: replaces the record with map_text (a key-map
    // file of the layer written) and size. Answers why it could not be kept.
    // A record of a newer format is left as it is. The write's pending entry
    // becomes certain; without one (no MarkUnfinished with a write before),
    // the layer's newest entry moves into the history and this is a new one,
    // its table that of map_text.
    std::optional<std::string> Record(const LastWrittenKey& key, std::string_view map_text, std::string_view size);

    // Before the first report of a write: the record stops counting as
    // current ("unfinished": read as ignored) until Record or MarkUncertain
    // says how the write ended, so that a write cut off (a kill, a crash) or
    // one whose record cannot be kept leaves no old map looking current.
    // A record that cannot be read now is marked all the same (it may be
    // read later). Answers why the mark could not be made whenever a record
    // may be there: then the old map could still look current after the
    // write, and the write should not go ahead.
    // With write (every write through the one write path gives it), the
    // layer's newest entry moves into the history and write's own entry,
    // pending, takes its place; without it, the record is only marked.
    std::optional<std::string> MarkUnfinished(const LastWrittenKey& key,
                                              const std::optional<PendingWrite>& write = std::nullopt);

    // The keyboard's history (key's ids and keyboard; both layers), newest
    // first. Every entry is checked whole as Read checks a record; one that
    // is not is left out with its reason. Reads at most
    // MaxHistoryFolderNames names per layer.
    WriteHistory History(const LastWrittenKey& keyboard) const;
    // One entry of History whole, checked again; nothing with the reason
    // when it is no longer there as listed.
    std::optional<HistoryRecord> ReadEntry(const LastWrittenKey& keyboard, const HistoryEntry& entry,
                                           std::string& reason) const;
    // The keyboards with a record of key's ids and layer here, by name, in
    // name order (a file that names none is left out).
    std::vector<std::string> RecordedKeyboards(const LastWrittenKey& key) const;

    // After a partial write: the record stays, marked uncertain (and no longer
    // unfinished). Nothing to mark without a record of version 1. The write's
    // pending entry becomes uncertain, and the record is the newest certain
    // entry before it; without a pending entry the record itself is marked.
    std::optional<std::string> MarkUncertain(const LastWrittenKey& key);

private:
    // Stored: the record as callers see it; Finished: with the mark taken
    // off; Entry: an entry of the history, pending ones too.
    enum class ReadAs { Stored, Finished, Entry };
    LastWrittenLookup Read(const LastWrittenKey& key, ReadAs as) const;
    LastWrittenLookup ReadFiles(const LastWrittenKey& key, const std::string& meta_path, const std::string& map_path,
                                ReadAs as, MetaFields* fields) const;
    // The layer's record when its newest entry failed partway: the newest
    // certain entry before it, marked uncertain.
    LastWrittenLookup CertainBefore(const LastWrittenKey& key) const;
    std::string HistoryFolder(const LastWrittenKey& key) const;
    std::string EntryPath(const LastWrittenKey& key, std::int64_t number, bool meta) const;
    // The layer's entries in the history folder, by number (a name that is
    // no entry's is left out); too_many set when the folder holds more
    // names than are read.
    std::vector<std::int64_t> EntryNumbers(const LastWrittenKey& key, bool* too_many = nullptr) const;
    std::int64_t NextEntryNumber(const LastWrittenKey& key) const;
    // Moves the layer's newest entry into the history; why it could not.
    // moved: the number it took, 0 when nothing was moved. Without
    // sync_folders the caller syncs both folders.
    std::optional<std::string> Archive(const LastWrittenKey& key, std::int64_t* moved = nullptr,
                                       bool sync_folders = true);
    // Removes the keyboard's oldest entries beyond MaxHistoryEntries.
    void Prune(const LastWrittenKey& key);
    // The meta fields of the newest entry when it is pending.
    std::optional<MetaFields> PendingEntry(const LastWrittenKey& key) const;
    std::optional<std::string> MarkUnfinishedOne(const LastWrittenKey& key);
    std::optional<std::string> Rewrite(const LastWrittenKey& key, bool unfinished);
    std::optional<std::string> MakeFolder() const;
    // Whether either file of key's record is there, or cannot be told.
    bool MayHoldRecord(const LastWrittenKey& key) const;
    // Why the meta file at path must not be replaced (a newer format's), if so.
    std::optional<std::string> NewerRecordAt(const std::string& path) const;
    std::string MetaText(const LastWrittenKey& key, std::string_view size, std::int64_t written, bool uncertain,
                         std::string_view map_text, bool unfinished = false, const MetaFields* entry = nullptr) const;

    std::optional<std::string> m_Folder;
    Clock m_Clock;
};
