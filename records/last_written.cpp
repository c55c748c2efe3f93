#include "records/last_written.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/remap_keys.h"
#include "model/key_name_index.h"
#include "support/atomic_file.h"
#include "support/file_descriptor.h"
#include "support/held_signals.h"
#include "support/json_reader.h"
#include "support/small_file.h"
#include "support/utf8.h"

namespace {

constexpr std::string_view StateSubfolder = "quillo";
constexpr std::string_view HistorySubfolder = "history";
// A record dated later than this is from a wrong clock or not ours: clocks
// drift and time zones are misset, but not by a day.
constexpr std::int64_t MaxClockAhead = 24 * 60 * 60;

std::int64_t SecondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string LowerHexId(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(id));
    return text;
}

std::string_view LayerName(bool fn) { return fn ? "fn" : "std"; }


// A keyboard's name as part of a file name: the bytes of a port path kept,
// every other one as %XX, a name too long for a file name as its hash.
std::string KeyboardFilePart(std::string_view name) {
    constexpr std::size_t MaxPart = 150;
    std::string part;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '.' || c == ':' || c == '-') {
            part += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(byte));
            part += escaped;
        }
    }
    return part.size() <= MaxPart ? part : "k" + Fnv1a64(name);
}

std::string FileStem(const LastWrittenKey& key) {
    std::string stem = LowerHexId(key.VendorId);
    stem += '-';
    stem += LowerHexId(key.ProductId);
    stem += '-';
    if (!key.Keyboard.empty()) {
        stem += KeyboardFilePart(key.Keyboard);
        stem += '-';
    }
    stem += LayerName(key.FnLayer);
    return stem;
}

// The record of the ids alone, which a machine's only keyboard inherits.
LastWrittenKey IdsKey(const LastWrittenKey& key) { return {key.VendorId, key.ProductId, key.FnLayer}; }

