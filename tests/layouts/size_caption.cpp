/*
 * Searches the display order list and falls back to "?".
 */
#include "tests/layouts/size_caption.h"

std::string_view SizeCaption(LayoutSize size) {
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        if (info.Size == size) return info.Caption;
    }
    return "?";
}
