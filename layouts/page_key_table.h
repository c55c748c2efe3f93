#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "layouts/layout_size.h"
#include "model/key_matrix.h"

inline constexpr int PageKeyCount = 104;

// One key position: a key of the "Key Before Remap" group and its twin in the
// "Key After Remap" group, the same on every size.
struct PageKey {
    int Index;                 // 0 to 103
    int BeforeId;              // control id in the before group
    int AfterId;               // control id in the after group
    std::string_view Caption;  // UTF-8, the caption of both keys at creation
    MatrixSlot Slot;
    SizeSet HiddenOn;          // sizes whose template hides the key

    constexpr bool IsHiddenOn(LayoutSize size) const { return SetHas(HiddenOn, size); }
};

// The 104 key positions in index order.
std::span<const PageKey> PageKeyTable();

const std::array<int, PageKeyCount>& BeforeKeyIds();
const std::array<int, PageKeyCount>& AfterKeyIds();

enum class KeyGroup { Before, After };

struct KeyOfControl {
    KeyGroup Group;
    int Index;
};

// The key a control id belongs to; nothing for any id outside both arrays.
std::optional<KeyOfControl> KeyOfControlId(int control_id);

// An inclusive run of key indices, as the hidden sets are written.
struct IndexRange {
    int First;
    int Last;
};

// Key indices the template of a size hides, as runs.
std::span<const IndexRange> HiddenRangesOf(LayoutSize size);

// The 43 indices that a page's hidden "61 Key" radio hides and its "104 Key"
// radio shows again.
std::span<const IndexRange> CompactSetRanges();
bool InCompactSet(int key_index);
