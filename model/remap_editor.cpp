#include "model/remap_editor.h"

#include "model/key_name_index.h"

namespace {

constexpr std::string_view FnCaption = "Fn";

}  // namespace

RemapEditor::RemapEditor(std::span<const RemapKeyDef, RemapKeyCount> keys) : Keys(keys) {
    for (std::size_t i = 0; i < AfterKeys.size(); ++i) AfterKeys[i].Caption = std::string(Keys[i].Caption);
}

std::optional<int> RemapEditor::Press(int before_index) {
    if (before_index >= 0 && before_index < RemapKeyCount) {
        DragActive = 1;
        DragSourceIndex = before_index;
        DragSourceId = Keys[static_cast<std::size_t>(before_index)].BeforeId;
    }
    return PushedDuringMove();
}

std::optional<int> RemapEditor::PushedDuringMove() const {
    if (DragActive == 0) return std::nullopt;
    return DragSourceIndex;
}

void RemapEditor::Release(std::span<const int> hit_after_indices) {
    if (DragActive != 0) {
        for (int target : hit_after_indices) Drop(DragSourceIndex, target);
    }
    DragActive = 0;
}

DropResult RemapEditor::Drop(int source_index, int target_index) {
    const RemapKeyDef& source = Keys[static_cast<std::size_t>(source_index)];
    const RemapKeyDef& target = Keys[static_cast<std::size_t>(target_index)];
    AfterKeyState& shown = AfterKeys[static_cast<std::size_t>(target_index)];

    if (shown.Caption == FnCaption) return DropResult::RefusedFnTarget;
    if (!IsStdLayerSelected() && source.PictureId == NoPicture) return DropResult::NoPicture;

    // A drop that names no matrix position is refused whole, so that the screen
    // never shows an edit that the table does not carry.
    const MatrixSlot from = SlotOfBeforeKey(source.BeforeId, source.Caption);
    const MatrixSlot to = SlotOfAfterKey(target.AfterId, target.Caption);
    if (from == NoSlot || to == NoSlot) return DropResult::NoSlot;

    const auto from_slot = static_cast<std::size_t>(from);
    const auto to_slot = static_cast<std::size_t>(to);
    shown.TextColour = KeyTextColour::Red;
    if (IsStdLayerSelected()) {
        shown.Caption = std::string(source.Caption);
        StdWorkTable[to_slot] = FactoryStdTable[from_slot];
    } else {
        shown.PictureId = source.PictureId;
        FnWorkTable[to_slot] = FactoryFnTable[from_slot];
    }
    Changed(target_index);
    return DropResult::Applied;
}

const KeyCodeTable& RemapEditor::ResetStandardLayer() {
    for (int i = 0; i < RemapKeyCount; ++i) {
        AfterKeyState& shown = AfterKeys[static_cast<std::size_t>(i)];
        shown.TextColour = KeyTextColour::Black;
        shown.Caption = std::string(Keys[static_cast<std::size_t>(i)].Caption);
        Changed(i);
    }
    StdWorkTable = FactoryStdTable;
    return StdWorkTable;
}

void RemapEditor::ReplaceEdits(const RemapEditor& other) {
    StdWorkTable = other.StdWorkTable;
    FnWorkTable = other.FnWorkTable;
    AfterKeys = other.AfterKeys;
    for (int i = 0; i < RemapKeyCount; ++i) Changed(i);
}

void RemapEditor::Changed(int index) {
    if (Observer != nullptr) Observer->AfterKeyChanged(index);
}