std::string UtcStamp(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&time, &utc) == nullptr) return "1970-01-01T00:00:00Z";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Exactly the form UtcStamp writes, a real date and time of it: no 31st of
// February, no leap second, a four-digit year.
std::optional<std::int64_t> ParseUtcStamp(const std::string& text) {
    static constexpr std::string_view Form = "0000-00-00T00:00:00Z";
    if (text.size() != Form.size()) return std::nullopt;
    for (std::size_t i = 0; i < Form.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (Form[i] == '0' ? !digit : text[i] != Form[i]) return std::nullopt;
    }
    auto number = [&text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm utc{};
    utc.tm_year = number(0, 4) - 1900;
    utc.tm_mon = number(5, 2) - 1;
    utc.tm_mday = number(8, 2);
    utc.tm_hour = number(11, 2);
    utc.tm_min = number(14, 2);
    utc.tm_sec = number(17, 2);
    const std::tm asked = utc;
    const std::time_t seconds = timegm(&utc);
    // timegm moves an impossible field on into the next; a real time comes back unchanged.
    if (utc.tm_year != asked.tm_year || utc.tm_mon != asked.tm_mon || utc.tm_mday != asked.tm_mday ||
        utc.tm_hour != asked.tm_hour || utc.tm_min != asked.tm_min || utc.tm_sec != asked.tm_sec) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

// Reads a record's file of at most max_bytes; false with the reason
// otherwise. missing is set when there is no such file at all.
bool ReadRecordFile(const std::string& path, std::size_t max_bytes, std::string& text, std::string& reason,
                    bool& missing) {
    struct stat link_info {};
    if (lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        missing = false;
        reason = path + ": cannot be read: it is a symbolic link, and records are never read through one";
        return false;
    }
    SmallFile file = ReadSmallFile(path, max_bytes);
    missing = file.State == SmallFile::Kind::Unreadable && file.Error == ENOENT;
    static constexpr SmallFileRefusalTexts Refusals{", not a record", ""};
    if (std::optional<std::string> refused = SmallFileRefusal(file, Refusals)) {
        reason = path + ": " + *refused;
        return false;
    }
    if (file.Text.size() > max_bytes) {
        reason = path + ": is larger than any record; it was not read";
        return false;
    }
    text = std::move(file.Text);
    return true;
}

const JsonValue* Member(const JsonValue& object, std::string_view name) {
    for (const JsonMember& member : object.Members) {
        if (member.Key == name) return &member.Value;
    }
    return nullptr;
}

// The version of a meta file of our format, when it is one at all.
std::optional<int> MetaVersion(const JsonValue& root) {
    if (root.Type != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* format = Member(root, "format");
    const JsonValue* version = Member(root, "version");
    if (format == nullptr || format->Type != JsonValue::Kind::String || format->Text != LastWrittenFormat) {
        return std::nullopt;
    }
    if (version == nullptr || version->Type != JsonValue::Kind::Number) return std::nullopt;
    // Whole numbers only, as written; anything else is no version of ours.
    const std::string& digits = version->Text;
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(digits);
}

}  // namespace

std::string Fnv1a64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

struct MetaFields {
    std::string Size;
    std::int64_t Written = 0;
    bool Uncertain = false;
    bool Unfinished = false;
    std::string Checksum;
    // Fields of an entry of the history (none in a record of an older Quillo).
    std::string Outcome;  // "certain", "uncertain" or "pending"; empty in an older record
    std::optional<KeyCodeTable> Table;
    std::string Source;
    std::string File;
    std::int64_t Entry = 0;  // the entry's number in its layer's history; 0 when it has none yet
};

namespace {

std::string TableHex(const KeyCodeTable& table) {
    std::string hex;
    for (const std::uint8_t byte : table) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(byte));
        hex += pair;
    }
    return hex;
}

std::optional<KeyCodeTable> ParseTableHex(std::string_view hex) {
    KeyCodeTable table{};
    if (hex.size() != table.size() * 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        table[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return table;
}

std::string_view SourceName(WriteSource source) { return WriteSourceName(source); }

// What a code does, by the label of a key that gives it in the layer's
// factory table (or the other layer's), else its number.
std::string CodeLabel(std::uint8_t code, bool fn_layer) {
    if (code == 0) return "none";
    const auto keys = PageRemapKeys();
    for (const KeyCodeTable* factory :
         {fn_layer ? &FactoryFnTable : &FactoryStdTable, fn_layer ? &FactoryStdTable : &FactoryFnTable}) {
        for (int index = 0; index < static_cast<int>(keys.size()); ++index) {
            const MatrixSlot slot = SlotOfKey(keys[index].Caption, keys[index].Keypad);
            if (slot != NoSlot && (*factory)[static_cast<std::size_t>(slot)] == code) return KeyMapLabel(keys, index);
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "code 0x%02x", static_cast<unsigned>(code));
    return text;
}

// Checks a version-1 meta file against the record it should be; the reason
// when it is not that.
std::optional<std::string> ReadMetaFields(const JsonValue& root, const LastWrittenKey& key, MetaFields& fields) {
    static constexpr std::string_view Known[] = {"format",    "version",     "vid",        "pid",
                                                 "keyboard",  "layer",       "size",       "written",
                                                 "uncertain", "map-fnv1a64", "unfinished", "outcome",
                                                 "table",     "source",      "file",       "entry"};
    for (const JsonMember& member : root.Members) {
        bool known = false;
        for (std::string_view name : Known) known = known || member.Key == name;
        if (!known) return std::string("unknown field ") + QuoteForMessage(member.Key);
    }
    auto text = [&](std::string_view name) -> const std::string* {
        const JsonValue* value = Member(root, name);
        return value != nullptr && value->Type == JsonValue::Kind::String ? &value->Text : nullptr;
    };
    const std::string* vid = text("vid");
    const std::string* pid = text("pid");
    const std::string* layer = text("layer");
    if (vid == nullptr || pid == nullptr || layer == nullptr) return std::string("vid, pid or layer missing");
    if (*vid != LowerHexId(key.VendorId) || *pid != LowerHexId(key.ProductId) || *layer != LayerName(key.FnLayer)) {
        return std::string("it is the record of ") + QuoteForMessage(*vid + ":" + *pid + " " + *layer) +
               ", not of this file name";
    }
    const std::string* keyboard = text("keyboard");
    if ((keyboard != nullptr ? *keyboard : std::string()) != key.Keyboard) {
        return std::string("it is the record of ") +
               (keyboard != nullptr ? "the keyboard " + QuoteForMessage(*keyboard) : std::string("no one keyboard")) +
               ", not of this file name";
    }
    const std::string* size = text("size");
    if (size == nullptr) return std::string("size missing");
    bool size_known = size->empty();
    for (const SizeInfo& info : SizesInDisplayOrder()) size_known = size_known || *size == info.Caption;
    if (!size_known) return std::string("unknown size ") + QuoteForMessage(*size);
    fields.Size = *size;
    const std::string* written = text("written");
    const std::optional<std::int64_t> stamp = written != nullptr ? ParseUtcStamp(*written) : std::nullopt;
    if (!stamp) return std::string("written is missing or not a UTC time like 2026-12-15T10:42:07Z");
    fields.Written = *stamp;
    const JsonValue* uncertain = Member(root, "uncertain");
    if (uncertain == nullptr || uncertain->Type != JsonValue::Kind::Bool) return std::string("uncertain missing");
    fields.Uncertain = uncertain->Bool;
    // Only there while a write is under way (or after one that was cut off).
    if (const JsonValue* unfinished = Member(root, "unfinished")) {
        if (unfinished->Type != JsonValue::Kind::Bool) return std::string("unfinished is not true or false");
        fields.Unfinished = unfinished->Bool;
    }
    const std::string* checksum = text("map-fnv1a64");
    if (checksum == nullptr || checksum->size() != 16) return std::string("map-fnv1a64 missing");
    fields.Checksum = *checksum;
    // An entry of the history says how its own write went and what it sent.
    if (Member(root, "outcome") != nullptr) {
        const std::string* outcome = text("outcome");
        if (outcome == nullptr || (*outcome != "certain" && *outcome != "uncertain" && *outcome != "pending")) {
            return std::string("outcome is not certain, uncertain or pending");
        }
        fields.Outcome = *outcome;
        const std::string* table = text("table");
        if (table != nullptr) {
            fields.Table = ParseTableHex(*table);
            if (!fields.Table) return std::string("table is not 168 bytes in lower-case hex");
        } else if (Member(root, "table") != nullptr) {
            return std::string("table is not 168 bytes in lower-case hex");
        }
        const std::string* source = text("source");
        if (source == nullptr || (*source != "window" && *source != "command")) {
            return std::string("source is not window or command");
        }
        fields.Source = *source;
        if (const std::string* file = text("file")) {
            if (file->size() > 255 || file->empty() || file->find('/') != std::string::npos ||
                std::any_of(file->begin(), file->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                return std::string("file is not a file name");
            }
            fields.File = *file;
        } else if (Member(root, "file") != nullptr) {
            return std::string("file is not a file name");
        }
        const JsonValue* entry = Member(root, "entry");
        if (entry == nullptr || entry->Type != JsonValue::Kind::Number || entry->Text.empty() ||
            entry->Text.size() > 9 || entry->Text.find_first_not_of("0123456789") != std::string::npos ||
            entry->Text == "0" || entry->Text.front() == '0') {
            return std::string("entry is not a whole number from 1");
        }
        fields.Entry = std::stoll(entry->Text);
    } else {
        for (std::string_view name : {"table", "source", "file", "entry"}) {
            if (Member(root, name) != nullptr) return std::string(name) + " belongs to an entry with an outcome";
        }
    }
    return std::nullopt;
}

// Why the records' folder is not this user's own, as ssh asks of its files:
// a folder (not a link to one) that this user owns and nobody else may write
// to. Another's folder could hand us a record, or a link to write through.
std::optional<std::string> ForeignFolder(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;  // nothing recorded yet
        return folder + ": " + std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) return folder + ": is a symbolic link; records are kept only in a folder of their own";
    if (!S_ISDIR(info.st_mode)) return folder + ": is not a folder";
    if (info.st_uid != geteuid()) return folder + ": belongs to another user; records are kept only in your own folder";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return folder + ": other users may write to it; records are kept only where nobody else can (chmod go-w)";
    }
    return std::nullopt;
}

// Why no later write could update the records in folder, if so: then a
// record there may be older than the keyboard's map, and is no record to
// trust. (A missing folder is made by the next write.)
std::optional<std::string> FolderNotUpdatable(const std::string& folder) {
    if (access(folder.c_str(), W_OK | X_OK) == 0 || errno == ENOENT) return std::nullopt;
    const int error = errno;
    return folder + ": " + std::strerror(error) +
           "; a write since this record could not have updated it, so the keyboard may hold another map. "
           "Make the folder writable (chmod u+rwx), then write the layer again";
}

// Writes text over the existing file at path, never through a link and never
// making a file; answers 0 or the errno. A file with a second name (a hard
// link) is left alone: the text would land in that other file too.
int OverwriteInPlace(const std::string& path, std::string_view text) {
    const HeldSignals held;
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) return errno;
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return EMLINK;
    if (ftruncate(file.Get(), 0) != 0) return errno;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(file.Get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += static_cast<std::size_t>(n);
    }
    if (fdatasync(file.Get()) != 0) return errno;
    return file.Close() != 0 ? errno : 0;
}

}  // namespace

std::string_view WriteOutcomeName(WriteOutcome outcome) {
    switch (outcome) {
    case WriteOutcome::Certain: return "certain";
    case WriteOutcome::Uncertain: return "uncertain";
    case WriteOutcome::Interrupted: return "interrupted";
    }
    return "certain";
}

std::string_view WriteSourceName(WriteSource source) { return source == WriteSource::Window ? "window" : "command"; }

std::vector<std::string> ChangedKeyLines(const KeyCodeTable& from, const KeyCodeTable& to, bool fn_layer) {
    std::vector<std::string> lines;
    std::vector<bool> seen(from.size(), false);
    const auto keys = PageRemapKeys();
    for (int index = 0; index < static_cast<int>(keys.size()); ++index) {
        const MatrixSlot slot = SlotOfKey(keys[index].Caption, keys[index].Keypad);
        if (slot == NoSlot || seen[static_cast<std::size_t>(slot)]) continue;
        const auto at = static_cast<std::size_t>(slot);
        seen[at] = true;
        if (from[at] == to[at]) continue;
        lines.push_back(KeyMapLabel(keys, index) + ": " + CodeLabel(from[at], fn_layer) + " -> " +
                        CodeLabel(to[at], fn_layer));
    }
    // Slots no key of the page reaches, should a table differ there.
    for (std::size_t at = 0; at < from.size(); ++at) {
        if (seen[at] || from[at] == to[at]) continue;
        lines.push_back("slot " + std::to_string(at) + ": " + CodeLabel(from[at], fn_layer) + " -> " +
                        CodeLabel(to[at], fn_layer));
    }
    return lines;
}

int ChangedKeyCount(const KeyCodeTable& table, bool fn_layer) {
    // A line of ChangedKeyLines per slot that differs.
    const KeyCodeTable& factory = fn_layer ? FactoryFnTable : FactoryStdTable;
    int changed = 0;
    for (std::size_t at = 0; at < table.size(); ++at) changed += table[at] != factory[at] ? 1 : 0;
    return changed;
}

std::optional<KeyCodeTable> TableOfKeyMap(const KeyMap& map, bool fn_layer) {
    RemapEditor editor(PageRemapKeys());
    if (ApplyKeyMap(map, "", editor)) return std::nullopt;
    return editor.Table(fn_layer ? Layer::Fn : Layer::Std);
}

std::optional<std::string> LastWrittenFolder(const char* xdg_state_home, const char* home) {
    // Relative or empty values are invalid and ignored (XDG base directory rules).
    if (xdg_state_home != nullptr && xdg_state_home[0] == '/') {
        return (std::filesystem::path(xdg_state_home) / StateSubfolder).lexically_normal().string();
    }
    if (home != nullptr && home[0] == '/') {
        return (std::filesystem::path(home) / ".local/state" / StateSubfolder).lexically_normal().string();
    }
    return std::nullopt;
}

std::optional<std::string> LastWrittenFolder() {
    const char* home = std::getenv("HOME");
    std::string account_home;
    if (home == nullptr || home[0] != '/') {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            account_home = found->pw_dir;
            home = account_home.c_str();
        }
    }
    return LastWrittenFolder(std::getenv("XDG_STATE_HOME"), home);
}

