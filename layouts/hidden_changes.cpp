/*
 * Works out what a size hides by asking its layout about each position, and keeps nothing between
 * calls.
 */
#include "layouts/hidden_changes.h"

#include "layouts/size_layout.h"
#include "model/remap_editor.h"

std::vector<int> HiddenChangedKeys(LayoutSize size, const RemapEditor& map, const RemapEditor& base) {
    const SizeLayout& layout = LayoutOf(size);
    std::vector<int> keys;
    for (int i = 0; i < RemapKeyCount; ++i) {
        // Only LowerKey is compared, so a hidden key whose lower key matches in both maps is left
        // out.
        if (!layout.IsKeyShown(i) && map.LowerKey(i) != base.LowerKey(i)) keys.push_back(i);
    }
    return keys;
}

std::vector<LayoutSize> SizesShowingKey(int index) {
    std::vector<LayoutSize> sizes;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        if (LayoutOf(info.Size).IsKeyShown(index)) sizes.push_back(info.Size);
    }
    return sizes;
}
