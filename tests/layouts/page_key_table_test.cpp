#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "model/key_name_index.h"

namespace {

constexpr LayoutSize AllSizes[] = {LayoutSize::Key120, LayoutSize::Key108, LayoutSize::Key98, LayoutSize::Key87,
                                   LayoutSize::Key61};

// The matrix slot of every key position, by index, as the keyboard expects it.
// "\" (50) and ":" (61) carry no dictionary label; they take the backslash
// slot 106 and the semicolon slot 83, which no label reaches.
constexpr std::array<MatrixSlot, PageKeyCount> ExpectedSlots{
    0,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104,  // 0 to 12
    1,   9,   17,  25,  33,  41,  49,  57,  65,  73,  81,  89,  97,   // 13 to 25
    105, 113, 121, 129, 114, 122, 130, 117, 125, 133, 124, 2,   10,   // 26 to 38
    18,  26,  34,  42,  50,  58,  66,  74,  82,  137, 98,  106, 3,    // 39 to 51
    11,  19,  27,  35,  43,  51,  59,  67,  75,  83,  91,  107, 4,    // 52 to 64
    12,  20,  28,  36,  44,  52,  60,  68,  76,  84,  108, 5,   13,   // 65 to 77
    21,  45,  69,  101, 85,  109, 90,  145, 153, 161, 138, 146, 154,  // 78 to 90
    139, 147, 155, 140, 148, 156, 141, 157, 162, 165, 112, 120, 128,  // 91 to 103
};

struct IndexRun {
    int First;
    int Last;
};

// The keys each size's template hides, as the size table writes them.
struct HiddenSet {
    LayoutSize Size;
    std::vector<IndexRun> Runs;
};
const HiddenSet HiddenSets[] = {
    {LayoutSize::Key120, {}},
    {LayoutSize::Key108, {}},
    {LayoutSize::Key98, {{27, 32}, {82, 82}, {101, 103}}},
    {LayoutSize::Key87, {{48, 48}, {85, 100}}},
    {LayoutSize::Key61, {{0, 12}, {27, 36}, {48, 48}, {85, 100}, {101, 103}}},
};

// The compact key set of a page's own "61 Key" radio.
const IndexRun CompactSet[] = {{0, 12}, {27, 36}, {85, 100}, {48, 48}, {101, 103}};

bool InRuns(std::span<const IndexRun> runs, int index) {
    for (const IndexRun& run : runs) {
        if (index >= run.First && index <= run.Last) return true;
    }
    return false;
}

constexpr IndexRun Keypad{85, 100};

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
        }
    }
}

