/*
 * Answers lookups about the keyboard sizes by scanning small constant tables. The spans and the
 * reference it returns point into static storage, so they stay valid for the whole run.
 */
#include "layouts/layout_size.h"

namespace {

// A forgotten row would still compile and leave a zeroed entry: Key120 with an empty caption.
constexpr std::array<SizeInfo, LayoutSizeCount> Sizes{{
    {LayoutSize::Key120, "120Key"},
    {LayoutSize::Key108, "108Key"},
    {LayoutSize::Key98, "98Key"},
    {LayoutSize::Key87, "87Key"},
    {LayoutSize::Key61, "61Key"},
}};

constexpr std::array<LayoutSize, LayoutSizeCount> CreationOrder{
    LayoutSize::Key108, LayoutSize::Key120, LayoutSize::Key98, LayoutSize::Key87, LayoutSize::Key61,
};

// Radio ids are unique only within this window: 1221 is 98Key here but Std Setup in a page's
// strip.
constexpr MainWindowTemplate MainWindow{
    "Quillo",
    731,
    418,
    {49, 367, 254, 40},
    {{
        {1034, "120Key", {58, 385, 40, 10}, LayoutSize::Key120},
        {1220, "108Key", {111, 385, 40, 10}, LayoutSize::Key108},
        {1221, "98Key", {161, 386, 36, 10}, LayoutSize::Key98},
        {1222, "87Key", {208, 386, 36, 10}, LayoutSize::Key87},
        {1223, "61Key", {253, 385, 36, 10}, LayoutSize::Key61},
    }},
    {20, 20, 1024, 600},
};

}  // namespace

std::span<const SizeInfo> SizesInDisplayOrder() { return Sizes; }

std::optional<LayoutSize> SizeNamed(std::string_view caption) {
    for (const SizeInfo& info : Sizes) {
        // The match is exact and case-sensitive: "87Key" gives Key87, "87key" nothing.
        if (info.Caption == caption) return info.Size;
    }
    return std::nullopt;
}

std::string_view SizeCaption(LayoutSize size) {
    for (const SizeInfo& info : Sizes) {
        if (info.Size == size) return info.Caption;
    }
    return {};  // every size is in the table; kept for a value cast from a number
}

std::span<const LayoutSize> SizesInCreationOrder() { return CreationOrder; }

const MainWindowTemplate& MainWindowLayout() { return MainWindow; }
