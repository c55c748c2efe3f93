#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/key_matrix.h"
#include "model/key_name_index.h"

namespace {

// The positions where the Fn layer differs from the standard layer, written
// down independently of the two grids: slot, label, standard code, Fn code.
struct LayerDifference {
    MatrixSlot Slot;
    const char* Label;
    int Std;
    int Fn;
};

constexpr LayerDifference Differences[] = {
    {0, "Esc", 41, 210},          {2, "Tab", 43, 100},         {3, "Caps", 57, 151},
    {4, "Left Shift", 161, 152},  {9, "1", 30, 220},           {13, "Left Win", 163, 209},
    {16, "F1", 58, 200},          {17, "2", 31, 221},          {24, "F2", 59, 192},
    {25, "3", 32, 222},           {26, "E", 8, 247},           {32, "F3", 60, 199},
    {33, "4", 33, 223},           {35, "F", 9, 147},           {40, "F4", 61, 201},
    {41, "5", 34, 224},           {45, "Space", 44, 146},      {48, "F5", 62, 177},
    {56, "F6", 63, 176},          {59, "J", 13, 148},          {64, "F7", 64, 179},
    {67, "K", 14, 149},           {72, "F8", 65, 178},         {80, "F9", 66, 181},
    {88, "F10", 67, 186},         {96, "F11", 68, 185},        {104, "F12", 69, 174},
    {108, "Right Shift", 165, 153}, {113, "Ins", 73, 211},     {114, "Del", 76, 234},
    {117, "Left", 80, 214},       {121, "Home", 74, 208},      {124, "Up", 82, 212},
    {125, "Down", 81, 213},       {133, "Right", 79, 215},
};

TEST(FactoryTables, LayersDifferExactlyAtTheListedPositions) {
    std::set<MatrixSlot> listed;
    for (const LayerDifference& d : Differences) {
        SCOPED_TRACE(d.Label);
        listed.insert(d.Slot);
        EXPECT_EQ(FactoryStdTable[static_cast<std::size_t>(d.Slot)], d.Std);
        EXPECT_EQ(FactoryFnTable[static_cast<std::size_t>(d.Slot)], d.Fn);
        EXPECT_EQ(KeyNameIndex::Shared().Lookup(d.Label), d.Slot);
    }
    ASSERT_EQ(listed.size(), 35u);
    for (std::size_t slot = 0; slot < MatrixSlotCount; ++slot) {
        if (listed.count(static_cast<MatrixSlot>(slot)) == 0) {
            EXPECT_EQ(FactoryStdTable[slot], FactoryFnTable[slot]) << "slot " << slot;
        }
    }
}

TEST(FactoryTables, RowsSixAndSevenAreEmptyAndUnlabelled) {
    for (int column = 0; column < MatrixColumns; ++column) {
        for (int row : {6, 7}) {
            auto slot = static_cast<std::size_t>(SlotAt(column, row));
            EXPECT_EQ(FactoryStdTable[slot], 0);
            EXPECT_EQ(FactoryFnTable[slot], 0);
        }
    }
    for (const auto& [label, slot] : KeyNameIndex::Shared().AllEntries()) {
        EXPECT_LT(slot % MatrixRows, 6) << label;
    }
}

TEST(FactoryTables, SpotCodesFromTheKeyMeanings) {
    // Modifiers carry their usage minus 64, Fn 175, WASD 248 to 251.
    const KeyNameIndex& index = KeyNameIndex::Shared();
    struct Case { const char* Label; int Code; };
    for (Case c : {Case{"Ctrl", 160}, Case{"Left Shift", 161}, Case{"Alt", 162}, Case{"Left Win", 163},
                   Case{"Right Ctrl", 164}, Case{"Right Shift", 165}, Case{"Right Alt", 166},
                   Case{"Fn", 175}, Case{"W", 248}, Case{"A", 249}, Case{"S", 250}, Case{"D", 251},
                   Case{"Enter", 40}, Case{"Menu", 101}, Case{"Q", 20}, Case{"PADEnter", 88}}) {
        EXPECT_EQ(FactoryStdTable[static_cast<std::size_t>(index.Lookup(c.Label))], c.Code) << c.Label;
    }
    EXPECT_EQ(FactoryFnTable[static_cast<std::size_t>(index.Lookup("Fn"))], 175);
    // Two positions carry a code but no label.
    EXPECT_EQ(FactoryStdTable[99], 50);
    EXPECT_EQ(FactoryStdTable[106], 49);
}

TEST(KeyNameIndexTest, HoldsExactly103DistinctLabelsOnDistinctSlots) {
    const auto& entries = KeyNameIndex::Shared().AllEntries();
    ASSERT_EQ(entries.size(), 103u);
    std::set<std::string> labels;
    std::set<MatrixSlot> slots;
    for (const auto& [label, slot] : entries) {
        labels.insert(label);
        slots.insert(slot);
        EXPECT_NE(FactoryStdTable[static_cast<std::size_t>(slot)], 0) << label << " labels an empty slot";
    }
    EXPECT_EQ(labels.size(), 103u);
    EXPECT_EQ(slots.size(), 103u);
    EXPECT_EQ(slots.count(99), 0u);
    EXPECT_EQ(slots.count(106), 0u);
}

struct LookupCase {
    const char* Name;
    bool Before;  // which group's keypad range applies
    int ControlId;
    const char* Caption;
    MatrixSlot Expected;
};

class SlotLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SlotLookup, ResolvesAsTheKeyboardExpects) {
    const LookupCase& c = GetParam();
    MatrixSlot slot = c.Before ? SlotOfBeforeKey(c.ControlId, c.Caption) : SlotOfAfterKey(c.ControlId, c.Caption);
    EXPECT_EQ(slot, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotLookup,
    testing::Values(
        LookupCase{"KeypadSevenBefore", true, 1110, "7", 138},
        LookupCase{"MainSevenBefore", true, 1042, "7", 57},
        LookupCase{"KeypadNineAfter", false, 1200, "9", 154},
        LookupCase{"KeypadEnterBefore", true, 1122, "Enter", 165},
        LookupCase{"KeypadEnterAfter", false, 1210, "Enter", 165},
        LookupCase{"MainEnterBefore", true, 1085, "Enter", 107},
        LookupCase{"MainEnterAfter", false, 1173, "Enter", 107},
        LookupCase{"BeforeKeypadIdInAfterGroupIsMainBlock", false, 1122, "Enter", 107},
        LookupCase{"KeypadRangeFirstBefore", true, 1107, "/", 145},
        LookupCase{"BelowKeypadRangeBefore", true, 1106, "/", 84},
        LookupCase{"KeypadRangeFirstAfter", false, 1195, "/", 145},
        LookupCase{"BelowKeypadRangeAfter", false, 1194, "/", 84},
        LookupCase{"NumLkBefore", true, 1070, "NumLk", 137},
        LookupCase{"NumLkAfter", false, 1158, "NumLk", 137},
        LookupCase{"NumLkWithKeypadIdMisses", true, 1110, "NumLk", NoSlot},
        LookupCase{"CaseMatters", true, 1085, "enter", NoSlot},
        LookupCase{"SpaceMatters", true, 1051, "PageUp", NoSlot},
        LookupCase{"SemicolonLabel", true, 1083, ";", 83},
        LookupCase{"MiddleDot", true, 1035, "\u00B7", 1},
        LookupCase{"BackslashCaption", true, 1072, "\\", 106},
        LookupCase{"BackslashCaptionAfter", false, 1160, "\\", 106},
        LookupCase{"ColonCaption", true, 1083, ":", 83},
        LookupCase{"ColonCaptionAfter", false, 1171, ":", 83},
        LookupCase{"BackslashOnKeypadMisses", true, 1110, "\\", NoSlot},
        LookupCase{"EmptyCaption", true, 1001, "", NoSlot}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.Name); });

TEST(KeyNameIndexTest, PlainDictionaryKeepsBackslashAndColonOut) {
    EXPECT_EQ(KeyNameIndex::Shared().Lookup("\\"), NoSlot);
    EXPECT_EQ(KeyNameIndex::Shared().Lookup(":"), NoSlot);
}

}  // namespace
