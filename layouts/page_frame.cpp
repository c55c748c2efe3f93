#include <array>
#include <utility>

#include "layouts/geometry_tables.h"
#include "support/text_template.h"

namespace {

// size, page width x height, "Key Before Remap" box, "Key After Remap" box.
constexpr std::array<PageFrame, LayoutSizeCount> Frames{{
    {LayoutSize::Key120, 679, 365, {7, 6, 665, 152}, {7, 167, 665, 152}},
    {LayoutSize::Key108, 624, 365, {7, 6, 594, 152}, {7, 167, 594, 152}},
    {LayoutSize::Key98, 624, 365, {7, 6, 594, 152}, {7, 167, 594, 152}},
    {LayoutSize::Key87, 624, 365, {7, 6, 594, 152}, {7, 167, 594, 152}},
    {LayoutSize::Key61, 624, 365, {7, 6, 594, 152}, {7, 167, 594, 152}},
}};

using enum ControlKind;
constexpr bool Shown = true;
constexpr bool Hidden = false;
constexpr bool FirstOfGroup = true;

// id, kind, caption, x y w h, shown, first radio of its group. The window
// shows the captions in its language (context "PageControls").
constexpr std::array<StripControl, 14> Strip{{
    {1211, PushButton, QT_TRANSLATE_NOOP("PageControls", "Activate New Map"), {16, 330, 101, 19}, Shown, false},
    {1212, PushButton, QT_TRANSLATE_NOOP("PageControls", "Restore Standard Map"), {129, 330, 101, 19}, Shown, false},
    {NoControlId, GroupBox, "", {405, 320, 122, 31}, Shown, false},
    {1221, Radio, QT_TRANSLATE_NOOP("PageControls", "Std Setup"), {422, 332, 47, 10}, Shown, FirstOfGroup},
    {1222, Radio, QT_TRANSLATE_NOOP("PageControls", "Fn Setup"), {471, 332, 45, 10}, Shown, false},
    {NoControlId, GroupBox, "", {268, 320, 107, 31}, Hidden, false},
    {1034, Radio, QT_TRANSLATE_NOOP("PageControls", "104 Key"), {285, 332, 42, 10}, Hidden, FirstOfGroup},
    {1220, Radio, QT_TRANSLATE_NOOP("PageControls", "61 Key"), {327, 332, 38, 10}, Hidden, false},
    {1219, PushButton, QT_TRANSLATE_NOOP("PageControls", "写入设备"), {557, 324, 51, 14}, Hidden, false},
    {NoControlId, Label, QT_TRANSLATE_NOOP("PageControls", "VID"), {577, 329, 12, 8}, Hidden, false},
    {1013, Edit, "", {568, 330, 35, 14}, Hidden, false},
    {NoControlId, Label, QT_TRANSLATE_NOOP("PageControls", "PID"), {566, 335, 12, 8}, Hidden, false},
    {1030, Edit, "", {582, 335, 35, 14}, Hidden, false},
    {1031, MultiLineEdit, "", {566, 319, 30, 38}, Hidden, false},
}};

// The ids of the strip above, by what the page does with the control.
constexpr std::array<std::pair<int, PageControl>, PageControlCount> ControlIds{{
    {1211, PageControl::ActivateNewMap},
    {1212, PageControl::RestoreStandardMap},
    {1219, PageControl::FindKeyboard},
    {1221, PageControl::StdLayer},
    {1222, PageControl::FnLayer},
    {1034, PageControl::FullKeySet},
    {1220, PageControl::CompactKeySet},
    {1013, PageControl::VendorId},
    {1030, PageControl::ProductId},
    {1031, PageControl::StatusLog},
}};

// size, id, x, y where a template places a strip control elsewhere.
constexpr std::array<StripException, 2> StripExceptions{{
    {LayoutSize::Key120, 1030, 637, 335},
    {LayoutSize::Key61, 1031, 550, 320},
}};

}  // namespace

std::span<const PageFrame> PageFrames() { return Frames; }

std::span<const StripControl> BaseCommandStrip() { return Strip; }

std::span<const StripException> CommandStripExceptions() { return StripExceptions; }

std::optional<PageControl> PageControlOfId(int control_id) {
    for (const auto& [id, control] : ControlIds) {
        if (id == control_id) return control;
    }
    return std::nullopt;
}
