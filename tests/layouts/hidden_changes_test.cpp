/*
 * Checks which key positions a layout size leaves out although their assignment differs between
 * two key maps, and which sizes show a given key. Maps are written as key-map file text and loaded
 * into editors, and results are turned back into labels, so the cases read as key names and not as
 * position numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouts/hidden_changes.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"

namespace {

// An editor over the page's keys with the map's edits ("std" and "fn" of a
// key-map file); an empty map is the factory map.
RemapEditor EditorWith(const std::string& edits) {
    RemapEditor editor(PageRemapKeys());
    if (edits.empty()) return editor;
    // The edits are spliced in as further members of the JSON object, so they must come without
    // outer braces and with commas between them.
    const std::string text = R"({"format": "quillo-keymap", "version": 1, )" + edits + "}";
    const std::optional<KeyMapError> error = LoadKeyMap(text, "map.json", editor);
    // The message is evaluated only when the expectation fails, that is, when there is an error to
    // read.
    EXPECT_FALSE(error.has_value()) << edits << ": " << error->Message();
    return editor;
}

std::vector<std::string> Labels(const std::vector<int>& keys) {
    std::vector<std::string> labels;
    for (const int key : keys) labels.push_back(KeyMapLabel(PageRemapKeys(), key));
    return labels;
}

// The positions a size does not show whose key a map changes from a base:
// the factory map (a picture of the map), or a page's own edits (Open Map).
TEST(HiddenChangedKeys, NamesTheChangedPositionsTheSizeDoesNotShow) {
    struct Case {
        const char* Name;
        LayoutSize Size;
        std::string Map;
        std::string Base;  // empty: the factory map
        std::vector<std::string> Hidden;
    };
    // A key counts by the position that is changed, not by the key it is changed to: "Caps":
    // "PAD7" on 87Key hides nothing, as Caps is shown. In the second case PAD8 is edited before
    // PAD7 and on another layer, yet PAD7 comes first in the result, and the shown Caps is left
    // out. The last three cases compare with a base: an equal edit is no change, while one that
    // only the map or only the base has is.
    const Case cases[] = {
        {"the factory map", LayoutSize::Key61, "", "", {}},
        {"keypad edits on 87Key, both layers, in position order",
         LayoutSize::Key87,
         R"("std": {"PAD8": "Caps", "Caps": "Ctrl"}, "fn": {"PAD7": "F5"})",
         "",
         {"PAD7", "PAD8"}},
        {"the keypad shown", LayoutSize::Key108, R"("std": {"PAD7": "Caps"})", "", {}},
        {"a source from the keypad, onto a shown key", LayoutSize::Key87, R"("std": {"Caps": "PAD7"})", "", {}},
        {"a function key on 61Key", LayoutSize::Key61, R"("std": {"F1": "Esc", "Q": "W"})", "", {"F1"}},
        {"the same function key on 87Key", LayoutSize::Key87, R"("std": {"F1": "Esc"})", "", {}},
        {"a hidden edit the base has already",
         LayoutSize::Key98,
         R"("std": {"Home": "A", "Q": "W"})",
         R"("std": {"Home": "A"})",
         {}},
        {"a hidden edit the base lacks",
         LayoutSize::Key98,
         R"("std": {"Home": "A"})",
         R"("std": {"Q": "W"})",
         {"Home"}},
        {"a hidden edit of the base that the map takes back",
         LayoutSize::Key98,
         "",
         R"("std": {"Home": "A"})",
         {"Home"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Labels(HiddenChangedKeys(c.Size, EditorWith(c.Map), EditorWith(c.Base))), c.Hidden);
    }
}

TEST(HiddenChangedKeys, SizesShowingAKeyComeInDisplayOrder) {
    struct Case {
        const char* Label;
        std::vector<LayoutSize> Sizes;
    };
    // Sizes are expected from 120 down to 61, with gaps where a size lacks the key: Home is
    // missing from 98 but present on the smaller 87, so a key's presence does not simply follow
    // from the size.
    const Case cases[] = {
        {"Caps", {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98, LayoutSize::Key87, LayoutSize::Key61}},
        {"Esc", {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98, LayoutSize::Key87}},
        {"Home", {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key87}},
        {"PAD7", {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(SizesShowingKey(KeyMapIndexOfLabel(PageRemapKeys(), c.Label)), c.Sizes);
    }
}

}  // namespace
