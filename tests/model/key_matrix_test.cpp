/*
 * Holds the factory key code tables and the label index against numbers written out by hand, so a
 * stray edit to any of them fails a test. Both tables are indexed by matrix slot, and
 * KeyNameIndex::Shared() turns a label into that slot, so the checks mostly run from label to slot
 * to code. SlotOfKey also takes a keypad flag and accepts captions that the plain index lacks,
 * which the parameterized cases cover.
 */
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

// Space, for example, is slot 45 and carries 44 on the standard layer but 146 on the Fn layer. The
// test below repeats the length as 35, so a new entry needs that number raised too.
constexpr LayerDifference Differences[] = {
    // clang-format off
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
    // clang-format on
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
    // The set swallows repeated slots, so a position listed twice leaves fewer than 35 and stops
    // the test before the sweep.
    ASSERT_EQ(listed.size(), 35u);
    for (std::size_t slot = 0; slot < MatrixSlotCount; ++slot) {
        // This is the other half of "exactly": a slot absent from the list must hold the same code
        // in both tables.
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
    // A slot's row is its remainder by MatrixRows, so a label on row 6 or 7 would name a position
    // without a key code.
    for (const auto& [label, slot] : KeyNameIndex::Shared().AllEntries()) {
        EXPECT_LT(slot % MatrixRows, 6) << label;
    }
}

TEST(FactoryTables, SpotCodesFromTheKeyMeanings) {
    // Modifiers carry their usage minus 64, Fn 175, WASD 248 to 251.
    const KeyNameIndex& index = KeyNameIndex::Shared();
    // clang-format off
    struct Case { const char* Label; int Code; };
    // Left Ctrl is usage 224, and 224 - 64 = 160; Right Alt is usage 230, which gives 166. Enter,
    // Menu, Q and PADEnter carry their usage unchanged.
    for (Case c : {Case{"Ctrl", 160}, Case{"Left Shift", 161}, Case{"Alt", 162}, Case{"Left Win", 163},
                   Case{"Right Ctrl", 164}, Case{"Right Shift", 165}, Case{"Right Alt", 166},
                   Case{"Fn", 175}, Case{"W", 248}, Case{"A", 249}, Case{"S", 250}, Case{"D", 251},
                   Case{"Enter", 40}, Case{"Menu", 101}, Case{"Q", 20}, Case{"PADEnter", 88}}) {
        // clang-format on
        EXPECT_EQ(FactoryStdTable[static_cast<std::size_t>(index.Lookup(c.Label))], c.Code) << c.Label;
    }
    EXPECT_EQ(FactoryFnTable[static_cast<std::size_t>(index.Lookup("Fn"))], 175);
    // Two positions carry a code but no label.
    EXPECT_EQ(FactoryStdTable[99], 50);
    // SlotOfKey still reaches this slot from the caption "\", as the BackslashCaption case
    // expects.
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
    // Sets drop duplicates, so two full counts mean that no label repeats and no slot has two
    // labels.
    EXPECT_EQ(labels.size(), 103u);
    EXPECT_EQ(slots.size(), 103u);
    EXPECT_EQ(slots.count(99), 0u);
    EXPECT_EQ(slots.count(106), 0u);
}

// Name becomes the suffix of the generated test's name, so it must be unique and free of spaces
// and punctuation.
struct LookupCase {
    const char* Name;
    const char* Caption;
    bool Keypad;
    MatrixSlot Expected;
};

class SlotLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SlotLookup, ResolvesAsTheKeyboardExpects) {
    EXPECT_EQ(SlotOfKey(GetParam().Caption, GetParam().Keypad), GetParam().Expected);
}

// The flag decides between keys with the same caption: "7" is slot 138 on the keypad and 57
// elsewhere. Keypad captions come without the PAD prefix, and matching is exact in case and
// spacing. A caption that matches nothing, the empty one included, gives NoSlot.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotLookup,
    // clang-format off
    testing::Values(
        LookupCase{"KeypadSeven", "7", true, 138},
        LookupCase{"MainSeven", "7", false, 57},
        LookupCase{"KeypadNine", "9", true, 154},
        LookupCase{"KeypadEnter", "Enter", true, 165},
        LookupCase{"MainEnter", "Enter", false, 107},
        LookupCase{"KeypadSlash", "/", true, 145},
        LookupCase{"MainSlash", "/", false, 84},
        LookupCase{"NumLkOutsideTheKeypad", "NumLk", false, 137},
        LookupCase{"NumLkOnTheKeypadMisses", "NumLk", true, NoSlot},
        LookupCase{"PrefixedCaptionOnTheKeypadMisses", "PAD7", true, NoSlot},
        LookupCase{"CaseMatters", "enter", false, NoSlot},
        LookupCase{"KeypadCaseMatters", "enter", true, NoSlot},
        LookupCase{"SpaceMatters", "PageUp", false, NoSlot},
        LookupCase{"SemicolonLabel", ";", false, 83},
        LookupCase{"MiddleDot", "\u00B7", false, 1},
        LookupCase{"BackslashCaption", "\\", false, 106},
        LookupCase{"ColonCaption", ":", false, 83},
        LookupCase{"BackslashOnKeypadMisses", "\\", true, NoSlot},
        LookupCase{"ColonOnKeypadMisses", ":", true, NoSlot},
        LookupCase{"EmptyCaption", "", false, NoSlot},
        LookupCase{"EmptyCaptionOnKeypad", "", true, NoSlot}),
    // clang-format on
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.Name); });

// As index labels, ":" would be a second label on slot 83 and "\" would label slot 106; the test
// of the 103 labels rules out both.
TEST(KeyNameIndexTest, PlainDictionaryKeepsBackslashAndColonOut) {
    EXPECT_EQ(KeyNameIndex::Shared().Lookup("\\"), NoSlot);
    EXPECT_EQ(KeyNameIndex::Shared().Lookup(":"), NoSlot);
}

}  // namespace