std::string FormatLocalMinute(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string LastWrittenSummary(const LastWrittenLookup& std_layer, const LastWrittenLookup& fn_layer,
                               const TextTranslator& translate) {
    auto text = [&](std::string_view source) { return TranslatedText(translate, source); };
    std::string layers;
    for (const LastWrittenLookup* lookup : {&std_layer, &fn_layer}) {
        if (lookup->State != LastWrittenLookup::Kind::Found) continue;
        const LastWrittenRecord& record = lookup->Record;
        const std::string time = FormatLocalMinute(record.WrittenAt);
        const std::string when =
            record.Size.empty() ? time : FillTemplate(text(LastWrittenSizeAndTime), {record.Size, time});
        if (!layers.empty()) layers += text(LastWrittenLayerSeparator);
        layers += FillTemplate(text(lookup == &std_layer ? LastWrittenStdLayer : LastWrittenFnLayer), {when});
        if (record.Uncertain) layers += text(LastWrittenUncertain);
    }
    if (layers.empty()) return text(NothingWrittenRecorded);
    return FillTemplate(text(LastWrittenLine), {layers});
}

LastWrittenStore::LastWrittenStore(std::optional<std::string> folder, Clock clock)
    : m_Folder(std::move(folder)), m_Clock(clock ? std::move(clock) : Clock(SecondsNow)) {}

LastWrittenStore LastWrittenStore::FromEnvironment() { return LastWrittenStore(LastWrittenFolder()); }

std::string LastWrittenStore::MapPath(const LastWrittenKey& key) const {
    return (std::filesystem::path(m_Folder.value_or("")) / (FileStem(key) + ".json")).string();
}

std::string LastWrittenStore::MetaPath(const LastWrittenKey& key) const {
    return (std::filesystem::path(m_Folder.value_or("")) / (FileStem(key) + ".meta.json")).string();
}

LastWrittenLookup LastWrittenStore::Read(const LastWrittenKey& key) const {
    LastWrittenLookup lookup = Read(key, ReadAs::Stored);
    if (lookup.State == LastWrittenLookup::Kind::None && key.OnlyKeyboard && !key.Keyboard.empty()) {
        return Read(IdsKey(key), ReadAs::Stored);
    }
    return lookup;
}

LastWrittenLookup LastWrittenStore::Read(const LastWrittenKey& key, ReadAs as) const {
    LastWrittenLookup lookup;
    if (!m_Folder) return lookup;
    auto ignored = [&](std::string reason) {
        lookup.State = LastWrittenLookup::Kind::Ignored;
        lookup.Reason = std::move(reason);
        return lookup;
    };
    if (std::optional<std::string> foreign = ForeignFolder(*m_Folder)) return ignored(*foreign);
    if (as == ReadAs::Stored) {
        if (std::optional<std::string> stuck = FolderNotUpdatable(*m_Folder)) return ignored(*stuck);
    }
    MetaFields fields;
    lookup = ReadFiles(key, MetaPath(key), MapPath(key), as, &fields);
    // The newest entry failed partway: the map before it is the record, uncertain.
    if (as == ReadAs::Stored && lookup.State == LastWrittenLookup::Kind::Found && fields.Outcome == "uncertain") {
        return CertainBefore(key);
    }
    return lookup;
}

LastWrittenLookup LastWrittenStore::ReadFiles(const LastWrittenKey& key, const std::string& meta_path,
                                              const std::string& map_path, ReadAs as, MetaFields* fields_out) const {
    LastWrittenLookup lookup;
    auto ignored = [&](std::string reason) {
        lookup.State = LastWrittenLookup::Kind::Ignored;
        lookup.Reason = std::move(reason);
        return lookup;
    };
    std::string meta_text;
    std::string reason;
    bool missing = false;
    if (!ReadRecordFile(meta_path, MaxLastWrittenMetaBytes, meta_text, reason, missing)) {
        if (!missing) return ignored(reason);
        // A key map without its meta file is half a record.
        if (std::filesystem::symlink_status(map_path).type() != std::filesystem::file_type::not_found) {
            return ignored(meta_path + ": missing, so " + map_path + " is no complete record");
        }
        return lookup;
    }
    const JsonParseResult parsed = ParseJson(meta_text);
    if (!parsed.Value) {
        return ignored(meta_path + ": " + JsonFileErrorText(parsed.Error));
    }
    const std::optional<int> version = MetaVersion(*parsed.Value);
    if (!version) return ignored(meta_path + ": not a Quillo record of a write");
    if (*version > LastWrittenVersion) {
        return ignored(meta_path + ": written by a newer Quillo (record version " + std::to_string(*version) +
                       "); left as it is");
    }
    if (*version != LastWrittenVersion) {
        return ignored(meta_path + ": record version " + std::to_string(*version) + " is not supported");
    }
    MetaFields fields;
    if (std::optional<std::string> wrong = ReadMetaFields(*parsed.Value, key, fields)) {
        return ignored(meta_path + ": " + *wrong);
    }
    if (fields.Unfinished && as == ReadAs::Stored) {
        lookup.Unfinished = true;
        return ignored(meta_path +
                       ": a later write of this layer was cut off or its record could not be kept, so "
                       "the keyboard may hold another map");
    }
    if (fields.Written > SecondsNow() + MaxClockAhead) {
        return ignored(meta_path + ": written is " + UtcStamp(fields.Written) +
                       ", more than a day from now; this computer's clock or the record is wrong");
    }
    std::string map_text;
    if (!ReadRecordFile(map_path, MaxKeyMapFileBytes, map_text, reason, missing)) return ignored(reason);
    if (Fnv1a64(map_text) != fields.Checksum) {
        return ignored(map_path + ": is not the key map its record names (changed or cut short)");
    }
    KeyMapError error;
    std::optional<KeyMap> map = ParseKeyMap(map_text, map_path, PageRemapKeys(), error);
    if (!map) return ignored(error.Message());
    if (!(key.FnLayer ? map->Std : map->Fn).empty()) {
        return ignored(map_path + ": holds edits of the " + std::string(LayerName(!key.FnLayer)) +
                       " layer; a record holds only the layer written");
    }
    // Taken only when it loads whole, as Open Map would load it.
    RemapEditor trial(PageRemapKeys());
    if (std::optional<KeyMapError> refused = ApplyKeyMap(*map, map_path, trial)) return ignored(refused->Message());
    // The table sent, where the entry names it, is the one to write again;
    // an older record's is its key map's.
    if (!fields.Table) fields.Table = trial.Table(key.FnLayer ? Layer::Fn : Layer::Std);
    if (fields_out != nullptr) *fields_out = fields;
    lookup.State = LastWrittenLookup::Kind::Found;
    lookup.Record = {fields.Size, fields.Written, fields.Uncertain, map_path, std::move(map_text), std::move(*map)};
    return lookup;
}

LastWrittenLookup LastWrittenStore::CertainBefore(const LastWrittenKey& key) const {
    std::vector<std::int64_t> numbers = EntryNumbers(key);
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number) {
        MetaFields fields;
        const std::string meta_path = EntryPath(key, *number, true);
        LastWrittenLookup lookup = ReadFiles(key, meta_path, EntryPath(key, *number, false), ReadAs::Entry, &fields);
        if (lookup.State != LastWrittenLookup::Kind::Found) {
            if (lookup.State == LastWrittenLookup::Kind::None) continue;
            return lookup;
        }
        if (fields.Outcome == "uncertain") continue;
        if (fields.Outcome == "pending") {
            lookup.State = LastWrittenLookup::Kind::Ignored;
            lookup.Record = {};
            lookup.Reason = meta_path + ": a write of this layer was cut off, so the keyboard may hold another map";
            return lookup;
        }
        lookup.Record.Uncertain = true;
        return lookup;
    }
    return {};
}

