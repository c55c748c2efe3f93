/*
 * Turns the text of a key-map file into drops on a remap editor, and an editor's drops back into
 * such text. On loading, ParseKeyMap checks the text and yields pairs of key indexes, which
 * ApplyKeyMap then replays through the editor's own drop rules. Both directions name keys through
 * KeyMapLabel, so a label that was saved is found again on loading. An empty result means success
 * from the load, apply and save-to-file functions, but failure from ParseKeyMap, which fills its
 * error argument instead.
 */
#include "model/key_map_file.h"


#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "model/key_name_index.h"
#include "support/atomic_file.h"
#include "support/json_reader.h"
#include "support/small_file.h"
#include "support/utf8.h"

namespace {

// Layer std and target Ctrl give std["Ctrl"]. The target can be any text a file holds, so it goes
// through QuoteForMessage.
std::string LayerField(std::string_view layer, std::string_view target) {
    return std::string(layer) + "[" + QuoteForMessage(target) + "]";
}

// Applied, like a value outside the enum, falls through to the general text at the end. Without a
// default label, compilers that check enum switches can point out a new result that has no text.
std::string_view RefusalReason(DropResult result) {
    switch (result) {
    case DropResult::Applied: break;
    case DropResult::RefusedFnTarget: return "the key shows \"Fn\" and takes no other function";
    case DropResult::NoPicture: return "the source key has no Fn function to give";
    case DropResult::NoSlot: return "the key has no place in the keyboard's table";
    }
    return "the drop was refused";
}

// Reads one layer object into drops; false with error set on the first fault.
bool ReadLayer(const JsonValue& layer, std::string_view name, bool fn_layer, std::string_view file_name,
               std::span<const RemapKeyDef, RemapKeyCount> keys, std::vector<KeyMapDrop>& drops, KeyMapError& error) {
    // Sets error and returns false in one step. Drops collected before the fault stay in the
    // vector, so the caller must discard it on false.
    auto fail = [&](std::string field, std::string reason) {
        error = {std::string(file_name), std::move(field), std::move(reason)};
        return false;
    };
    if (layer.Type != JsonValue::Kind::Object) {
        return fail(std::string(name),
                    "must be an object of target key to source key, not " + std::string(JsonKindName(layer.Type)));
    }
    for (const auto& [target_label, source] : layer.Members) {
        const std::string field = LayerField(name, target_label);
        const int target = KeyMapIndexOfLabel(keys, target_label);
        // The -1 of a failed lookup must be caught before target serves as an index below.
        if (target < 0) {
            return fail(field, "unknown key label " + QuoteForMessage(target_label) +
                                   " (labels are the captions of the keys; keypad keys take the prefix "
                                   "\"PAD\", e.g. \"PAD7\")");
        }
        // Only the target is barred here: Fn may still be the source of a standard-layer drop.
        if (keys[static_cast<std::size_t>(target)].Caption == FnCaption) {
            return fail(field, "the Fn key cannot be remapped; it must stay reachable");
        }
        if (source.Type != JsonValue::Kind::String) {
            return fail(field, "the source must be a key label in double quotes, not " +
                                   std::string(JsonKindName(source.Type)));
        }
        const int from = KeyMapIndexOfLabel(keys, source.Text);
        if (from < 0) {
            return fail(field, "unknown source key label " + QuoteForMessage(source.Text) +
                                   " (labels are the captions of the keys; keypad keys take the prefix "
                                   "\"PAD\", e.g. \"PAD7\")");
        }
        // Caught here, the message can name the source key; the text for DropResult::NoPicture
        // cannot.
        if (fn_layer && keys[static_cast<std::size_t>(from)].PictureId == NoPicture) {
            return fail(field, "the source key " + QuoteForMessage(source.Text) +
                                   " has no Fn function to give (only keys with a picture can be "
                                   "dragged in the Fn layer)");
        }
        // The file reads target to source, but KeyMapDrop holds the source first: "Ctrl": "Caps"
        // pushes the index of Caps, then that of Ctrl. Both are ints, so a swap would compile
        // unnoticed.
        drops.push_back({from, target});
    }
    return true;
}

}  // namespace

std::string KeyMapError::Message() const {
    const std::string file = PathForMessage(File);
    if (Field.empty()) return file + ": " + Reason;
    return file + ": " + Field + ": " + Reason;
}

// The prefix keeps keypad keys apart from others with the same caption: "PAD7" against "7". The
// index is not checked and must lie within the span.
std::string KeyMapLabel(std::span<const RemapKeyDef, RemapKeyCount> keys, int index) {
    const RemapKeyDef& key = keys[static_cast<std::size_t>(index)];
    std::string label = key.Keypad ? std::string(KeypadPrefix) : std::string();
    label.append(key.Caption);
    return label;
}

