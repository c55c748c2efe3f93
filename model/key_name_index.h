#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/key_matrix.h"

// Dictionary of the 103 key labels to their matrix slots. Labels are UTF-8 and
// match exactly: no trimming, no case folding. Keypad keys are listed as "PAD"
// followed by their on-screen caption.
class KeyNameIndex {
public:
    KeyNameIndex();

    MatrixSlot Lookup(std::string_view label) const;
    std::size_t Size() const { return m_Entries.size(); }
    const std::vector<std::pair<std::string, MatrixSlot>>& AllEntries() const { return m_Entries; }

    // The one dictionary every page reads; it never changes after start.
    static const KeyNameIndex& Shared();

private:
    std::vector<std::pair<std::string, MatrixSlot>> m_Entries;  // sorted by label
};

inline constexpr std::string_view KeypadPrefix = "PAD";

// Slot of an on-screen key, upper or lower alike. A keypad key looks up
// "PAD" + caption; every other key looks up the caption as is. The captions
// "\" and ":" are not dictionary labels; off the keypad they resolve to the
// backslash slot (106) and the semicolon slot (83) that no label reaches.
MatrixSlot SlotOfKey(std::string_view caption, bool keypad);