std::string LastWrittenStore::HistoryFolder(const LastWrittenKey& key) const {
    return (std::filesystem::path(m_Folder.value_or("")) / HistorySubfolder / FileStem(key)).string();
}

std::string LastWrittenStore::EntryPath(const LastWrittenKey& key, std::int64_t number, bool meta) const {
    char name[40];
    std::snprintf(name, sizeof name, "%010lld%s", static_cast<long long>(number), meta ? ".meta.json" : ".json");
    return (std::filesystem::path(HistoryFolder(key)) / name).string();
}

std::vector<std::int64_t> LastWrittenStore::EntryNumbers(const LastWrittenKey& key, bool* too_many) const {
    std::vector<std::int64_t> numbers;
    if (too_many != nullptr) *too_many = false;
    if (!m_Folder) return numbers;
    const std::string root = (std::filesystem::path(*m_Folder) / HistorySubfolder).string();
    const std::string folder = HistoryFolder(key);
    // Never through a link, never in a folder another may write to.
    if (ForeignFolder(*m_Folder) || ForeignFolder(root) || ForeignFolder(folder)) return numbers;
    std::error_code error;
    std::filesystem::directory_iterator names(folder, error);
    std::size_t seen = 0;
    for (; !error && names != std::filesystem::directory_iterator(); names.increment(error)) {
        if (++seen > MaxHistoryFolderNames) {
            if (too_many != nullptr) *too_many = true;
            break;
        }
        const std::string name = names->path().filename().string();
        constexpr std::string_view Suffix = ".meta.json";
        if (name.size() != 10 + Suffix.size() || !name.ends_with(Suffix)) continue;
        if (name.find_first_not_of("0123456789") != 10) continue;
        const std::int64_t number = std::stoll(name.substr(0, 10));
        if (number > 0) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<MetaFields> HeadFields(const std::string& meta_path, const LastWrittenKey& key) {
    std::string text;
    std::string reason;
    bool missing = false;
    if (!ReadRecordFile(meta_path, MaxLastWrittenMetaBytes, text, reason, missing)) return std::nullopt;
    const JsonParseResult parsed = ParseJson(text);
    if (!parsed.Value || MetaVersion(*parsed.Value) != LastWrittenVersion) return std::nullopt;
    MetaFields fields;
    if (ReadMetaFields(*parsed.Value, key, fields)) return std::nullopt;
    return fields;
}

std::optional<MetaFields> LastWrittenStore::PendingEntry(const LastWrittenKey& key) const {
    std::optional<MetaFields> fields = HeadFields(MetaPath(key), key);
    if (fields && fields->Outcome == "pending" && fields->Unfinished) return fields;
    return std::nullopt;
}

std::int64_t LastWrittenStore::NextEntryNumber(const LastWrittenKey& key) const {
    // Numbered over both layers of the keyboard, in the order of the writes.
    std::int64_t last = 0;
    for (const bool fn : {false, true}) {
        LastWrittenKey layer = key;
        layer.FnLayer = fn;
        const std::vector<std::int64_t> numbers = EntryNumbers(layer);
        if (!numbers.empty()) last = std::max(last, numbers.back());
        if (const std::optional<MetaFields> head = HeadFields(MetaPath(layer), layer)) {
            last = std::max(last, head->Entry);
        }
    }
    return last + 1;
}

std::optional<std::string> LastWrittenStore::Archive(const LastWrittenKey& key, std::int64_t* moved,
                                                     bool sync_folders) {
    if (moved != nullptr) *moved = 0;
    if (!m_Folder || !MayHoldRecord(key)) return std::nullopt;
    // Only files (or links, moved as links) go into the history; anything
    // else stays where it is, in the way of the next record.
    for (const std::string& path : {MetaPath(key), MapPath(key)}) {
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            return path + ": is not a file; it was not moved into the history";
        }
    }
    const std::filesystem::path root = std::filesystem::path(*m_Folder) / HistorySubfolder;
    for (const std::string& folder : {root.string(), HistoryFolder(key)}) {
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return folder + ": cannot be made: " + std::strerror(errno);
        }
        if (std::optional<std::string> foreign = ForeignFolder(folder)) return foreign;
    }
    // The entry keeps its number where it has one no other entry took.
    const std::vector<std::int64_t> numbers = EntryNumbers(key);
    const std::int64_t last = numbers.empty() ? 0 : numbers.back();
    const std::optional<MetaFields> head = HeadFields(MetaPath(key), key);
    const std::int64_t number = head && head->Entry > last ? head->Entry : last + 1;
    // The meta file first: cut off between the two, the layer's files are a
    // key map without its meta file, which is no record (nothing looks current).
    const std::pair<std::string, std::string> moves[] = {{MetaPath(key), EntryPath(key, number, true)},
                                                         {MapPath(key), EntryPath(key, number, false)}};
    for (const auto& [from, to] : moves) {
        if (rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) {
            return from + ": cannot be moved into the history: " + std::strerror(errno);
        }
    }
    if (moved != nullptr) *moved = number;
    if (sync_folders) {
        for (const std::string& folder : {HistoryFolder(key), *m_Folder}) (void)SyncFolder(folder);
    }
    return std::nullopt;
}

