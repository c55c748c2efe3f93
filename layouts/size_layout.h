#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "layouts/dialog_units.h"
#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"

inline constexpr int NoControlId = -1;  // a control the page never addresses

// A plain push button that looks like a key but belongs to no key array.
struct InertButton {
    int Id;
    KeyGroup Group;
    std::string_view Caption;  // the caption this size gives it
    DialogRect Rect;
    bool Shown;
};

enum class ControlKind { PushButton, Radio, GroupBox, Label, Edit, MultiLineEdit };

// The strip controls a page works with, by what they do.
enum class PageControl {
    ActivateNewMap,
    RestoreStandardMap,
    FindKeyboard,   // hidden: looks for the keyboard and writes nothing
    StdLayer,       // "Std Setup"
    FnLayer,        // "Fn Setup"
    FullKeySet,     // hidden "104 Key"
    CompactKeySet,  // hidden "61 Key"
    VendorId,       // hidden id edits and the status log
    ProductId,
    StatusLog,
};
inline constexpr int PageControlCount = 10;

// What a strip control of the layout data is; nothing for frames and labels.
std::optional<PageControl> PageControlOfId(int control_id);

// A control of the strip under the two groups.
struct StripControl {
    int Id;  // NoControlId for the frames and labels
    ControlKind Kind;
    std::string_view Caption;
    DialogRect Rect;
    bool Shown;
    bool StartsGroup;  // first radio of its group
};

struct GroupBoxFrame {
    std::string_view Caption;
    DialogRect Rect;
};

// Everything a page of one size places, in dialog units of its template.
struct SizeLayout {
    LayoutSize Size;
    int PageWidth;
    int PageHeight;
    GroupBoxFrame BeforeBox;  // "Key Before Remap"
    GroupBoxFrame AfterBox;   // "Key After Remap"
    // Indexed by key index; hidden keys keep their template rectangle.
    std::array<DialogRect, PageKeyCount> BeforeKeyRects;
    std::array<DialogRect, PageKeyCount> AfterKeyRects;
    std::array<bool, PageKeyCount> KeyShown;  // the same in both groups
    // What an unedited key reads on this size: its caption, except where a
    // size labels the key its own way ("Delete" for Del on "98Key").
    std::array<std::string_view, PageKeyCount> KeyCaptions;
    // In creation order: 1223 to 1230, then on "120Key" 1231 to 1254.
    std::vector<InertButton> InertButtons;
    std::vector<StripControl> CommandStrip;

    bool IsKeyShown(int key_index) const { return KeyShown[static_cast<std::size_t>(key_index)]; }
    std::string_view KeyCaption(int key_index) const { return KeyCaptions[static_cast<std::size_t>(key_index)]; }
    const DialogRect& KeyRect(KeyGroup group, int key_index) const {
        return group == KeyGroup::Before ? BeforeKeyRects[static_cast<std::size_t>(key_index)]
                                         : AfterKeyRects[static_cast<std::size_t>(key_index)];
    }
};

// The layout of a size, assembled once from the tables and never changed.
const SizeLayout& LayoutOf(LayoutSize size);
