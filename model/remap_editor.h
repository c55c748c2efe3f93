#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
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

enum class KeyTextColour { SystemDefault, Red, Black };

// What a lower key currently shows; the window draws exactly this.
struct AfterKeyState {
    std::string Caption;
    // Whether Caption is a keypad key's: the keypad's "7" or "Enter" sends
    // another code than its namesake in the main block.
    bool Keypad = false;
    int PictureId = NoPicture;
    KeyTextColour TextColour = KeyTextColour::SystemDefault;
    // Whether the key holds a drop of each layer: the window shows one
    // layer's edits at a time.
    bool StdEdited = false;
    bool FnEdited = false;

    bool operator==(const AfterKeyState&) const = default;
};

// Everything a page's edits consist of: both working tables and the look of
// every lower key. Undo keeps these; the layer shown and a pending drag are
// no part of them.
struct RemapEdits {
    KeyCodeTable Std;
    KeyCodeTable Fn;
    std::array<AfterKeyState, RemapKeyCount> AfterKeys;

    bool operator==(const RemapEdits&) const = default;
};

enum class DropResult {
    Applied,
    RefusedFnTarget,  // the target currently reads "Fn": the Fn key stays reachable
    NoPicture,        // Fn layer: the source has no Fn function to give
    NoSlot,           // source or target names no matrix position
};

// Told about every lower key whose look changed, so the window can repaint it.
class RemapObserver {
public:
    virtual ~RemapObserver() = default;
    virtual void AfterKeyChanged(int index) = 0;
};

// The working tables of one layout page and the edits made to them. Edits
// always copy the factory code of the source position in the given layer,
// never a working value, and a lower key's position always comes from its
// template caption, never from what it shows now.
class RemapEditor {
public:
    explicit RemapEditor(std::span<const RemapKeyDef, RemapKeyCount> keys);
    // A copy has the edits and no observer: trying an edit on a copy tells
    // nobody of it. Assigned, an editor takes the other's edits and keeps its
    // own observer, untold (ReplaceEdits tells it).
    RemapEditor(const RemapEditor& other)
        : m_Keys(other.m_Keys), m_StdWorkTable(other.m_StdWorkTable), m_FnWorkTable(other.m_FnWorkTable),
          m_AfterKeys(other.m_AfterKeys) {}
    RemapEditor& operator=(const RemapEditor& other) {
        m_Keys = other.m_Keys;
        m_StdWorkTable = other.m_StdWorkTable;
        m_FnWorkTable = other.m_FnWorkTable;
        m_AfterKeys = other.m_AfterKeys;
        return *this;
    }

    void SetObserver(RemapObserver* observer) { m_Observer = observer; }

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
    // refused whole when either half would be. Applied when anything was
    // applied, else the first refusal.
    DropResult DropOnto(Layer layer, int source_index, std::span<const int> target_indices, bool swap);

    // "Activate New Map" sends the table of the layer shown unchanged.
    const KeyCodeTable& Table(Layer layer) const { return layer == Layer::Std ? m_StdWorkTable : m_FnWorkTable; }
    // Page side of "Restore Standard Map": template captions and black text on
    // every lower key, factory standard table; Fn edits and pictures stay.
    const KeyCodeTable& ResetStandardLayer();
    // Page side of "Restore Factory Fn Layer": no Fn picture on any lower
    // key, factory Fn table; the standard layer's edits stay (a key without
    // one turns black, as Restore Standard Map leaves it).
    const KeyCodeTable& ResetFnLayer();

    // Whether the position holds another code in the layer than its own
    // factory code, whatever its caption reads.
    bool HoldsOtherCode(Layer layer, int index) const;

    const KeyCodeTable& StdTable() const { return m_StdWorkTable; }
    const KeyCodeTable& FnTable() const { return m_FnWorkTable; }
    const AfterKeyState& AfterKey(int index) const;

    // The key positions the editor was made over.
    std::span<const RemapKeyDef, RemapKeyCount> KeyDefs() const { return m_Keys; }
    // Takes both working tables and the lower keys' looks of other, an editor
    // over the same keys (a loaded key map). The observer hears of every
    // lower key.
    void ReplaceEdits(const RemapEditor& other);
    // A copy of the edits, and putting such a copy back; the observer hears
    // of every lower key whose look differs.
    RemapEdits Edits() const;
    void RestoreEdits(const RemapEdits& edits);

private:
    void Changed(int index);

    std::span<const RemapKeyDef, RemapKeyCount> m_Keys;
    KeyCodeTable m_StdWorkTable = FactoryStdTable;
    KeyCodeTable m_FnWorkTable = FactoryFnTable;
    std::array<AfterKeyState, RemapKeyCount> m_AfterKeys;
    RemapObserver* m_Observer = nullptr;
};