void LastWrittenStore::Prune(const LastWrittenKey& key) {
    struct Old {
        std::int64_t Order;  // the entry's own number; 0 for a damaged one or one of an older Quillo
        std::int64_t Number;
        LastWrittenKey Key;
    };
    std::vector<Old> entries;
    std::size_t heads = 0;
    for (const bool fn : {false, true}) {
        LastWrittenKey layer = key;
        layer.FnLayer = fn;
        if (MayHoldRecord(layer)) ++heads;
        for (const std::int64_t number : EntryNumbers(layer)) entries.push_back({0, number, layer});
    }
    if (entries.size() + heads <= MaxHistoryEntries) return;
    for (Old& entry : entries) {
        // Damaged entries and those from before the history go first.
        const std::optional<MetaFields> fields = HeadFields(EntryPath(entry.Key, entry.Number, true), entry.Key);
        entry.Order = fields ? fields->Entry : 0;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Old& a, const Old& b) { return a.Order != b.Order ? a.Order < b.Order : a.Number < b.Number; });
    const std::size_t extra = entries.size() + heads - MaxHistoryEntries;
    for (std::size_t i = 0; i < extra && i < entries.size(); ++i) {
        unlink(EntryPath(entries[i].Key, entries[i].Number, true).c_str());
        unlink(EntryPath(entries[i].Key, entries[i].Number, false).c_str());
    }
}

