/*
 * Applies key drops to two working code tables, one per layer, and keeps beside them what each
 * lower key took. A drop is first judged by CheckDrop, which changes nothing, and then written by
 * Drop as one factory code and one source index. DropOnto builds multi-target drops and swaps from
 * these two. Tables and lower-key records describe the same edits, so drops, resets and restores
 * change them together.
 */
#include "model/remap_editor.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/key_name_index.h"

std::size_t CheckedKeyIndex(int index) {
    // Tested while still signed: cast first, -1 would turn into a huge index. With 104 keys, 103
    // passes and 104 throws.
    if (index < 0 || index >= RemapKeyCount) {
        throw std::out_of_range("key index " + std::to_string(index) + " outside 0 to " +
                                std::to_string(RemapKeyCount - 1));
    }
    return static_cast<std::size_t>(index);
}

// Only a view is kept, so the key defs must outlive the editor and its copies.
RemapEditor::RemapEditor(std::span<const RemapKeyDef, RemapKeyCount> keys) : m_Keys(keys) {}

DropResult RemapEditor::CheckDrop(Layer layer, int source_index, int target_index) const {
    const RemapKeyDef& source = m_Keys[CheckedKeyIndex(source_index)];
    const RemapKeyDef& target = m_Keys[CheckedKeyIndex(target_index)];
    // Looks at what the target holds, not at its own caption. After Fn is dropped onto A, both
    // positions hold Fn, and both refuse drops in either layer until the standard layer is reset.
    if (m_Keys[static_cast<std::size_t>(StdKeyHeld(target_index))].Caption == FnCaption) {
        return DropResult::RefusedFnTarget;
    }
    if (layer == Layer::Fn && source.PictureId == NoPicture) return DropResult::NoPicture;
    // A drop that names no matrix position is refused whole, so that the screen
    // never shows an edit that the table does not carry.
    if (SlotOfKey(source.Caption, source.Keypad) == NoSlot || SlotOfKey(target.Caption, target.Keypad) == NoSlot) {
        return DropResult::NoSlot;
    }
    return DropResult::Applied;
}

DropResult RemapEditor::Drop(Layer layer, int source_index, int target_index) {
    // Also range-checks both indices and rules out NoSlot, which the unchecked casts below rely
    // on.
    const DropResult check = CheckDrop(layer, source_index, target_index);
    if (check != DropResult::Applied) return check;
    const RemapKeyDef& source = m_Keys[static_cast<std::size_t>(source_index)];
    const RemapKeyDef& target = m_Keys[static_cast<std::size_t>(target_index)];
    LowerKeyEdit& edit = m_LowerKeys[static_cast<std::size_t>(target_index)];

    const auto from_slot = static_cast<std::size_t>(SlotOfKey(source.Caption, source.Keypad));
    const auto to_slot = static_cast<std::size_t>(SlotOfKey(target.Caption, target.Keypad));
    edit.ResetByRestore = false;
    if (layer == Layer::Std) {
        edit.StdSource = source_index;
        // Reads the factory table, so drops do not chain: A onto B, then B onto C, gives C the
        // factory code of B.
        m_StdWorkTable[to_slot] = FactoryStdTable[from_slot];
    } else {
        edit.FnSource = source_index;
        m_FnWorkTable[to_slot] = FactoryFnTable[from_slot];
    }
    return DropResult::Applied;
}

DropOutcome RemapEditor::DropOnto(Layer layer, int source_index, std::span<const int> target_indices, bool swap) {
    if (target_indices.empty()) return {DropResult::NoSlot};
    if (swap) {
        const int target_index = target_indices.front();
        // The second half lands on the source's position; when that is the
        // target itself, the first half is all there is.
        for (const auto& [from, to] : {std::pair{source_index, target_index}, std::pair{target_index, source_index}}) {
            // Both halves are checked before anything is written, so a refused swap leaves no half
            // behind.
            if (const DropResult check = CheckDrop(layer, from, to); check != DropResult::Applied) {
                return {check, from, to};
            }
        }
    }
    std::optional<DropOutcome> refusal;
    bool applied = false;
    for (int target : target_indices) {
        const DropResult result = Drop(layer, source_index, target);
        if (result == DropResult::Applied)
            applied = true;
        else if (!refusal)
            refusal = DropOutcome{result, source_index, target};
    }
    // The first half has already overwritten the target, but this drop still gives the source's
    // position the target's factory code.
    if (swap && target_indices.front() != source_index) Drop(layer, target_indices.front(), source_index);
    // With at least one target, nothing applied means a refusal was stored.
    return applied ? DropOutcome{} : *refusal;
}

const LowerKeyEdit& RemapEditor::LowerKey(int index) const { return m_LowerKeys[CheckedKeyIndex(index)]; }

int RemapEditor::StdKeyHeld(int index) const {
    const int source = m_LowerKeys[CheckedKeyIndex(index)].StdSource;
    return source >= 0 ? source : index;
}

bool RemapEditor::HoldsOtherCode(Layer layer, int index) const {
    const RemapKeyDef& key = m_Keys[CheckedKeyIndex(index)];
    const MatrixSlot slot = SlotOfKey(key.Caption, key.Keypad);
    if (slot == NoSlot) return false;
    const auto s = static_cast<std::size_t>(slot);
    // Compares codes, not drops: a key dropped onto itself has a source recorded, yet this answers
    // false.
    return layer == Layer::Std ? m_StdWorkTable[s] != FactoryStdTable[s] : m_FnWorkTable[s] != FactoryFnTable[s];
}

const KeyCodeTable& RemapEditor::ResetStandardLayer() {
    for (LowerKeyEdit& edit : m_LowerKeys) {
        edit.StdSource = -1;
        edit.ResetByRestore = true;
    }
    m_StdWorkTable = FactoryStdTable;
    return m_StdWorkTable;
}

const KeyCodeTable& RemapEditor::ResetFnLayer() {
    for (LowerKeyEdit& edit : m_LowerKeys) {
        edit.FnSource = -1;
        // A key with a standard-layer drop keeps its flag as it was.
        if (edit.StdSource < 0) edit.ResetByRestore = true;
    }
    m_FnWorkTable = FactoryFnTable;
    return m_FnWorkTable;
}

RemapEdits RemapEditor::Edits() const { return RemapEdits{m_StdWorkTable, m_FnWorkTable, m_LowerKeys}; }

// Nothing is recomputed or checked here, so the three parts must come from the same Edits copy.
void RemapEditor::RestoreEdits(const RemapEdits& edits) {
    m_StdWorkTable = edits.Std;
    m_FnWorkTable = edits.Fn;
    m_LowerKeys = edits.LowerKeys;
}
