#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "layouts/dialog_units.h"

// The five keyboard sizes; each has a page of its own.
enum class LayoutSize { Key120, Key108, Key98, Key87, Key61 };

inline constexpr int LayoutSizeCount = 5;

// A set of sizes, one bit per LayoutSize.
using SizeSet = std::uint8_t;
constexpr SizeSet SizeBit(LayoutSize size) { return static_cast<SizeSet>(1u << static_cast<unsigned>(size)); }
constexpr bool SetHas(SizeSet set, LayoutSize size) { return (set & SizeBit(size)) != 0; }

struct SizeInfo {
    LayoutSize Size;
    std::string_view Caption;  // caption of the main window's radio
};

// Display order of the main window's radios: 120, 108, 98, 87, 61.
std::span<const SizeInfo> SizesInDisplayOrder();

// The caption a size goes by ("87Key"): on its radio, in the records of
// writes and on the printed sheet.
std::string_view SizeCaption(LayoutSize size);
// The size of that caption, nothing for none.
std::optional<LayoutSize> SizeNamed(std::string_view caption);

// The order in which the main window creates the pages: 108, 120, 98, 87, 61.
std::span<const LayoutSize> SizesInCreationOrder();

// The page shown at start.
inline constexpr LayoutSize StartSize = LayoutSize::Key120;

// Main window, template 102.
struct MainWindowRadio {
    int Id;
    std::string_view Caption;
    DialogRect Rect;
    LayoutSize Size;
};

struct MainWindowTemplate {
    std::string_view Caption;
    int Width;  // dialog units
    int Height;
    DialogRect SizeBox;                                   // group box without caption around the radios
    std::array<MainWindowRadio, LayoutSizeCount> Radios;  // display order
    PixelRect PageArea;                                   // where every page sits in the client area, pixels
};

const MainWindowTemplate& MainWindowLayout();
