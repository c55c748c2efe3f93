#include "model/remap_editor.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "model/key_name_index.h"

std::size_t CheckedKeyIndex(int index) {
    if (index < 0 || index >= RemapKeyCount) {
        throw std::out_of_range("key index " + std::to_string(index) + " outside 0 to " +
                                std::to_string(RemapKeyCount - 1));
    }
    return static_cast<std::size_t>(index);
}

RemapEditor::RemapEditor(std::span<const RemapKeyDef, RemapKeyCount> keys) : m_Keys(keys) {
    for (std::size_t i = 0; i < m_AfterKeys.size(); ++i) {
        m_AfterKeys[i].Caption = std::string(m_Keys[i].Caption);
        m_AfterKeys[i].Keypad = m_Keys[i].Keypad;
    }
}

DropResult RemapEditor::CheckDrop(Layer layer, int source_index, int target_index) const {
    const RemapKeyDef& source = m_Keys[CheckedKeyIndex(source_index)];
    const RemapKeyDef& target = m_Keys[CheckedKeyIndex(target_index)];
    if (m_AfterKeys[static_cast<std::size_t>(target_index)].Caption == FnCaption) return DropResult::RefusedFnTarget;
    if (layer == Layer::Fn && source.PictureId == NoPicture) return DropResult::NoPicture;
    // A drop that names no matrix position is refused whole, so that the screen
    // never shows an edit that the table does not carry.
    if (SlotOfKey(source.Caption, source.Keypad) == NoSlot || SlotOfKey(target.Caption, target.Keypad) == NoSlot) {
        return DropResult::NoSlot;
    }
    return DropResult::Applied;
}

DropResult RemapEditor::Drop(Layer layer, int source_index, int target_index) {
    const DropResult check = CheckDrop(layer, source_index, target_index);
    if (check != DropResult::Applied) return check;
    const RemapKeyDef& source = m_Keys[static_cast<std::size_t>(source_index)];
    const RemapKeyDef& target = m_Keys[static_cast<std::size_t>(target_index)];
    AfterKeyState& shown = m_AfterKeys[static_cast<std::size_t>(target_index)];

    const auto from_slot = static_cast<std::size_t>(SlotOfKey(source.Caption, source.Keypad));
    const auto to_slot = static_cast<std::size_t>(SlotOfKey(target.Caption, target.Keypad));
    shown.TextColour = KeyTextColour::Red;
    if (layer == Layer::Std) {
        shown.Caption = std::string(source.Caption);
        shown.Keypad = source.Keypad;
        shown.StdEdited = true;
        m_StdWorkTable[to_slot] = FactoryStdTable[from_slot];
    } else {
        shown.PictureId = source.PictureId;
        shown.FnEdited = true;
        m_FnWorkTable[to_slot] = FactoryFnTable[from_slot];
    }
    Changed(target_index);
    return DropResult::Applied;
}

DropResult RemapEditor::DropOnto(Layer layer, int source_index, std::span<const int> target_indices, bool swap) {
    if (target_indices.empty()) return DropResult::NoSlot;
    if (swap) {
        const int target_index = target_indices.front();
        // The second half lands on the source's position; when that is the
        // target itself, the first half is all there is.
        for (const DropResult check :
             {CheckDrop(layer, source_index, target_index), CheckDrop(layer, target_index, source_index)}) {
            if (check != DropResult::Applied) return check;
        }
    }
    std::optional<DropResult> refusal;
    bool applied = false;
    for (int target : target_indices) {
        const DropResult result = Drop(layer, source_index, target);
        if (result == DropResult::Applied)
            applied = true;
        else if (!refusal)
            refusal = result;
    }
    if (swap && target_indices.front() != source_index) Drop(layer, target_indices.front(), source_index);
    return applied ? DropResult::Applied : *refusal;
}

const AfterKeyState& RemapEditor::AfterKey(int index) const { return m_AfterKeys[CheckedKeyIndex(index)]; }

bool RemapEditor::HoldsOtherCode(Layer layer, int index) const {
    const RemapKeyDef& key = m_Keys[CheckedKeyIndex(index)];
    const MatrixSlot slot = SlotOfKey(key.Caption, key.Keypad);
    if (slot == NoSlot) return false;
    const auto s = static_cast<std::size_t>(slot);
    return layer == Layer::Std ? m_StdWorkTable[s] != FactoryStdTable[s] : m_FnWorkTable[s] != FactoryFnTable[s];
}

const KeyCodeTable& RemapEditor::ResetStandardLayer() {
    for (int i = 0; i < RemapKeyCount; ++i) {
        AfterKeyState& shown = m_AfterKeys[static_cast<std::size_t>(i)];
        shown.TextColour = KeyTextColour::Black;
        shown.Caption = std::string(m_Keys[static_cast<std::size_t>(i)].Caption);
        shown.Keypad = m_Keys[static_cast<std::size_t>(i)].Keypad;
        shown.StdEdited = false;
        Changed(i);
    }
    m_StdWorkTable = FactoryStdTable;
    return m_StdWorkTable;
}

const KeyCodeTable& RemapEditor::ResetFnLayer() {
    for (int i = 0; i < RemapKeyCount; ++i) {
        AfterKeyState& shown = m_AfterKeys[static_cast<std::size_t>(i)];
        shown.PictureId = NoPicture;
        shown.FnEdited = false;
        if (!shown.StdEdited) shown.TextColour = KeyTextColour::Black;
        Changed(i);
    }
    m_FnWorkTable = FactoryFnTable;
    return m_FnWorkTable;
}

void RemapEditor::ReplaceEdits(const RemapEditor& other) {
    m_StdWorkTable = other.m_StdWorkTable;
    m_FnWorkTable = other.m_FnWorkTable;
    m_AfterKeys = other.m_AfterKeys;
    for (int i = 0; i < RemapKeyCount; ++i) Changed(i);
}

RemapEdits RemapEditor::Edits() const { return RemapEdits{m_StdWorkTable, m_FnWorkTable, m_AfterKeys}; }

void RemapEditor::RestoreEdits(const RemapEdits& edits) {
    m_StdWorkTable = edits.Std;
    m_FnWorkTable = edits.Fn;
    for (int i = 0; i < RemapKeyCount; ++i) {
        AfterKeyState& shown = m_AfterKeys[static_cast<std::size_t>(i)];
        if (shown == edits.AfterKeys[static_cast<std::size_t>(i)]) continue;
        shown = edits.AfterKeys[static_cast<std::size_t>(i)];
        Changed(i);
    }
}

void RemapEditor::Changed(int index) {
    if (m_Observer != nullptr) m_Observer->AfterKeyChanged(index);
}