// Builds each key's label and compares it exactly; the first match wins. Labels must therefore be
// distinct for a saved file to load onto the same keys.
int KeyMapIndexOfLabel(std::span<const RemapKeyDef, RemapKeyCount> keys, std::string_view label) {
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (KeyMapLabel(keys, i) == label) return i;
    }
    return -1;
}

// Reports only the first fault found. Format is judged before version, and both before unknown
// fields and the layers, so a foreign JSON file is told that it is foreign.
std::optional<KeyMap> ParseKeyMap(std::string_view text, std::string_view file_name,
                                  std::span<const RemapKeyDef, RemapKeyCount> keys, KeyMapError& error) {
    auto fail = [&](std::string field, std::string reason) -> std::optional<KeyMap> {
        error = {std::string(file_name), std::move(field), std::move(reason)};
        return std::nullopt;
    };
    // A text of exactly 65536 bytes still passes; one byte more is refused.
    if (text.size() > MaxKeyMapFileBytes) {
        return fail("", "the file is larger than 64 KiB, far more than any key map; it was not read");
    }
    const JsonParseResult parsed = ParseJson(text);
    if (!parsed.Value) {
        return fail("", JsonFileErrorText(parsed.Error));
    }
    const JsonValue& root = *parsed.Value;
    if (root.Type != JsonValue::Kind::Object) {
        return fail("",
                    "not a Quillo key-map file: it holds " + std::string(JsonKindName(root.Type)) + ", not an object");
    }
    // These point into parsed, which lives until the function returns. The loop must bind its
    // members by reference, or the pointers would dangle.
    const JsonValue* format = nullptr;
    const JsonValue* version = nullptr;
    const JsonValue* std_layer = nullptr;
    const JsonValue* fn_layer = nullptr;
    const std::string* unknown = nullptr;
    for (const auto& [name, value] : root.Members) {
        if (name == "format") {
            format = &value;
        } else if (name == "version") {
            version = &value;
        } else if (name == "std") {
            std_layer = &value;
        } else if (name == "fn") {
            fn_layer = &value;
        } else if (unknown == nullptr) {
            unknown = &name;
        }
    }
    if (format == nullptr) return fail("format", "missing; this is not a Quillo key-map file");
    if (format->Type != JsonValue::Kind::String || format->Text != KeyMapFormat) {
        const std::string shown = format->Type == JsonValue::Kind::String ? QuoteForMessage(format->Text)
                                                                          : std::string(JsonKindName(format->Type));
        return fail("format", "is " + shown + ", not \"quillo-keymap\"; this is not a Quillo key-map file");
    }
    if (version == nullptr) return fail("version", "missing; this Quillo reads version 1");
    if (version->Type == JsonValue::Kind::String) {
        return fail("version", "is the text " + QuoteForMessage(version->Text) +
                                   ", not a number; write the version without quotes: \"version\": 1");
    }
    if (version->Type != JsonValue::Kind::Number) {
        return fail("version",
                    "is " + std::string(JsonKindName(version->Type)) + ", not a number; this Quillo reads version 1");
    }
    // Compared as text, so no number is converted. SaveKeyMap writes KeyMapVersion, so a change of
    // that constant must be matched here for saved files to load.
    if (version->Text != "1") {
        return fail("version",
                    "version " + QuoteForMessage(version->Text) + " is not supported; this Quillo reads version 1");
    }
    // Reported this late so that a file with version 2 and a new field is refused for its version,
    // not for the field.
    if (unknown != nullptr) {
        return fail(QuoteForMessage(*unknown), "unknown field; a key-map file holds format, version, std and fn");
    }
    KeyMap map;
    // An absent layer leaves its vector empty, the same as {}. Loading such a file therefore
    // clears that layer's edits.
    if (fn_layer != nullptr && !ReadLayer(*fn_layer, "fn", true, file_name, keys, map.Fn, error)) return std::nullopt;
    if (std_layer != nullptr && !ReadLayer(*std_layer, "std", false, file_name, keys, map.Std, error)) {
        return std::nullopt;
    }
    return map;
}

// Expects indexes made from the same key definitions, as LoadKeyMap ensures by parsing with the
// editor's own; they are not checked again here.
std::optional<KeyMapError> ApplyKeyMap(const KeyMap& map, std::string_view file_name, RemapEditor& editor) {
    RemapEditor fresh(editor.KeyDefs());
    // The Fn layer first: a standard-layer drop of "Fn" turns its target into
    // an "Fn" key that takes no Fn-layer drop afterwards, while Fn-layer drops
    // change no caption. In this order every state the window can reach
    // replays.
    struct Pass {
        const std::vector<KeyMapDrop>& Drops;
        bool Fn;
    };
    for (const Pass& pass : {Pass{map.Fn, true}, Pass{map.Std, false}}) {
        for (const KeyMapDrop& drop : pass.Drops) {
            // With "Ctrl": "Fn" in std and "Ctrl": "F9" in fn, F9 goes on first and both are
            // taken; the other way round, the second would get RefusedFnTarget.
            const DropResult result = fresh.Drop(pass.Fn ? Layer::Fn : Layer::Std, drop.SourceIndex, drop.TargetIndex);
            if (result != DropResult::Applied) {
                return KeyMapError{std::string(file_name),
                                   LayerField(pass.Fn ? "fn" : "std", KeyMapLabel(fresh.KeyDefs(), drop.TargetIndex)),
                                   std::string(RefusalReason(result))};
            }
        }
    }
    // Reached only once every drop was applied; the return inside the loop leaves the caller's
    // editor as it was.
    editor = std::move(fresh);
    return std::nullopt;
}

