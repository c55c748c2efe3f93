#include "model/key_name_index.h"

#include <algorithm>
#include <array>

namespace {

// The labels at their slots, one line per matrix column, rows 0 to 5; an empty
// string is a slot without a label. Rows 6 and 7 carry no label at all.
constexpr std::array<std::array<std::string_view, 6>, MatrixColumns> LabelGrid{{
    // clang-format off
    {{"Esc", "\u00B7", "Tab", "Caps", "Left Shift", "Ctrl"}},     // column 0
    {{"", "1", "Q", "A", "Z", "Left Win"}},                       // column 1
    {{"F1", "2", "W", "S", "X", "Alt"}},                          // column 2
    {{"F2", "3", "E", "D", "C", ""}},                             // column 3
    {{"F3", "4", "R", "F", "V", ""}},                             // column 4
    {{"F4", "5", "T", "G", "B", "Space"}},                        // column 5
    {{"F5", "6", "Y", "H", "N", ""}},                             // column 6
    {{"F6", "7", "U", "J", "M", ""}},                             // column 7
    {{"F7", "8", "I", "K", ",", "Right Alt"}},                    // column 8
    {{"F8", "9", "O", "L", ".", ""}},                             // column 9
    {{"F9", "0", "P", ";", "/", "Menu"}},                         // column 10
    {{"F10", "-", "[", "'", "", ""}},                             // column 11
    {{"F11", "=", "]", "", "", "Right Ctrl"}},                    // column 12
    {{"F12", "<--", "", "Enter", "Right Shift", "Fn"}},           // column 13
    {{"PrtSc", "Ins", "Del", "", "", "Left"}},                    // column 14
    {{"ScrLk", "Home", "End", "", "Up", "Down"}},                 // column 15
    {{"Pause", "Page Up", "Page Down", "", "", "Right"}},         // column 16
    {{"", "NumLk", "PAD7", "PAD4", "PAD1", "PAD0"}},              // column 17
    {{"", "PAD/", "PAD8", "PAD5", "PAD2", ""}},                   // column 18
    {{"", "PAD*", "PAD9", "PAD6", "PAD3", "PAD."}},               // column 19
    {{"", "PAD-", "PAD+", "", "", "PADEnter"}},                   // column 20
    // clang-format on
}};

// On-screen captions that are not dictionary labels but still name a key with
// a factory code: the backslash key (code 49) and the semicolon key (code 51).
struct ExtraCaption {
    std::string_view Caption;
    MatrixSlot Slot;
};
constexpr std::array<ExtraCaption, 2> ExtraCaptions{{
    {"\\", SlotAt(13, 2)},  // 106
    {":", SlotAt(10, 3)},   // 83
}};

}  // namespace

KeyNameIndex::KeyNameIndex() {
    for (int column = 0; column < MatrixColumns; ++column) {
        for (int row = 0; row < 6; ++row) {
            std::string_view label = LabelGrid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
            if (!label.empty()) m_Entries.emplace_back(std::string(label), SlotAt(column, row));
        }
    }
    std::sort(m_Entries.begin(), m_Entries.end());
}

MatrixSlot KeyNameIndex::Lookup(std::string_view label) const {
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), label,
                               [](const auto& entry, std::string_view key) { return entry.first < key; });
    return (it != m_Entries.end() && it->first == label) ? it->second : NoSlot;
}

const KeyNameIndex& KeyNameIndex::Shared() {
    static const KeyNameIndex index;
    return index;
}

MatrixSlot SlotOfKey(std::string_view caption, bool keypad) {
    const KeyNameIndex& index = KeyNameIndex::Shared();
    if (keypad) {
        std::string label(KeypadPrefix);
        label.append(caption);
        return index.Lookup(label);
    }
    MatrixSlot slot = index.Lookup(caption);
    if (slot != NoSlot) return slot;
    for (const ExtraCaption& extra : ExtraCaptions) {
        if (extra.Caption == caption) return extra.Slot;
    }
    return NoSlot;
}