TEST(PageKeyTable, IdsAreUniqueAcrossBothGroups) {
    std::set<int> ids;
    for (const PageKey& key : PageKeyTable()) {
        ids.insert(key.BeforeId);
        ids.insert(key.AfterId);
    }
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
    for (int id : {1000, 1011, 1012, 1013, 1030, 1031, 1032, 1033, 1034, 1211, 1212,
                   1219, 1220, 1221, 1222, 1223, 1230, 1231, 1254, 1255, -1}) {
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

// The keypad is the 16 keys 85 to 100, the upper ids 1107 to 1122 and the
// lower ids 1195 to 1210; the remap editor gets the same flag.
TEST(PageKeyTable, KeypadIsIndices85To100InBothIdRanges) {
    int keypad_keys = 0;
    for (const PageKey& key : PageKeyTable()) {
        SCOPED_TRACE(key.Index);
        const bool keypad = InRuns(std::span(&Keypad, 1), key.Index);
        EXPECT_EQ(key.Keypad, keypad);
        EXPECT_EQ(key.BeforeId >= 1107 && key.BeforeId <= 1122, keypad);
        EXPECT_EQ(key.AfterId >= 1195 && key.AfterId <= 1210, keypad);
        const RemapKeyDef& def = PageRemapKeys()[static_cast<std::size_t>(key.Index)];
        EXPECT_EQ(def.Keypad, key.Keypad);
        EXPECT_EQ(def.Caption, key.Caption);
        keypad_keys += key.Keypad ? 1 : 0;
    }
    EXPECT_EQ(keypad_keys, 16);
}

// Every key position resolves through the model's lookup to its slot, and no
// two positions share one.
TEST(PageKeyTable, EveryKeyResolvesToItsSlot) {
    std::set<MatrixSlot> slots;
    for (const PageKey& key : PageKeyTable()) {
        SCOPED_TRACE(key.Index);
        const MatrixSlot expected = ExpectedSlots[static_cast<std::size_t>(key.Index)];
        EXPECT_EQ(SlotOfKey(key.Caption, key.Keypad), expected);
        EXPECT_NE(FactoryStdTable[static_cast<std::size_t>(expected)], 0) << "a key on an empty position";
        slots.insert(expected);
    }
    EXPECT_EQ(slots.size(), 104u);
}

// The slots against the label grid: the keypad under its "PAD" label, every
// other key under its caption; "\" and ":" are no labels and take the two
// positions no label reaches on its own (106) or only through ";" (83).
TEST(PageKeyTable, SlotsAgreeWithTheLabelGrid) {
    const KeyNameIndex& names = KeyNameIndex::Shared();
    std::set<MatrixSlot> key_slots;
    for (const PageKey& key : PageKeyTable()) {
        const MatrixSlot expected = ExpectedSlots[static_cast<std::size_t>(key.Index)];
        key_slots.insert(expected);
        std::string label = key.Keypad ? "PAD" + std::string(key.Caption) : std::string(key.Caption);
        if (key.Index == 50 || key.Index == 61) {
            EXPECT_EQ(names.Lookup(label), NoSlot) << label;
            continue;
        }
        EXPECT_EQ(names.Lookup(label), expected) << label;
    }
    EXPECT_EQ(names.Lookup(";"), 83);
    std::set<MatrixSlot> label_slots;
    for (const auto& entry : names.AllEntries()) label_slots.insert(entry.second);
    label_slots.insert(106);
    EXPECT_EQ(key_slots, label_slots);
}

// Keys found by their control id, either group, resolve as the keyboard
// expects; the keypad ranges of the two groups do not overlap.
struct ControlCase {
    const char* Name;
    int ControlId;
    MatrixSlot Expected;
};

class SlotOfControl : public testing::TestWithParam<ControlCase> {};

TEST_P(SlotOfControl, ResolvesThroughTheKeysKeypadFlag) {
    const std::optional<KeyOfControl> control = KeyOfControlId(GetParam().ControlId);
    ASSERT_TRUE(control);
    const PageKey& key = PageKeyTable()[static_cast<std::size_t>(control->Index)];
    EXPECT_EQ(SlotOfKey(key.Caption, key.Keypad), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotOfControl,
    testing::Values(ControlCase{"KeypadSevenBefore", 1110, 138}, ControlCase{"MainSevenBefore", 1042, 57},
                    ControlCase{"KeypadNineAfter", 1200, 154}, ControlCase{"KeypadEnterBefore", 1122, 165},
                    ControlCase{"KeypadEnterAfter", 1210, 165}, ControlCase{"MainEnterBefore", 1085, 107},
                    ControlCase{"MainEnterAfter", 1173, 107}, ControlCase{"KeypadRangeFirstBefore", 1107, 145},
                    ControlCase{"BelowKeypadRangeBefore", 1106, 90}, ControlCase{"KeypadRangeFirstAfter", 1195, 145},
                    ControlCase{"BelowKeypadRangeAfter", 1194, 90}, ControlCase{"KeypadRangeLastAfter", 1210, 165},
                    ControlCase{"AboveKeypadRangeAfter", 1216, 112}, ControlCase{"NumLkBefore", 1070, 137},
                    ControlCase{"NumLkAfter", 1158, 137}, ControlCase{"BackslashAfter", 1160, 106},
                    ControlCase{"ColonBefore", 1083, 83}, ControlCase{"ColonAfter", 1171, 83},
                    ControlCase{"MiddleDotBefore", 1035, 1}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.Name); });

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
        EXPECT_TRUE(pad.Keypad);
        EXPECT_FALSE(main.Keypad);
        EXPECT_EQ(SlotOfKey(pad.Caption, pad.Keypad), p.KeypadSlot);
        EXPECT_EQ(SlotOfKey(main.Caption, main.Keypad), p.MainSlot);
    }
    const PageKey& num_lock = PageKeyTable()[48];
    EXPECT_EQ(num_lock.Caption, "NumLk");
    EXPECT_FALSE(num_lock.Keypad) << "NumLk sits by the keypad but is no \"PAD\" label";
    EXPECT_EQ(SlotOfKey(num_lock.Caption, num_lock.Keypad), 137);
}

// The hidden-on column against the hidden sets of the size table.
TEST(PageKeyTable, HiddenColumnMatchesTheHiddenSets) {
    const int expected_hidden[] = {0, 0, 10, 17, 43};
    for (std::size_t s = 0; s < std::size(HiddenSets); ++s) {
        const LayoutSize size = HiddenSets[s].Size;
        SCOPED_TRACE(SizeCaption(size));
        int hidden = 0;
        for (const PageKey& key : PageKeyTable()) {
            EXPECT_EQ(key.IsHiddenOn(size), InRuns(HiddenSets[s].Runs, key.Index)) << key.Index;
            hidden += key.IsHiddenOn(size) ? 1 : 0;
        }
        EXPECT_EQ(hidden, expected_hidden[s]);
    }
    EXPECT_EQ(std::size(HiddenSets), std::size(AllSizes));
}

TEST(PageKeyTable, CompactSetIsTheHiddenSetOf61Key) {
    int count = 0;
    for (const PageKey& key : PageKeyTable()) {
        EXPECT_EQ(InCompactSet(key.Index), key.IsHiddenOn(LayoutSize::Key61)) << key.Index;
        EXPECT_EQ(InCompactSet(key.Index), InRuns(CompactSet, key.Index)) << key.Index;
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