std::optional<KeyMapError> LoadKeyMap(std::string_view text, std::string_view file_name, RemapEditor& editor) {
    KeyMapError error;
    const std::optional<KeyMap> map = ParseKeyMap(text, file_name, editor.KeyDefs(), error);
    if (!map) return error;
    return ApplyKeyMap(*map, file_name, editor);
}

std::optional<KeyMapError> LoadKeyMapFile(const std::string& path, RemapEditor& editor) {
    // An oversized text is refused by LoadKeyMap, naming the limit.
    const SmallFile file = ReadSmallFile(path, MaxKeyMapFileBytes);
    static constexpr SmallFileRefusalTexts Refusals{"; choose a key-map file",
                                                    " (a pipe, device or socket); choose a key-map file"};
    // Tested before Text is used, so a file that could not be read is reported as such and not as
    // bad JSON.
    if (std::optional<std::string> refused = SmallFileRefusal(file, Refusals)) return KeyMapError{path, "", *refused};
    return LoadKeyMap(file.Text, path, editor);
}

// Walks the targets in index order, not in the order of the drops, so equal edits give equal text.
std::string SaveKeyMap(const RemapEditor& editor, KeyMapLayers layers) {
    const auto keys = editor.KeyDefs();
    auto layer = [&](bool fn) -> std::string {
        // Compares with the choice that excludes this layer: for FnOnly, the call with fn false
        // returns {} and the one with fn true goes on.
        if (layers == (fn ? KeyMapLayers::StdOnly : KeyMapLayers::FnOnly)) return "{}";
        std::string out = "{";
        bool first = true;
        for (int target = 0; target < RemapKeyCount; ++target) {
            // Only a drop changes a table: a key without one has its factory code.
            const LowerKeyEdit& edit = editor.LowerKey(target);
            const int source = fn ? edit.FnSource : edit.StdSource;
            if (source < 0) continue;
            // A drop of a key onto itself ("A" onto "A") gives no other code
            // but still counts as an edit, so the file keeps it; on a key with
            // an Fn drop, which marks the key as edited anyway, a standard-layer
            // one is left out.
            const RemapKeyDef& key = keys[static_cast<std::size_t>(target)];
            const RemapKeyDef& from = keys[static_cast<std::size_t>(source)];
            // With "A" on "A" in std and F9 on "A" in fn, the std entry is skipped. "7" onto
            // "PAD7" is kept, since the captions match but Keypad differs.
            if (!fn && edit.FnSource >= 0 && from.Caption == key.Caption && from.Keypad == key.Keypad) continue;
            // The comma goes before each entry but the first, so none trails, and a layer without
            // entries closes as {}.
            out += first ? "\n    " : ",\n    ";
            first = false;
            out += JsonStringLiteral(KeyMapLabel(keys, target)) + ": " + JsonStringLiteral(KeyMapLabel(keys, source));
        }
        out += first ? "}" : "\n  }";
        return out;
    };
    // The format name is inserted without escaping, so it must stay free of quotes and
    // backslashes. Writing std before fn does not matter for loading, as ApplyKeyMap sets its own
    // order.
    return "{\n  \"format\": \"" + std::string(KeyMapFormat) + "\",\n  \"version\": " + std::to_string(KeyMapVersion) +
           ",\n  \"std\": " + layer(false) + ",\n  \"fn\": " + layer(true) + "\n}\n";
}

std::optional<KeyMapError> SaveKeyMapFile(const std::string& path, const RemapEditor& editor) {
    // "maps/" and an empty path have an empty filename and stop here; "maps" passes on to
    // ReplaceRefusal even if it is a folder.
    if (std::filesystem::path(path).filename().empty())
        return KeyMapError{path, "", "names a folder; give a file name"};
    if (std::optional<std::string> refused = ReplaceRefusal(path)) return KeyMapError{path, "", *refused};
    // A nonzero result is an errno value, which strerror turns into the reason shown.
    if (const int error = WriteFileAtomically(path, SaveKeyMap(editor)); error != 0) {
        return KeyMapError{path, "", std::string("cannot be written: ") + std::strerror(error)};
    }
    return std::nullopt;
}
