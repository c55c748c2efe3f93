#include "layouts/layout_size.h"

namespace {

constexpr std::array<SizeInfo, LayoutSizeCount> Sizes{{
    // size               caption    radio  page class   template
    {LayoutSize::Key120, "120Key", 1034, "CDialog3", 131},
    {LayoutSize::Key108, "108Key", 1220, "CDialog1", 129},
    {LayoutSize::Key98, "98Key", 1221, "CDialog4", 132},
    {LayoutSize::Key87, "87Key", 1222, "CDialog5", 133},
    {LayoutSize::Key61, "61Key", 1223, "CDialog6", 134},
}};

constexpr std::array<LayoutSize, LayoutSizeCount> CreationOrder{
    LayoutSize::Key108, LayoutSize::Key120, LayoutSize::Key98, LayoutSize::Key87, LayoutSize::Key61,
};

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

std::span<const LayoutSize> SizesInCreationOrder() { return CreationOrder; }

const SizeInfo& InfoOf(LayoutSize size) {
    for (const SizeInfo& info : Sizes) {
        if (info.Size == size) return info;
    }
    return Sizes.front();  // unreachable: every enumerator has a row
}

std::optional<LayoutSize> SizeOfMainRadio(int control_id) {
    for (const SizeInfo& info : Sizes) {
        if (info.MainRadioId == control_id) return info.Size;
    }
    return std::nullopt;
}

const MainWindowTemplate& MainWindowLayout() { return MainWindow; }