WriteHistory LastWrittenStore::History(const LastWrittenKey& keyboard) const {
    WriteHistory history;
    if (!m_Folder) return history;
    if (std::optional<std::string> foreign = ForeignFolder(*m_Folder)) {
        history.Ignored.push_back(*foreign);
        return history;
    }
    for (const bool fn : {false, true}) {
        LastWrittenKey key = keyboard;
        key.FnLayer = fn;
        struct Place {
            LastWrittenKey Key;
            std::string Meta;
            std::string Map;
        };
        for (const std::string& folder :
             {(std::filesystem::path(*m_Folder) / HistorySubfolder).string(), HistoryFolder(key)}) {
            if (std::optional<std::string> foreign = ForeignFolder(folder)) {
                history.Ignored.push_back(*foreign + "; the entries there were not read");
                break;
            }
        }
        bool too_many = false;
        const std::vector<std::int64_t> numbers = EntryNumbers(key, &too_many);
        if (too_many) {
            history.Ignored.push_back(HistoryFolder(key) + ": holds more than " +
                                      std::to_string(MaxHistoryFolderNames) + " names; only those were read");
        }
        std::vector<Place> places;
        for (const std::int64_t number : numbers) {
            places.push_back({key, EntryPath(key, number, true), EntryPath(key, number, false)});
        }
        if (MayHoldRecord(key)) {
            places.push_back({key, MetaPath(key), MapPath(key)});
        } else if (keyboard.OnlyKeyboard && !keyboard.Keyboard.empty() && MayHoldRecord(IdsKey(key))) {
            // The ids' record, which the only keyboard inherits, is its first entry.
            places.push_back({IdsKey(key), MetaPath(IdsKey(key)), MapPath(IdsKey(key))});
        }
        for (const Place& place : places) {
            MetaFields fields;
            const LastWrittenLookup lookup = ReadFiles(place.Key, place.Meta, place.Map, ReadAs::Entry, &fields);
            if (lookup.State == LastWrittenLookup::Kind::Ignored) history.Ignored.push_back(lookup.Reason);
            if (lookup.State != LastWrittenLookup::Kind::Found) continue;
            HistoryEntry entry;
            entry.FnLayer = fn;
            entry.Number = fields.Entry;
            entry.WrittenAt = fields.Written;
            entry.Outcome = fields.Outcome == "pending"     ? WriteOutcome::Interrupted
                            : fields.Outcome == "uncertain" ? WriteOutcome::Uncertain
                                                            : WriteOutcome::Certain;
            entry.Source = fields.Source == "window" || (fields.Source.empty() && !fields.Size.empty())
                               ? WriteSource::Window
                               : WriteSource::Command;
            entry.File = fields.File;
            entry.Size = fields.Size;
            entry.ChangedKeys = ChangedKeyCount(fields.Table.value_or(fn ? FactoryFnTable : FactoryStdTable), fn);
            entry.MetaPath = place.Meta;
            entry.MapPath = place.Map;
            history.Entries.push_back(std::move(entry));
        }
    }
    // In the order of the writes; the records of an older Quillo, which
    // have no number, came before all others.
    std::stable_sort(history.Entries.begin(), history.Entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        if (a.Number != b.Number) return a.Number > b.Number;
        if (a.WrittenAt != b.WrittenAt) return a.WrittenAt > b.WrittenAt;
        return a.FnLayer && !b.FnLayer;
    });
    return history;
}

std::optional<HistoryRecord> LastWrittenStore::ReadEntry(const LastWrittenKey& keyboard, const HistoryEntry& entry,
                                                         std::string& reason) const {
    LastWrittenKey key = keyboard;
    key.FnLayer = entry.FnLayer;
    // Only the paths History gives: the layer's own, the ids' and its history folder's.
    LastWrittenKey owner = key;
    if (entry.MetaPath == MetaPath(IdsKey(key))) {
        owner = IdsKey(key);
    } else if (entry.MetaPath != MetaPath(key) &&
               std::filesystem::path(entry.MetaPath).parent_path() != std::filesystem::path(HistoryFolder(key))) {
        reason = entry.MetaPath + ": is not an entry of this keyboard's history";
        return std::nullopt;
    }
    if (!m_Folder) {
        reason = "no state folder: neither XDG_STATE_HOME nor HOME names an absolute path";
        return std::nullopt;
    }
    std::vector<std::string> folders{*m_Folder};
    if (entry.MetaPath != MetaPath(owner)) {
        folders.push_back((std::filesystem::path(*m_Folder) / HistorySubfolder).string());
        folders.push_back(HistoryFolder(key));
    }
    for (const std::string& folder : folders) {
        if (std::optional<std::string> foreign = ForeignFolder(folder)) {
            reason = *foreign;
            return std::nullopt;
        }
    }
    MetaFields fields;
    LastWrittenLookup lookup = ReadFiles(owner, entry.MetaPath, entry.MapPath, ReadAs::Entry, &fields);
    if (lookup.State != LastWrittenLookup::Kind::Found) {
        reason =
            lookup.State == LastWrittenLookup::Kind::None ? entry.MetaPath + ": is no longer there" : lookup.Reason;
        return std::nullopt;
    }
    if (fields.Written != entry.WrittenAt) {
        reason = entry.MetaPath + ": changed since the history was read; read it again";
        return std::nullopt;
    }
    return HistoryRecord{entry, *fields.Table, std::move(lookup.Record.MapText), std::move(lookup.Record.Map)};
}

std::optional<std::string> LastWrittenStore::MakeFolder() const {
    if (!m_Folder) return std::string("no state folder: neither XDG_STATE_HOME nor HOME names an absolute path");
    // Made as the XDG rules ask: each missing folder with mode 0700.
    std::filesystem::path made;
    for (const std::filesystem::path& part : std::filesystem::path(*m_Folder)) {
        made /= part;
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return made.string() + ": cannot be made: " + std::strerror(errno);
        }
    }
    if (std::optional<std::string> foreign = ForeignFolder(*m_Folder)) return foreign;
    RemoveStaleTemporaries(*m_Folder);
    return std::nullopt;
}

std::optional<std::string> LastWrittenStore::NewerRecordAt(const std::string& path) const {
    std::string text;
    std::string reason;
    bool missing = false;
    if (!ReadRecordFile(path, MaxLastWrittenMetaBytes, text, reason, missing)) return std::nullopt;
    const JsonParseResult parsed = ParseJson(text);
    if (!parsed.Value) return std::nullopt;
    const std::optional<int> version = MetaVersion(*parsed.Value);
    if (version && *version > LastWrittenVersion) {
        return path + ": a newer Quillo's record (version " + std::to_string(*version) + ") is left as it is";
    }
    return std::nullopt;
}

std::string LastWrittenStore::MetaText(const LastWrittenKey& key, std::string_view size, std::int64_t written,
                                       bool uncertain, std::string_view map_text, bool unfinished,
                                       const MetaFields* entry) const {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // `"literal" + std::string`.
    std::string text = "{";
    auto field = [&text](std::string_view name, std::string_view value_json) {
        if (text.size() > 1) text += ',';
        text += "\n  ";
        text += JsonStringLiteral(name);
        text += ": ";
        text += value_json;
    };
    field("format", JsonStringLiteral(LastWrittenFormat));
    field("version", std::to_string(LastWrittenVersion));
    field("vid", JsonStringLiteral(LowerHexId(key.VendorId)));
    field("pid", JsonStringLiteral(LowerHexId(key.ProductId)));
    if (!key.Keyboard.empty()) field("keyboard", JsonStringLiteral(key.Keyboard));
    field("layer", JsonStringLiteral(LayerName(key.FnLayer)));
    field("size", JsonStringLiteral(size));
    field("written", JsonStringLiteral(UtcStamp(written)));
    field("uncertain", uncertain ? "true" : "false");
    field("map-fnv1a64", JsonStringLiteral(Fnv1a64(map_text)));
    if (unfinished) field("unfinished", "true");
    if (entry != nullptr) {
        field("outcome", JsonStringLiteral(entry->Outcome));
        field("entry", std::to_string(entry->Entry));
        if (entry->Table) field("table", JsonStringLiteral(TableHex(*entry->Table)));
        field("source", JsonStringLiteral(entry->Source));
        if (!entry->File.empty()) field("file", JsonStringLiteral(entry->File));
    }
    text += "\n}\n";
    return text;
}

