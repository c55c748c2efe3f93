#pragma once

// The raw geometry tables of the five templates, written the way the layout
// tables are read: the base arrangement ("108Key") of both groups, and the
// other sizes as changes to it. Internal to layouts/; the window reads the
// assembled result through size_layout.h.

#include <span>
#include <string_view>

#include "layouts/dialog_units.h"
#include "layouts/layout_size.h"
#include "layouts/size_layout.h"

// A key or inert button at its place.
struct PlacedButton {
    std::string_view Caption;
    int Id;
    DialogRect Rect;
    bool Inert;  // a plain button that belongs to no key array
};

inline constexpr int PlainKeySide = 19;

constexpr PlacedButton Key(std::string_view caption, int id, int x, int y, int width = PlainKeySide,
                           int height = PlainKeySide) {
    return {caption, id, {x, y, width, height}, false};
}

constexpr PlacedButton Inert(std::string_view caption, int id, int x, int y, int width = PlainKeySide,
                             int height = PlainKeySide) {
    return {caption, id, {x, y, width, height}, true};
}

// Base arrangement, one entry per key or media button, lines grouped by y.
std::span<const PlacedButton> BaseBeforeGroup();
std::span<const PlacedButton> BaseAfterGroup();

// "120Key": every base key and media button moves right by this much ...
inline constexpr int Shift120 = 62;

// ... except these, which take the values given; Keep leaves the base value
// (y, width) as it is.
inline constexpr int Keep = -1;
struct ShiftException {
    std::string_view Caption;
    int Id;
    int X;
    int Y;
    int Width;
};
std::span<const ShiftException> ExceptionsOf120();

// "120Key" only: the twelve PF buttons of each group.
std::span<const PlacedButton> PfButtons120();

// "98Key": every button listed here takes this rectangle (and, for the inert
// ones, this caption); every other one keeps its base rectangle.
std::span<const PlacedButton> Changes98();

// "98Key": the navigation buttons that are the keyboard's own keys there,
// each an inert button of the template and the key whose place it takes.
struct ButtonIsKey {
    int InertId;
    int KeyId;
};
std::span<const ButtonIsKey> NavigationKeys98();

// Page frame and group boxes per size.
struct PageFrame {
    LayoutSize Size;
    int Width;
    int Height;
    DialogRect BeforeBox;
    DialogRect AfterBox;
};
std::span<const PageFrame> PageFrames();

// The command strip as every size has it, and the few places a size differs.
std::span<const StripControl> BaseCommandStrip();
struct StripException {
    LayoutSize Size;
    int Id;
    int X;
    int Y;
};
std::span<const StripException> CommandStripExceptions();
