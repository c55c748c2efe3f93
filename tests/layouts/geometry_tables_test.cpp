/*
 * Checks the raw placement tables against expectations built from the page key table and a few
 * literal lists. BaseCaptions turns the key table into a map from control id to caption and group,
 * and the tests on the base groups, the 120 exceptions and the 98 changes look their entries up in
 * it. Sets of ids catch entries listed twice, and the fixed counts catch entries left out.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "layouts/geometry_tables.h"

// The raw tables are checked on their own, so that a typo in an id or caption
// cannot slip through the assembly unnoticed.
namespace {

constexpr int FirstMediaId = 1223;
constexpr int LastMediaId = 1230;

// The caption a table line must carry for its id, and the group it belongs to.
struct Expected {
    std::string Caption;
    KeyGroup Group;
};

// Key ids come from the page key table, media ids from arithmetic: "VolUp" is i = 2, so 1225 in
// the before group and 1229 in the after group.
std::map<int, Expected> BaseCaptions() {
    std::map<int, Expected> captions;
    for (const PageKey& key : PageKeyTable()) {
        captions[key.BeforeId] = {std::string(key.Caption), KeyGroup::Before};
        captions[key.AfterId] = {std::string(key.Caption), KeyGroup::After};
    }
    const char* media[] = {"Mute", "VolDn", "VolUp", "Cal"};
    for (int i = 0; i < 4; ++i) {
        captions[FirstMediaId + i] = {media[i], KeyGroup::Before};
        captions[FirstMediaId + 4 + i] = {media[i], KeyGroup::After};
    }
    return captions;
}

bool IsMedia(int id) { return id >= FirstMediaId && id <= LastMediaId; }

TEST(GeometryTables, BaseGroupsHoldEveryKeyOnceWithItsCaption) {
    const auto captions = BaseCaptions();
    struct Group {
        std::span<const PlacedButton> Table;
        KeyGroup Group;
    };
    for (const Group& group : {Group{BaseBeforeGroup(), KeyGroup::Before}, Group{BaseAfterGroup(), KeyGroup::After}}) {
        std::set<int> ids;
        for (const PlacedButton& button : group.Table) {
            SCOPED_TRACE(button.Id);
            auto it = captions.find(button.Id);
            ASSERT_NE(it, captions.end());
            EXPECT_EQ(button.Caption, it->second.Caption);
            EXPECT_EQ(it->second.Group, group.Group);
            EXPECT_EQ(button.Inert, IsMedia(button.Id));
            EXPECT_TRUE(ids.insert(button.Id).second) << "listed twice";
        }
        // 104 page keys plus 4 media buttons. As each id is known, in its own group and not
        // repeated, the count proves that none is left out.
        EXPECT_EQ(ids.size(), 108u);
    }
}

TEST(GeometryTables, BaseLinesAreGroupedByRisingY) {
    for (auto table : {BaseBeforeGroup(), BaseAfterGroup()}) {
        for (std::size_t i = 1; i < table.size(); ++i) {
            // Equal values are allowed because the keys of one row share their Y.
            EXPECT_LE(table[i - 1].Rect.Y, table[i].Rect.Y) << table[i].Id;
        }
    }
}

TEST(GeometryTables, ShiftExceptionsOf120NameKnownButtons) {
    const auto captions = BaseCaptions();
    std::set<int> ids;
    for (const ShiftException& change : ExceptionsOf120()) {
        SCOPED_TRACE(change.Id);
        auto it = captions.find(change.Id);
        ASSERT_NE(it, captions.end());
        EXPECT_EQ(change.Caption, it->second.Caption);
        EXPECT_NE(change.X, Keep);
        EXPECT_TRUE(ids.insert(change.Id).second);
    }
    EXPECT_EQ(ids.size(), 18u);
}

TEST(GeometryTables, PfButtonsAreTwelvePerGroupInTwoColumns) {
    const char* captions[] = {"PF11", "PF12", "PF1", "PF2", "PF3", "PF4", "PF5", "PF6", "PF7", "PF8", "PF9", "PF10"};
    ASSERT_EQ(PfButtons120().size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        const PlacedButton& button = PfButtons120()[i];
        SCOPED_TRACE(button.Id);
        EXPECT_TRUE(button.Inert);
        EXPECT_EQ(button.Id, 1231 + static_cast<int>(i));
        EXPECT_EQ(button.Caption, captions[i % 12]);
        bool left = i % 2 == 0;
        bool top = i % 12 < 2;
        // The first two buttons of each group, PF11 and PF12, stand one unit further left than the
        // rest: 15 and 43 instead of 16 and 44.
        EXPECT_EQ(button.Rect.X, (left ? 16 : 44) - (top ? 1 : 0));
        EXPECT_EQ(button.Rect.Width, left ? 25 : 22);
    }
}

TEST(GeometryTables, Changes98MoveShownKeysAndParkExactlyTheHiddenOnes) {
    const auto captions = BaseCaptions();
    const char* relabelled[] = {"Delete", "Insert", "Pg Up", "Pg Dn"};
    std::set<int> ids;
    std::set<int> parked_indices;
    for (const PlacedButton& change : Changes98()) {
        SCOPED_TRACE(change.Id);
        EXPECT_TRUE(ids.insert(change.Id).second);
        if (change.Inert) {
            ASSERT_TRUE(IsMedia(change.Id));
            // Both groups use the same four captions in the same order, so 1223 and 1227 both give
            // remainder 0 and must read "Delete".
            EXPECT_EQ(change.Caption, relabelled[(change.Id - FirstMediaId) % 4]);
            continue;
        }
        auto key = KeyOfControlId(change.Id);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(change.Caption, captions.at(change.Id).Caption);
        if (PageKeyTable()[static_cast<std::size_t>(key->Index)].IsHiddenOn(LayoutSize::Key98)) {
            // Folds index and group into one number so that the two groups count apart: key 82
            // gives 164 for before and 165 for after.
            parked_indices.insert(key->Index * 2 + (key->Group == KeyGroup::After ? 1 : 0));
        }
    }
    EXPECT_EQ(parked_indices.size(), 20u);  // ten hidden keys in each group
    EXPECT_EQ(ids.size(), 76u);             // 24 + 4 shown, then 10 parked, per group
}

TEST(GeometryTables, OneFramePerSizeAndTwoStripExceptions) {
    std::set<LayoutSize> sizes;
    for (const PageFrame& frame : PageFrames()) sizes.insert(frame.Size);
    EXPECT_EQ(sizes.size(), 5u);
    for (const StripException& change : CommandStripExceptions()) {
        int matches = 0;
        // An exception must hit exactly one control: with no match it would change nothing, with
        // several it would be ambiguous.
        for (const StripControl& control : BaseCommandStrip()) matches += control.Id == change.Id ? 1 : 0;
        EXPECT_EQ(matches, 1) << change.Id;
    }
}

}  // namespace