std::optional<std::string> LastWrittenStore::Record(const LastWrittenKey& key, std::string_view map_text,
                                                    std::string_view size) {
    if (std::optional<std::string> problem = MakeFolder()) return problem;
    const std::string meta_path = MetaPath(key);
    if (std::optional<std::string> newer = NewerRecordAt(meta_path)) return newer;
    const std::string map_path = MapPath(key);
    // The write's own pending entry is settled; a record without one (no
    // mark before it) is a new entry, the one before it moved into the history.
    std::optional<MetaFields> pending = PendingEntry(key);
    MetaFields entry;
    std::int64_t moved = 0;
    if (pending) {
        entry = std::move(*pending);
        if (entry.Checksum != Fnv1a64(map_text)) entry.Table.reset();
    } else {
        // Cannot be moved: it is replaced, as a record always was.
        (void)Archive(key, &moved);
        entry.Entry = NextEntryNumber(key);
        entry.Source = std::string(SourceName(size.empty() ? WriteSource::Command : WriteSource::Window));
    }
    entry.Outcome = "certain";
    if (!entry.Table) {
        KeyMapError error;
        if (const std::optional<KeyMap> map = ParseKeyMap(map_text, map_path, PageRemapKeys(), error)) {
            entry.Table = TableOfKeyMap(*map, key.FnLayer);
        }
    }
    const std::string meta = MetaText(key, size, m_Clock(), false, map_text, false, &entry);
    // Both files' data is synced, then the key map takes its place, then the
    // meta file, then the folder is synced: one sync per file, one for the
    // folder. A crash at any step leaves a record that is either the new one
    // whole or not taken:
    // - before the renames, or between them: the old meta file is there,
    //   marked unfinished by the write (read as ignored) or naming the old key
    //   map by its checksum, which the new one does not match;
    // - after both, before the folder's sync: each name may come back old or
    //   new; the meta file's checksum ties it to its own key map alone, so a
    //   mixed pair is not taken, and an old pair is the unfinished one.
    std::size_t failed = 0;
    if (const int error = WriteFilesAtomically({{map_path, map_text}, {meta_path, meta}}, LinkAtPath::Replace, &failed);
        error != 0) {
        // The old record stays where it was, as it would without a history.
        if (moved != 0) {
            rename(EntryPath(key, moved, false).c_str(), map_path.c_str());
            rename(EntryPath(key, moved, true).c_str(), meta_path.c_str());
        }
        return (failed == 0 ? map_path : meta_path) + ": cannot be written: " + std::strerror(error);
    }
    if (key.OnlyKeyboard && !key.Keyboard.empty()) {
        // The keyboard's own record replaces the ids' one. Should a file
        // stay, it is read no more: the own record comes first, and the
        // write marked the old one unfinished.
        const LastWrittenKey ids = IdsKey(key);
        unlink(MetaPath(ids).c_str());
        unlink(MapPath(ids).c_str());
    }
    Prune(key);
    return std::nullopt;
}

std::optional<std::string> LastWrittenStore::Rewrite(const LastWrittenKey& key, bool unfinished) {
    // A folder not this user's own is no place for any record, a mark included.
    if (m_Folder) {
        if (std::optional<std::string> foreign = ForeignFolder(*m_Folder)) return foreign;
        RemoveStaleTemporaries(*m_Folder);
    }
    // Read whole first: an unfinished record reads as ignored, so it is
    // looked at with the mark taken off.
    const LastWrittenLookup lookup = Read(key, ReadAs::Finished);
    const std::string meta_path = MetaPath(key);
    std::string meta;
    if (lookup.State == LastWrittenLookup::Kind::Found) {
        const LastWrittenRecord& record = lookup.Record;
        meta = MetaText(key, record.Size, record.WrittenAt, true, record.MapText, unfinished);
    } else if (unfinished && lookup.State == LastWrittenLookup::Kind::Ignored &&
               !NewerRecordAt(meta_path).has_value()) {
        // A record that cannot be read now (a folder or file without read
        // permission) may be read again later, and must not then count as
        // current: a mark of its own takes its place. A damaged one goes the
        // same way; a newer Quillo's is left to it.
        meta = MetaText(key, "", m_Clock(), true, "", true);
    } else {
        return std::nullopt;
    }
    int error = WriteFileAtomically(meta_path, meta, LinkAtPath::Replace);
    // A folder that takes no new file (read-only to this user) may still hold
    // a meta file this user can write: the mark goes into it in place. Cut
    // short, that file reads as damaged and is ignored, the side to err on.
    if (error != 0 && lookup.State == LastWrittenLookup::Kind::Found && OverwriteInPlace(meta_path, meta) == 0) {
        error = 0;
    }
    if (error != 0) return meta_path + ": cannot be written: " + std::strerror(error);
    return std::nullopt;
}

bool LastWrittenStore::MayHoldRecord(const LastWrittenKey& key) const {
    struct stat info {};
    for (const std::string& path : {MetaPath(key), MapPath(key)}) {
        // ENOTDIR: a file where a folder of the path should be; no record below it.
        if (lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) return true;
    }
    return false;
}

