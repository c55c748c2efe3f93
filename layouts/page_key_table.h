#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "layouts/layout_size.h"

inline constexpr int PageKeyCount = 104;

// One key position: a key of the "Key Before Remap" group and its twin in the
// "Key After Remap" group, the same on every size.
struct PageKey {
    int Index;                 // 0 to 103
    int BeforeId;              // control id in the before group
    int AfterId;               // control id in the after group
    std::string_view Caption;  // UTF-8, the caption of both keys at creation
    SizeSet HiddenOn;          // sizes whose template hides the key
    bool Keypad;               // on the numeric keypad, apart from its main-block namesakes

    constexpr bool IsHiddenOn(LayoutSize size) const { return SetHas(HiddenOn, size); }
};

// The 104 key positions in index order.
std::span<const PageKey> PageKeyTable();

enum class KeyGroup { Before, After };

struct KeyOfControl {
    KeyGroup Group;
    int Index;
};

// The key a control id belongs to; nothing for any id outside both arrays.
std::optional<KeyOfControl> KeyOfControlId(int control_id);

// The 43 indices that a page's hidden "61 Key" radio hides and its "104 Key"
// radio shows again.
bool InCompactSet(int key_index);
