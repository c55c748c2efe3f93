#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layouts/page_key_table.h"
#include "model/key_name_index.h"

namespace {

constexpr LayoutSize AllSizes[] = {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98, LayoutSize::Key87,
                                   LayoutSize::Key61};

bool InRanges(std::span<const IndexRange> ranges, int index) {
    for (const IndexRange& range : ranges) {
        if (index >= range.First && index <= range.Last) return true;
    }
    return false;
}

bool IsKeypad(int index) { return index >= 85 && index <= 100; }

TEST(PageKeyTable, RowsAreInIndexOrderWithTheIdRuns) {
    ASSERT_EQ(PageKeyTable().size(), 104u);
    // The id runs of both arrays, index by index.
    struct Run {
        int FirstIndex, LastIndex, FirstBefore, FirstAfter;
    };
    const Run runs[] = {{0, 4, 1001, 1006}, {5, 12, 1014, 1022}, {13, 100, 1035, 1123}, {101, 103, 1213, 1216}};
    for (const Run& run : runs) {
        for (int i = run.FirstIndex; i <= run.LastIndex; ++i) {
            const PageKey& key = PageKeyTable()[static_cast<std::size_t>(i)];
            EXPECT_EQ(key.Index, i);
            EXPECT_EQ(key.BeforeId, run.FirstBefore + (i - run.FirstIndex)) << i;
            EXPECT_EQ(key.AfterId, run.FirstAfter + (i - run.FirstIndex)) << i;
            EXPECT_EQ(BeforeKeyIds()[static_cast<std::size_t>(i)], key.BeforeId);
            EXPECT_EQ(AfterKeyIds()[static_cast<std::size_t>(i)], key.AfterId);
        }
    }
}

TEST(PageKeyTable, IdsAreUniqueAcrossBothGroups) {
    std::set<int> ids(BeforeKeyIds().begin(), BeforeKeyIds().end());
    ids.insert(AfterKeyIds().begin(), AfterKeyIds().end());
    EXPECT_EQ(ids.size(), 208u);
}

TEST(PageKeyTable, ControlIdsFindTheirKey) {
    for (const PageKey& key : PageKeyTable()) {
        auto before = KeyOfControlId(key.BeforeId);
        auto after = KeyOfControlId(key.AfterId);
        ASSERT_TRUE(before && after) << key.Index;
        EXPECT_EQ(before->Group, KeyGroup::Before);
        EXPECT_EQ(before->Index, key.Index);
        EXPECT_EQ(after->Group, KeyGroup::After);
        EXPECT_EQ(after->Index, key.Index);
    }
    // Gaps of the id runs, command and device controls, inert buttons.
    for (int id : {1000, 1011, 1012, 1013, 1030, 1031, 1032, 1033, 1034, 1211, 1212, 1219, 1220, 1221, 1222, 1223,
                   1230, 1231, 1254, 1255, -1}) {
        EXPECT_FALSE(KeyOfControlId(id).has_value()) << id;
    }
}

TEST(PageKeyTable, CaptionsThatAreNotPlainAscii) {
    const PageKey& dot = PageKeyTable()[13];
    EXPECT_EQ(dot.Caption, "\xC2\xB7");  // U+00B7 in UTF-8
    const PageKey& backslash = PageKeyTable()[50];
    EXPECT_EQ(backslash.Caption.size(), 1u);
    EXPECT_EQ(backslash.Caption[0], '\\');
    EXPECT_EQ(PageKeyTable()[61].Caption, ":");
}

// Both keys of an index resolve through the model's lookup to the slot column.
TEST(PageKeyTable, SlotColumnIsWhatBothGroupsResolveTo) {
    std::set<MatrixSlot> slots;
    for (const PageKey& key : PageKeyTable()) {
        SCOPED_TRACE(key.Index);
        EXPECT_EQ(SlotOfBeforeKey(key.BeforeId, key.Caption), key.Slot);
        EXPECT_EQ(SlotOfAfterKey(key.AfterId, key.Caption), key.Slot);
        EXPECT_GE(key.Slot, 0);
        EXPECT_LT(key.Slot, static_cast<MatrixSlot>(MatrixSlotCount));
        EXPECT_NE(FactoryStdTable[static_cast<std::size_t>(key.Slot)], 0) << "a key on an empty position";
        slots.insert(key.Slot);
    }
    EXPECT_EQ(slots.size(), 104u);
}

// The slot column against the label grid: the keypad under its "PAD" label,
// every other key under its caption; "\" and ":" are no labels and take the
// two positions no label reaches on its own (106) or only through ";" (83).
TEST(PageKeyTable, SlotColumnAgreesWithTheLabelGrid) {
    const KeyNameIndex& names = KeyNameIndex::Shared();
    std::set<MatrixSlot> key_slots;
    for (const PageKey& key : PageKeyTable()) {
        key_slots.insert(key.Slot);
        std::string label = IsKeypad(key.Index) ? "PAD" + std::string(key.Caption) : std::string(key.Caption);
        if (key.Index == 50 || key.Index == 61) {
            EXPECT_EQ(names.Lookup(label), NoSlot) << label;
            continue;
        }
        EXPECT_EQ(names.Lookup(label), key.Slot) << label;
    }
    EXPECT_EQ(PageKeyTable()[50].Slot, 106);
    EXPECT_EQ(PageKeyTable()[61].Slot, 83);
    EXPECT_EQ(names.Lookup(";"), 83);
    std::set<MatrixSlot> label_slots;
    for (const auto& entry : names.AllEntries()) label_slots.insert(entry.second);
    label_slots.insert(106);
    EXPECT_EQ(key_slots, label_slots);
}

TEST(PageKeyTable, KeypadKeysResolveApartFromTheirNamesakes) {
    struct Pair {
        int KeypadIndex, MainIndex;
        MatrixSlot KeypadSlot, MainSlot;
    };
    const Pair pairs[] = {{88, 20, 138, 57}, {100, 63, 165, 107}, {98, 73, 157, 76},
                          {85, 74, 145, 84}, {87, 24, 161, 89},   {97, 23, 141, 81}};
    for (const Pair& p : pairs) {
        const PageKey& pad = PageKeyTable()[static_cast<std::size_t>(p.KeypadIndex)];
        const PageKey& main = PageKeyTable()[static_cast<std::size_t>(p.MainIndex)];
        SCOPED_TRACE(std::string(pad.Caption));
        EXPECT_EQ(pad.Caption, main.Caption);
        for (const PageKey* key : {&pad, &main}) {
            MatrixSlot expected = key == &pad ? p.KeypadSlot : p.MainSlot;
            EXPECT_EQ(key->Slot, expected);
            EXPECT_EQ(SlotOfBeforeKey(key->BeforeId, key->Caption), expected);
            EXPECT_EQ(SlotOfAfterKey(key->AfterId, key->Caption), expected);
        }
    }
    const PageKey& num_lock = PageKeyTable()[48];
    EXPECT_EQ(num_lock.Caption, "NumLk");
    EXPECT_EQ(SlotOfBeforeKey(num_lock.BeforeId, num_lock.Caption), 137);
    EXPECT_EQ(SlotOfAfterKey(num_lock.AfterId, num_lock.Caption), 137);
}

// The hidden-on column and the per-size hidden sets are written separately;
// they must say the same.
TEST(PageKeyTable, HiddenColumnMatchesTheHiddenSets) {
    const int expected_hidden[] = {0, 0, 10, 17, 43};
    for (std::size_t s = 0; s < std::size(AllSizes); ++s) {
        LayoutSize size = AllSizes[s];
        SCOPED_TRACE(InfoOf(size).Caption);
        int hidden = 0;
        for (const PageKey& key : PageKeyTable()) {
            EXPECT_EQ(key.IsHiddenOn(size), InRanges(HiddenRangesOf(size), key.Index)) << key.Index;
            hidden += key.IsHiddenOn(size) ? 1 : 0;
        }
        EXPECT_EQ(hidden, expected_hidden[s]);
    }
}

TEST(PageKeyTable, CompactSetIsTheHiddenSetOf61Key) {
    int count = 0;
    for (const PageKey& key : PageKeyTable()) {
        EXPECT_EQ(InCompactSet(key.Index), key.IsHiddenOn(LayoutSize::Key61)) << key.Index;
        EXPECT_EQ(InCompactSet(key.Index), InRanges(CompactSetRanges(), key.Index));
        count += InCompactSet(key.Index) ? 1 : 0;
    }
    EXPECT_EQ(count, 43);
    // Hidden keys keep their place: "Tab" is still index 37, "Esc" index 0.
    EXPECT_EQ(PageKeyTable()[37].Caption, "Tab");
    EXPECT_EQ(PageKeyTable()[37].BeforeId, 1059);
    EXPECT_EQ(PageKeyTable()[37].AfterId, 1147);
    EXPECT_FALSE(PageKeyTable()[37].IsHiddenOn(LayoutSize::Key61));
    EXPECT_TRUE(PageKeyTable()[0].IsHiddenOn(LayoutSize::Key61));
}

}  // namespace