std::optional<std::string> LastWrittenStore::MarkUncertain(const LastWrittenKey& key) {
    std::optional<std::string> problem;
    if (std::optional<MetaFields> pending = m_Folder && !ForeignFolder(*m_Folder) ? PendingEntry(key) : std::nullopt) {
        // The write's own entry: uncertain, and the record is the one before it.
        pending->Outcome = "uncertain";
        std::string map_text;
        std::string reason;
        bool missing = false;
        (void)ReadRecordFile(MapPath(key), MaxKeyMapFileBytes, map_text, reason, missing);
        const std::string meta_path = MetaPath(key);
        const std::string meta =
            MetaText(key, pending->Size, pending->Written, pending->Uncertain, map_text, false, &*pending);
        // The key map was written before the first report with its data
        // left to the disk's own time (MarkUnfinished); it lasts from here.
        if (const int error = SyncFileData(MapPath(key)); error != 0) {
            problem = MapPath(key) + ": cannot be synced: " + std::strerror(error);
        }
        int error = WriteFileAtomically(meta_path, meta, LinkAtPath::Replace);
        // In place where the folder takes no new file, as a mark always was.
        if (error != 0 && OverwriteInPlace(meta_path, meta) == 0) error = 0;
        if (error != 0) problem = meta_path + ": cannot be written: " + std::strerror(error);
    } else {
        problem = Rewrite(key, false);
    }
    // The ids' record, where the keyboard inherited it, stays in its place.
    if (key.OnlyKeyboard && !key.Keyboard.empty() && !problem) problem = Rewrite(IdsKey(key), false);
    if (m_Folder) Prune(key);
    return problem;
}

std::optional<std::string> LastWrittenStore::MarkUnfinished(const LastWrittenKey& key,
                                                            const std::optional<PendingWrite>& write) {
    std::optional<std::string> problem;
    // A write's own entry, pending, takes the newest one's place; where the
    // newest cannot be moved (a folder that takes no change, a newer
    // Quillo's record), it is marked where it is.
    std::int64_t moved = 0;
    const bool entry_kept = write && m_Folder && !MakeFolder() && !NewerRecordAt(MetaPath(key)) &&
                            !Archive(key, &moved, false);
    if (entry_kept) {
        MetaFields entry;
        entry.Size = write->Size;
        entry.Written = m_Clock();
        entry.Unfinished = true;
        entry.Outcome = "pending";
        entry.Table = write->Table;
        entry.Source = std::string(SourceName(write->Source));
        entry.File = write->File;
        entry.Entry = NextEntryNumber(key);
        const std::string meta = MetaText(key, write->Size, entry.Written, false, write->MapText, true, &entry);
        // Only the names are synced before the first report, once for both
        // folders: the newest entry's move into the history is what keeps
        // its map from looking current, and that must last. The pending
        // entry's data is synced when the write is settled (Record,
        // MarkUncertain, in the keyboard's pause after the last report).
        // A power failure before then may leave it empty, which reads as
        // damaged: no map looks current, and the history keeps the entry
        // moved. A kill or a crash of the program alone loses nothing.
        if (WriteFilesAtomically({{MapPath(key), write->MapText}, {MetaPath(key), meta}}, LinkAtPath::Replace,
                                 nullptr, Durability::NamesLater) != 0) {
            // No room for it (a full disk): the newest entry goes back to
            // its place and takes the mark there.
            if (moved != 0) {
                rename(EntryPath(key, moved, false).c_str(), MapPath(key).c_str());
                rename(EntryPath(key, moved, true).c_str(), MetaPath(key).c_str());
            }
            problem = MarkUnfinishedOne(key);
        } else {
            // A folder that cannot be synced has not taken the move for
            // sure: the write must not go ahead on it.
            for (const std::string& folder : {HistoryFolder(key), *m_Folder}) {
                if (moved == 0 && folder != *m_Folder) continue;
                if (const int error = SyncFolder(folder); error != 0 && !problem) {
                    problem = folder + ": cannot be synced: " + std::strerror(error);
                }
            }
        }
        // Entries beyond the limit go once the write is settled (Record,
        // MarkUncertain), in the keyboard's pause after the last report:
        // before the first report there is only the pending entry to keep.
    } else {
        problem = MarkUnfinishedOne(key);
    }
    if (key.OnlyKeyboard && !key.Keyboard.empty() && !problem) problem = MarkUnfinishedOne(IdsKey(key));
    return problem;
}

std::optional<std::string> LastWrittenStore::MarkUnfinishedOne(const LastWrittenKey& key) {
    // Nothing recorded (no folder, or neither file there): no old map can
    // look current after this write.
    if (!m_Folder || !MayHoldRecord(key)) return std::nullopt;
    return Rewrite(key, true);
}

std::vector<std::string> LastWrittenStore::RecordedKeyboards(const LastWrittenKey& key) const {
    std::vector<std::string> names;
    if (!m_Folder) return names;
    const std::string prefix = LowerHexId(key.VendorId) + "-" + LowerHexId(key.ProductId) + "-";
    const std::string suffix = "-" + std::string(LayerName(key.FnLayer)) + ".meta.json";
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(*m_Folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) {
            continue;
        }
        std::string text;
        std::string reason;
        bool missing = false;
        if (!ReadRecordFile(entry.path().string(), MaxLastWrittenMetaBytes, text, reason, missing)) continue;
        const JsonParseResult parsed = ParseJson(text);
        const JsonValue* keyboard = parsed.Value ? Member(*parsed.Value, "keyboard") : nullptr;
        if (keyboard == nullptr || keyboard->Type != JsonValue::Kind::String || keyboard->Text.empty()) continue;
        // Only the file its name would give is its record.
        if (FileStem({key.VendorId, key.ProductId, key.FnLayer, keyboard->Text}) + ".meta.json" != name) continue;
        names.push_back(keyboard->Text);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<LastWrittenKey> RecordKeyOf(const LastWrittenStore& store, const LastWrittenKey& ids,
                                          const std::vector<std::string>& connected, std::string_view wanted) {
    const auto named = [wanted](const std::string& name) {
        return name == wanted || (name.starts_with(wanted) && name.substr(wanted.size()).starts_with(" serial "));
    };
    const auto key_of = [&ids](const std::string& name, bool only) {
        return LastWrittenKey{ids.VendorId, ids.ProductId, ids.FnLayer, name, only};
    };
    const auto in_connected = wanted.empty() ? connected.begin()
                                             : std::find_if(connected.begin(), connected.end(), named);
    if (in_connected != connected.end()) return key_of(*in_connected, connected.size() == 1);
    const std::vector<std::string> recorded = store.RecordedKeyboards(ids);
    const auto in_recorded = wanted.empty() ? recorded.begin() : std::find_if(recorded.begin(), recorded.end(), named);
    if (in_recorded != recorded.end()) return key_of(*in_recorded, false);
    if (!wanted.empty()) return std::nullopt;
    return ids;
}
