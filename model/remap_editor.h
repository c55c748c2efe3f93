#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "model/key_matrix.h"

inline constexpr int RemapKeyCount = 104;  // key pairs on every layout page
inline constexpr int NoPicture = -1;

// The caption of the key that reaches the Fn layer; no drop or key map may
// take it away.
inline constexpr std::string_view FnCaption = "Fn";

// index as an array index. Checked in release builds too: a bad index from
// the window or a file must never reach the key arrays; anything outside 0 to
// RemapKeyCount - 1 throws std::out_of_range.
std::size_t CheckedKeyIndex(int index);

// The two tables of the keyboard: keys pressed alone, and with Fn held.
enum class Layer { Std, Fn };

// One key position as a page is built: the caption both keys carry at
// creation, the legend picture of the upper key (or none), and whether it sits
// on the numeric keypad (whose keys share captions with the main block but not
// matrix positions).
struct RemapKeyDef {
    std::string_view Caption;
    int PictureId;
    bool Keypad;
};

// What a lower key holds beside the tables: the upper key (an index into the
// same key defs) last dropped onto it in each layer, -1 for none since the
// layer was last reset, and whether a restore reset the key after its last
// drop ("Restore Standard Map" resets every key, "Restore Factory Fn Layer"
// every key without a standard-layer drop). How the key looks is the
// window's to say.
struct LowerKeyEdit {
    int StdSource = -1;
    int FnSource = -1;
    bool ResetByRestore = false;

    bool operator==(const LowerKeyEdit&) const = default;
};

// Everything a page's edits consist of: both working tables and what every
// lower key holds. Undo keeps these; the layer shown and a pending drag are
// no part of them.
struct RemapEdits {
    KeyCodeTable Std;
    KeyCodeTable Fn;
    std::array<LowerKeyEdit, RemapKeyCount> LowerKeys;

    bool operator==(const RemapEdits&) const = default;
};

enum class DropResult {
    Applied,
    RefusedFnTarget,  // the target currently reads "Fn": the Fn key stays reachable
    NoPicture,        // Fn layer: the source has no Fn function to give
    NoSlot,           // source or target names no matrix position
};

// What a drop of the page did: Applied when anything was applied, else the
// first refusal, with the drop that refused it: the upper key and the lower
// key (a swap's second half drops the target's upper key onto the source's
// position). -1 for both when applied, or when there was no target.
struct DropOutcome {
    DropResult Result = DropResult::Applied;
    int RefusedSource = -1;
    int RefusedTarget = -1;

    bool operator==(const DropOutcome&) const = default;
};

// The working tables of one layout page and the edits made to them. Edits
// always copy the factory code of the source position in the given layer,
// never a working value, and a lower key's position always comes from its
// template caption, never from what it holds now. A plain value: a copy
// carries the edits, and an edit tried on it changes nothing else (the page's
// model tells the window which lower keys an edit changed).
class RemapEditor {
public:
    explicit RemapEditor(std::span<const RemapKeyDef, RemapKeyCount> keys);

    // Both indices must lie in 0 to RemapKeyCount - 1; any other value is a
    // programming error and throws std::out_of_range, as do the index
    // accessors below.
    DropResult Drop(Layer layer, int source_index, int target_index);
    // What Drop would answer now, without changing anything.
    DropResult CheckDrop(Layer layer, int source_index, int target_index) const;
    // One drop as the page makes it, whatever started it: the source onto
    // each target in turn (a release can hit hidden keys parked under a shown
    // one). With swap, the lower key at the source's own position also takes
    // the first target's upper key, so the two trade places; a swap is
    // refused whole when either half would be.
    DropOutcome DropOnto(Layer layer, int source_index, std::span<const int> target_indices, bool swap);

    // "Activate New Map" sends the table of the layer shown unchanged.
    const KeyCodeTable& Table(Layer layer) const { return layer == Layer::Std ? m_StdWorkTable : m_FnWorkTable; }
    // Page side of "Restore Standard Map": no standard-layer source on any
    // lower key, every key reset, factory standard table; Fn edits stay.
    const KeyCodeTable& ResetStandardLayer();
    // Page side of "Restore Factory Fn Layer": no Fn source on any lower
    // key, factory Fn table; the standard layer's edits stay (a key without
    // one is reset, as Restore Standard Map leaves it).
    const KeyCodeTable& ResetFnLayer();

    // Whether the position holds another code in the layer than its own
    // factory code, whatever its caption reads.
    bool HoldsOtherCode(Layer layer, int index) const;

    const KeyCodeTable& StdTable() const { return m_StdWorkTable; }
    const KeyCodeTable& FnTable() const { return m_FnWorkTable; }
    const LowerKeyEdit& LowerKey(int index) const;
    // The upper key whose standard-layer key the lower key holds: the one
    // last dropped onto it, else its own position. An index into KeyDefs.
    int StdKeyHeld(int index) const;

    // The key positions the editor was made over.
    std::span<const RemapKeyDef, RemapKeyCount> KeyDefs() const { return m_Keys; }
    // A copy of the edits, and putting such a copy back.
    RemapEdits Edits() const;
    void RestoreEdits(const RemapEdits& edits);

private:
    std::span<const RemapKeyDef, RemapKeyCount> m_Keys;
    KeyCodeTable m_StdWorkTable = FactoryStdTable;
    KeyCodeTable m_FnWorkTable = FactoryFnTable;
    std::array<LowerKeyEdit, RemapKeyCount> m_LowerKeys;
};
