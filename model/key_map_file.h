#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/remap_editor.h"

// Key-map files: the edits of both layers of a page as JSON a person can read,
// target key to source key by their on-screen labels (keypad keys as "PAD"
// plus the caption), for example
//   {"format": "quillo-keymap", "version": 1,
//    "std": {"Ctrl": "Caps", "PAD9": "PAD7"}, "fn": {"Pause": "F9"}}
// Loading replays the drops through the remap editor, so a file gives exactly
// the tables that the same drags give. A file is taken whole or not at all.

inline constexpr std::string_view KeyMapFormat = "quillo-keymap";
inline constexpr int KeyMapVersion = 1;
// The largest map names 2 x 104 pairs of short labels (about 5 KiB); anything
// far beyond that is not a key map and is not read.
inline constexpr std::size_t MaxKeyMapFileBytes = 64 * 1024;

// Why a file was refused: which file, which field ("" for the file as a
// whole, "version", "std[\"Ctrl\"]", ...) and what is wrong with it.
struct KeyMapError {
    std::string File;
    std::string Field;
    std::string Reason;

    // "FILE: FIELD: REASON", or "FILE: REASON" without a field.
    std::string Message() const;
};

// One drop of a file: upper key source_index onto lower key target_index.
struct KeyMapDrop {
    int SourceIndex = 0;
    int TargetIndex = 0;
};

struct KeyMap {
    std::vector<KeyMapDrop> Std;
    std::vector<KeyMapDrop> Fn;
};

// The label a key position goes by in a file.
std::string KeyMapLabel(std::span<const RemapKeyDef, RemapKeyCount> keys, int index);
// The key position with that label, or -1.
int KeyMapIndexOfLabel(std::span<const RemapKeyDef, RemapKeyCount> keys, std::string_view label);

// Reads and checks a file's text; nothing is applied. file_name is only for messages.
std::optional<KeyMap> ParseKeyMap(std::string_view text, std::string_view file_name,
                                  std::span<const RemapKeyDef, RemapKeyCount> keys, KeyMapError& error);

// Replays the map on a fresh editor over the same keys and, only if every
// drop was taken, replaces the edits of both layers of editor with it: each
// lower key holds the source the file gives it.
std::optional<KeyMapError> ApplyKeyMap(const KeyMap& map, std::string_view file_name, RemapEditor& editor);

// ParseKeyMap, then ApplyKeyMap.
std::optional<KeyMapError> LoadKeyMap(std::string_view text, std::string_view file_name, RemapEditor& editor);

// Reads the file at path (at most MaxKeyMapFileBytes) and loads it. Only a
// regular file is read; a folder, pipe, device or socket is refused unread.
std::optional<KeyMapError> LoadKeyMapFile(const std::string& path, RemapEditor& editor);

// The edits of both layers as a key-map file: every lower key that holds a
// drop of the layer, with the upper key last dropped onto it; a drop of a key
// onto itself in the standard layer is left out on a key that holds an Fn
// drop. With layers, the other layer is written empty: the file of one
// layer's table, which is what was written into the keyboard.
enum class KeyMapLayers { Both, StdOnly, FnOnly };
std::string SaveKeyMap(const RemapEditor& editor, KeyMapLayers layers = KeyMapLayers::Both);

// Writes SaveKeyMap to path with WriteFileAtomically (model/atomic_file.h), so an
// existing file is replaced whole or left as it was. A symbolic link is
// followed to the file it finally names (which may not exist yet); a replaced
// file keeps its permission bits, a new one gets 0666 less the umask.
std::optional<KeyMapError> SaveKeyMapFile(const std::string& path, const RemapEditor& editor);
