/*
 * Checks the finished layout of each size, after the base tables and the per-size changes have
 * been combined. LayoutOf supplies the layout, and ButtonsOf flattens its keys and inert buttons
 * into one list, so that the tests on counts, overlap, boxes and ids can treat both kinds alike.
 * Other tests compare single rectangles, captions and the command strip with literal values.
 * Hidden buttons stay in the list with their rectangles, so a test about what the user sees has to
 * filter on Shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/size_layout.h"

namespace {

// The order matters: the first test reads its expected counts by position in this array.
constexpr LayoutSize AllSizes[] = {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98, LayoutSize::Key87,
                                   LayoutSize::Key61};

// One key or inert button of a page, whichever array it comes from.
struct Button {
    // Only for failure messages. Keys get their index added, because a caption such as "7" occurs
    // both in the main block and on the keypad.
    std::string Name;
    int Id;
    KeyGroup Group;
    DialogRect Rect;
    bool Shown;
    // False for the media and PF buttons, which come from InertButtons and have no entry in the
    // page key table.
    bool IsKey;
};

// Returns two entries for each page key, before and after, followed by the inert buttons: 208 + 32
// = 240 entries on "120Key", 208 on "98Key".
std::vector<Button> ButtonsOf(const SizeLayout& layout) {
    std::vector<Button> buttons;
    for (const PageKey& key : PageKeyTable()) {
        // Visibility is stored once per key index, so a key is shown or hidden in both groups
        // together.
        bool shown = layout.IsKeyShown(key.Index);
        std::string name = std::string(key.Caption) + " #" + std::to_string(key.Index);
        buttons.push_back(
            {name, key.BeforeId, KeyGroup::Before, layout.KeyRect(KeyGroup::Before, key.Index), shown, true});
        buttons.push_back(
            {name, key.AfterId, KeyGroup::After, layout.KeyRect(KeyGroup::After, key.Index), shown, true});
    }
    for (const InertButton& inert : layout.InertButtons) {
        buttons.push_back({std::string(inert.Caption), inert.Id, inert.Group, inert.Rect, inert.Shown, false});
    }
    return buttons;
}

std::string Describe(const Button& b) {
    return b.Name + " (" + std::to_string(b.Id) + ") at " + std::to_string(b.Rect.X) + "," + std::to_string(b.Rect.Y) +
           " " + std::to_string(b.Rect.Width) + "x" + std::to_string(b.Rect.Height);
}

const DialogRect& BoxOf(const SizeLayout& layout, KeyGroup group) {
    return group == KeyGroup::Before ? layout.BeforeBox.Rect : layout.AfterBox.Rect;
}

TEST(SizeLayout, ShownKeysAndInertButtonsPerGroup) {
    // "98Key" shows its four navigation buttons as the keys they are.
    const int keys[] = {104, 104, 98, 87, 61};
    // Per group, "120Key" adds 4 media and 12 PF buttons to its 104 keys, and "108Key" adds the 4
    // media buttons. On the other sizes no inert button is shown, so the numbers equal the key
    // counts.
    const int with_inert[] = {120, 108, 98, 87, 61};
    for (std::size_t s = 0; s < std::size(AllSizes); ++s) {
        const SizeLayout& layout = LayoutOf(AllSizes[s]);
        SCOPED_TRACE(SizeCaption(AllSizes[s]));
        EXPECT_EQ(layout.Size, AllSizes[s]);
        // KeyShown has one flag per key rather than per group, so this count is compared directly
        // with the keys of one group.
        EXPECT_EQ(std::count(layout.KeyShown.begin(), layout.KeyShown.end(), true), keys[s]);
        for (KeyGroup group : {KeyGroup::Before, KeyGroup::After}) {
            int shown = 0;
            int shown_inert = 0;
            for (const Button& b : ButtonsOf(layout)) {
                shown += (b.Group == group && b.Shown) ? 1 : 0;
                shown_inert += (b.Group == group && b.Shown && !b.IsKey) ? 1 : 0;
            }
            EXPECT_EQ(shown, with_inert[s]);
            EXPECT_EQ(shown_inert, with_inert[s] - keys[s]);
        }
    }
}

// Both groups go into one list, so a before button running into an after button is caught as well.
TEST(SizeLayout, ShownButtonsNeverOverlapInUnitsOrPixels) {
    for (LayoutSize size : AllSizes) {
        SCOPED_TRACE(SizeCaption(size));
        std::vector<Button> shown;
        for (const Button& b : ButtonsOf(LayoutOf(size))) {
            if (b.Shown) shown.push_back(b);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(Overlaps(shown[i].Rect, shown[j].Rect))
                    << Describe(shown[i]) << " / " << Describe(shown[j]);
                // Touching in units must not become overlapping in pixels. Rounding a width by
                // itself would break this: a 19 wide key at 19 would start at 29 and end at 58,
                // while its neighbour at 38 starts at 57. ToPixels rounds the edges instead and
                // gives a width of 28.
                PixelRect a = ToPixels(shown[i].Rect);
                PixelRect b = ToPixels(shown[j].Rect);
                // Overlaps takes dialog rectangles, so the pixel values are repacked into that
                // type; the comparison works on plain numbers and needs no particular unit.
                EXPECT_FALSE(Overlaps({a.X, a.Y, a.Width, a.Height}, {b.X, b.Y, b.Width, b.Height}))
                    << "in pixels: " << Describe(shown[i]) << " / " << Describe(shown[j]);
            }
        }
    }
}

TEST(SizeLayout, ShownButtonsLieInsideTheirGroupBox) {
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        EXPECT_EQ(layout.BeforeBox.Caption, "Key Before Remap");
        EXPECT_EQ(layout.AfterBox.Caption, "Key After Remap");
        EXPECT_FALSE(Overlaps(layout.BeforeBox.Rect, layout.AfterBox.Rect));
        for (const Button& b : ButtonsOf(layout)) {
            if (b.Shown) {
                // Contains accepts shared edges, so a button may touch the frame of its box.
                // Hidden buttons are left out because a parked one may stick out.
                EXPECT_TRUE(Contains(BoxOf(layout, b.Group), b.Rect)) << Describe(b);
            }
        }
    }
}

// Hidden keys on "87Key" and "61Key" keep the base places, which are free of overlap. On "98Key"
// they are parked on top of one another, so they must not be made visible without new rectangles.
// "120Key" and "108Key" hide nothing and give zero pairs.
TEST(SizeLayout, HiddenKeysOverlapOneAnotherOnlyOn98Key) {
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        int overlapping_pairs = 0;
        for (KeyGroup group : {KeyGroup::Before, KeyGroup::After}) {
            for (int i = 0; i < PageKeyCount; ++i) {
                for (int j = i + 1; j < PageKeyCount; ++j) {
                    // A pair counts only if both keys are hidden; pairs with a shown key are not
                    // part of this rule.
                    if (layout.IsKeyShown(i) || layout.IsKeyShown(j)) continue;
                    overlapping_pairs += Overlaps(layout.KeyRect(group, i), layout.KeyRect(group, j)) ? 1 : 0;
                }
            }
        }
        if (size == LayoutSize::Key98) {
            EXPECT_GT(overlapping_pairs, 0);
        } else {
            EXPECT_EQ(overlapping_pairs, 0);
        }
    }
}

TEST(SizeLayout, IdsAreUniqueOnEveryPage) {
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        std::set<int> ids;
        std::size_t count = 0;
        // Hidden buttons are included, since they carry ids just like the shown ones.
        for (const Button& b : ButtonsOf(layout)) {
            ids.insert(b.Id);
            ++count;
        }
        for (const StripControl& control : layout.CommandStrip) {
            // Frames and labels share NoControlId, so counting them would look like duplicate ids.
            if (control.Id == NoControlId) continue;
            ids.insert(control.Id);
            ++count;
        }
        EXPECT_EQ(ids.size(), count);
    }
}

TEST(SizeLayout, PageFramesAndTheFixedPointsOf120Key) {
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        bool wide = size == LayoutSize::Key120;
        EXPECT_EQ(layout.PageWidth, wide ? 679 : 624);
        EXPECT_EQ(layout.PageHeight, 365);
        EXPECT_EQ(layout.BeforeBox.Rect, (DialogRect{7, 6, wide ? 665 : 594, 152}));
        EXPECT_EQ(layout.AfterBox.Rect, (DialogRect{7, 167, wide ? 665 : 594, 152}));
        // "120Key" moves "Esc" 62 units to the right, which clears the PF strip ending at 66.
        EXPECT_EQ(layout.KeyRect(KeyGroup::Before, 0).X, wide ? 81 : 19);
        EXPECT_EQ(layout.KeyRect(KeyGroup::After, 0).X, wide ? 81 : 19);
    }
    const SizeLayout& layout = LayoutOf(LayoutSize::Key120);
    int pf_count = 0;
    int left = 1000;
    int right = 0;
    for (const InertButton& b : layout.InertButtons) {
        // Ids below 1231 are the media buttons, which lie outside the strip.
        if (b.Id < 1231) continue;
        ++pf_count;
        left = std::min(left, b.Rect.X);
        right = std::max(right, b.Rect.Right());
        EXPECT_TRUE(b.Caption.starts_with("PF")) << b.Id;
    }
    EXPECT_EQ(pf_count, 24);
    EXPECT_EQ(left, 15);
    // The left edge comes from PF11 at 15, the right edge from the buttons at 44 with width 22.
    EXPECT_EQ(right, 66);
    // Nothing else of a group reaches into the PF strip.
    for (const Button& b : ButtonsOf(layout)) {
        if (b.IsKey) {
            EXPECT_GE(b.Rect.X, right) << Describe(b);
        }
    }
}

// The after group repeats the before group 161 to 163 units lower, apart from
// the two tall keypad keys of "98Key", which the templates put 160 lower.
TEST(SizeLayout, AfterRowsLie161To163UnitsBelowTheBeforeRows) {
    // Holds page key indices, not control ids. Keys 99 and 100 are exempt on "98Key" only and
    // follow the general range elsewhere.
    const std::set<std::pair<LayoutSize, int>> lower_by_160 = {{LayoutSize::Key98, 99}, {LayoutSize::Key98, 100}};
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        for (const PageKey& key : PageKeyTable()) {
            if (!layout.IsKeyShown(key.Index)) continue;
            int drop = layout.KeyRect(KeyGroup::After, key.Index).Y - layout.KeyRect(KeyGroup::Before, key.Index).Y;
            if (lower_by_160.count({size, key.Index})) {
                EXPECT_EQ(drop, 160) << key.Caption << " #" << key.Index;
            } else {
                EXPECT_GE(drop, 161) << key.Caption << " #" << key.Index;
                EXPECT_LE(drop, 163) << key.Caption << " #" << key.Index;
            }
        }
        // Inert twins: before id + 4 (media) or + 12 (PF).
        for (const InertButton& before : layout.InertButtons) {
            if (before.Group != KeyGroup::Before || !before.Shown) continue;
            // 1226 is the last media id of the before group. "Mute" 1223 pairs with 1227, and PF11
            // 1231 pairs with 1243.
            int twin_id = before.Id + (before.Id <= 1226 ? 4 : 12);
            auto twin = std::find_if(layout.InertButtons.begin(), layout.InertButtons.end(),
                                     [&](const InertButton& b) { return b.Id == twin_id; });
            // Stops the test before the end iterator would be dereferenced below.
            ASSERT_NE(twin, layout.InertButtons.end()) << twin_id;
            EXPECT_EQ(twin->Caption, before.Caption);
            EXPECT_GE(twin->Rect.Y - before.Rect.Y, 161) << before.Caption;
            EXPECT_LE(twin->Rect.Y - before.Rect.Y, 163) << before.Caption;
        }
    }
    const LayoutSize size = LayoutSize::Key108;
    // Three sample rows as index, before Y and after Y; the drops are 162, 161 and 161.
    const std::pair<int, std::pair<int, int>> named[] = {{0, {21, 183}}, {51, {84, 245}}, {76, {127, 288}}};
    for (const auto& [index, ys] : named) {
        EXPECT_EQ(LayoutOf(size).KeyRect(KeyGroup::Before, index).Y, ys.first);
        EXPECT_EQ(LayoutOf(size).KeyRect(KeyGroup::After, index).Y, ys.second);
    }
}

TEST(SizeLayout, KeypadZeroIs49WideExceptOn98Key) {
    constexpr int Zero = 97;
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        bool narrow = size == LayoutSize::Key98;
        EXPECT_EQ(layout.KeyRect(KeyGroup::Before, Zero).Width, narrow ? 21 : 49);
        // The two groups differ by one unit here, so the after width cannot be derived from the
        // before width.
        EXPECT_EQ(layout.KeyRect(KeyGroup::After, Zero).Width, narrow ? 20 : 49);
        // Its left edge lines up with "1" and "4" except on "98Key", where it
        // stands in the middle column under "2".
        for (KeyGroup group : {KeyGroup::Before, KeyGroup::After}) {
            int zero_x = layout.KeyRect(group, Zero).X;
            int one_x = layout.KeyRect(group, 94).X;
            int two_x = layout.KeyRect(group, 95).X;
            if (narrow) {
                // The left edge of "0" must lie past the middle of "1", which shows that it has
                // left that column; the next check allows one unit of difference from "2".
                EXPECT_GT(zero_x, one_x + layout.KeyRect(group, 94).Width / 2);
                EXPECT_LE(std::abs(zero_x - two_x), 1);
            } else {
                EXPECT_EQ(zero_x, one_x);
            }
        }
    }
}

TEST(SizeLayout, InertButtonsCarryTheCaptionsOfTheirSize) {
    const std::string_view media[] = {"Mute", "VolDn", "VolUp", "Cal"};
    const std::string_view pf[] = {"PF11", "PF12", "PF1", "PF2", "PF3", "PF4",
                                   "PF5",  "PF6",  "PF7", "PF8", "PF9", "PF10"};
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        bool has_pf = size == LayoutSize::Key120;
        // On "98Key" the eight media places hold navigation keys, no buttons.
        ASSERT_EQ(layout.InertButtons.size(), has_pf ? 32u : size == LayoutSize::Key98 ? 0u : 8u);
        bool media_shown = size != LayoutSize::Key87 && size != LayoutSize::Key61;
        for (std::size_t i = 0; i < layout.InertButtons.size(); ++i) {
            const InertButton& b = layout.InertButtons[i];
            // The list order is fixed: media before (0 to 3), media after (4 to 7), PF before (8
            // to 19), PF after (20 to 31). Entry 20 is therefore id 1243 and reads "PF11" again.
            if (i < 8) {
                EXPECT_EQ(b.Id, 1223 + static_cast<int>(i));
                EXPECT_EQ(b.Group, i < 4 ? KeyGroup::Before : KeyGroup::After);
                EXPECT_EQ(b.Caption, media[i % 4]);
                EXPECT_EQ(b.Shown, media_shown);
            } else {
                EXPECT_EQ(b.Id, 1231 + static_cast<int>(i - 8));
                EXPECT_EQ(b.Group, i < 20 ? KeyGroup::Before : KeyGroup::After);
                EXPECT_EQ(b.Caption, pf[(i - 8) % 12]);
                EXPECT_TRUE(b.Shown);
            }
        }
    }
}

TEST(SizeLayout, HiddenKeysKeepTheirTemplateRectangles) {
    // Hidden on "87Key" and "61Key" at the base place; parked on "98Key".
    const SizeLayout& base = LayoutOf(LayoutSize::Key108);
    // The loop compares all keys, shown ones too, so these two sizes differ from "108Key" in
    // visibility and not in key positions.
    for (LayoutSize size : {LayoutSize::Key87, LayoutSize::Key61}) {
        for (int i = 0; i < PageKeyCount; ++i) {
            EXPECT_EQ(LayoutOf(size).KeyRect(KeyGroup::Before, i), base.KeyRect(KeyGroup::Before, i)) << i;
            EXPECT_EQ(LayoutOf(size).KeyRect(KeyGroup::After, i), base.KeyRect(KeyGroup::After, i)) << i;
        }
    }
    const SizeLayout& narrow = LayoutOf(LayoutSize::Key98);
    EXPECT_EQ(narrow.KeyRect(KeyGroup::Before, 28), (DialogRect{577, 40, 24, 19}));   // "Home"
    EXPECT_EQ(narrow.KeyRect(KeyGroup::After, 103), (DialogRect{571, 186, 28, 19}));  // "Pause"
    // This rectangle ends at 588 + 29 = 617, beyond the box edge at 7 + 594 = 601, which is
    // allowed only because the key is hidden.
    EXPECT_EQ(narrow.KeyRect(KeyGroup::Before, 82), (DialogRect{588, 78, 29, 19}));   // "Menu"
}

// On "98Key" the four navigation buttons of each group are the keyboard's
// Del, Ins, Page Up and Page Down keys: shown at the buttons' places, with
// their captions; every other key reads its own caption.
TEST(SizeLayout, NavigationButtonsOf98AreKeys) {
    struct Navigation {
        int Index;
        std::string_view Caption;
        DialogRect Before;
        DialogRect After;
    };
    // Listed from left to right as they stand on the page, not by index. The after group starts 5
    // units further left than the before group.
    const Navigation navigation[] = {
        {30, "Delete", {395, 21, 25, 19}, {390, 182, 25, 19}},
        {27, "Insert", {423, 21, 22, 19}, {418, 182, 22, 19}},
        {29, "Pg Up", {450, 21, 23, 19}, {445, 182, 23, 19}},
        {32, "Pg Dn", {477, 21, 24, 19}, {472, 183, 24, 19}},
    };
    const SizeLayout& narrow = LayoutOf(LayoutSize::Key98);
    for (const Navigation& key : navigation) {
        SCOPED_TRACE(key.Caption);
        // The page key table marks these four as hidden on "98Key", yet the layout shows them. Of
        // the ten marked keys six stay hidden, which gives the 98 shown keys. Ask the layout, not
        // the table, whether a key is visible.
        EXPECT_TRUE(narrow.IsKeyShown(key.Index));
        EXPECT_EQ(narrow.KeyCaption(key.Index), key.Caption);
        EXPECT_EQ(narrow.KeyRect(KeyGroup::Before, key.Index), key.Before);
        EXPECT_EQ(narrow.KeyRect(KeyGroup::After, key.Index), key.After);
    }
    for (LayoutSize size : AllSizes) {
        for (const PageKey& key : PageKeyTable()) {
            // Only these four keys on this one size may have a caption that differs from the key
            // table.
            const bool navigation_98 =
                size == LayoutSize::Key98 && (key.Index == 27 || key.Index == 29 || key.Index == 30 || key.Index == 32);
            if (!navigation_98) {
                EXPECT_EQ(LayoutOf(size).KeyCaption(key.Index), key.Caption) << key.Index;
            }
        }
    }
}

TEST(SizeLayout, CommandStripWithItsTwoPerSizeExceptions) {
    using enum PageControl;
    struct Expected {
        int Id;
        ControlKind Kind;
        const char* Caption;
        DialogRect Rect;
        bool Shown;
        std::optional<PageControl> Control;  // what the page does with it
    };
    // The order is part of the expectation, because controls are compared by position. Five
    // entries have no id of their own and can be told apart only by their place in the list.
    const Expected strip[] = {
        {1211, ControlKind::PushButton, "Activate New Map", {16, 330, 101, 19}, true, ActivateNewMap},
        {1212, ControlKind::PushButton, "Restore Standard Map", {129, 330, 101, 19}, true, RestoreStandardMap},
        {NoControlId, ControlKind::GroupBox, "", {405, 320, 122, 31}, true, std::nullopt},
        {1221, ControlKind::Radio, "Std Setup", {422, 332, 47, 10}, true, StdLayer},
        {1222, ControlKind::Radio, "Fn Setup", {471, 332, 45, 10}, true, FnLayer},
        {NoControlId, ControlKind::GroupBox, "", {268, 320, 107, 31}, false, std::nullopt},
        {1034, ControlKind::Radio, "104 Key", {285, 332, 42, 10}, false, FullKeySet},
        {1220, ControlKind::Radio, "61 Key", {327, 332, 38, 10}, false, CompactKeySet},
        {1219, ControlKind::PushButton, "写入设备", {557, 324, 51, 14}, false, FindKeyboard},
        {NoControlId, ControlKind::Label, "VID", {577, 329, 12, 8}, false, std::nullopt},
        {1013, ControlKind::Edit, "", {568, 330, 35, 14}, false, VendorId},
        {NoControlId, ControlKind::Label, "PID", {566, 335, 12, 8}, false, std::nullopt},
        {1030, ControlKind::Edit, "", {582, 335, 35, 14}, false, ProductId},
        {1031, ControlKind::MultiLineEdit, "", {566, 319, 30, 38}, false, StatusLog},
    };
    for (LayoutSize size : AllSizes) {
        const SizeLayout& layout = LayoutOf(size);
        SCOPED_TRACE(SizeCaption(size));
        ASSERT_EQ(layout.CommandStrip.size(), std::size(strip));
        for (std::size_t i = 0; i < std::size(strip); ++i) {
            const StripControl& control = layout.CommandStrip[i];
            DialogRect rect = strip[i].Rect;
            // The only two deviations: 1030 moves to X 637 on "120Key" and keeps its other values,
            // while 1031 gets a new position on "61Key" with its size unchanged.
            if (size == LayoutSize::Key120 && strip[i].Id == 1030) rect.X = 637;
            if (size == LayoutSize::Key61 && strip[i].Id == 1031) rect = {550, 320, 30, 38};
            EXPECT_EQ(control.Id, strip[i].Id);
            EXPECT_EQ(control.Kind, strip[i].Kind);
            EXPECT_EQ(control.Caption, strip[i].Caption);
            EXPECT_EQ(control.Rect, rect) << strip[i].Caption << " " << strip[i].Id;
            EXPECT_EQ(control.Shown, strip[i].Shown);
            // Entries with NoControlId must map to no page control, so frames and labels never
            // trigger an action.
            EXPECT_EQ(PageControlOfId(control.Id), strip[i].Control) << strip[i].Id;
            // Set only on the first radio of each pair, 1221 for the setups and 1034 for the key
            // sets, which keeps the two choices apart.
            EXPECT_EQ(control.StartsGroup, strip[i].Id == 1221 || strip[i].Id == 1034);
            // The strip stays under both groups.
            EXPECT_GE(control.Rect.Y, layout.AfterBox.Rect.Bottom());
        }
    }
}

}  // namespace
