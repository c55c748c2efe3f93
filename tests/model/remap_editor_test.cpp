#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "layouts/remap_keys.h"
#include "model/key_name_index.h"
#include "model/remap_editor.h"

namespace {

// Every entry of the editor that takes a key index, called with one index.
struct IndexEntry {
    const char* Name;
    std::function<void(RemapEditor&, int)> Call;
};

const IndexEntry IndexEntries[] = {
    {"DropSource", [](RemapEditor& editor, int index) { editor.Drop(Layer::Std, index, 0); }},
    {"DropTarget", [](RemapEditor& editor, int index) { editor.Drop(Layer::Std, 0, index); }},
    {"DropTargetFnLayer", [](RemapEditor& editor, int index) { editor.Drop(Layer::Fn, 1, index); }},
    {"LowerKey", [](RemapEditor& editor, int index) { (void)editor.LowerKey(index); }},
    {"StdKeyHeld", [](RemapEditor& editor, int index) { (void)editor.StdKeyHeld(index); }},
    {"CheckDropSource", [](RemapEditor& editor, int index) { (void)editor.CheckDrop(Layer::Std, index, 0); }},
    {"SwapTarget",
     [](RemapEditor& editor, int index) {
         const int targets[] = {index};
         editor.DropOnto(Layer::Std, 1, targets, true);
     }},
    {"CheckedKeyIndex", [](RemapEditor&, int index) { (void)CheckedKeyIndex(index); }},
};

class RemapEditorIndex : public testing::TestWithParam<IndexEntry> {};

TEST_P(RemapEditorIndex, OutsideTheKeysThrowsAndChangesNothing) {
    RemapEditor editor(PageRemapKeys());
    for (int index : {-1, RemapKeyCount, -1000000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(GetParam().Call(editor, index), std::out_of_range);
    }
    // This must come before the valid calls below, because those drops may change the tables.
    EXPECT_EQ(editor.StdTable(), FactoryStdTable);
    EXPECT_EQ(editor.FnTable(), FactoryFnTable);
    // The first and last keys are inside.
    EXPECT_NO_THROW(GetParam().Call(editor, 0));
    EXPECT_NO_THROW(GetParam().Call(editor, RemapKeyCount - 1));
}

INSTANTIATE_TEST_SUITE_P(Entries, RemapEditorIndex, testing::ValuesIn(IndexEntries),
                         [](const testing::TestParamInfo<IndexEntry>& info) { return std::string(info.param.Name); });

// These are key indexes, for calls to the editor; the slots on the next line are for reading the
// tables. Caps is key 51 but slot 3, so the two must not be mixed.
constexpr int Caps = 51, A = 52, Ctrl = 76, Fn = 83, F9 = 9, F10 = 10, Pause = 103;
constexpr MatrixSlot CapsSlot = 3, CtrlSlot = 5, ASlot = 11, F9Slot = 80, F10Slot = 88;

struct SwapCase {
    const char* Name;
    bool FnLayer;
    int Source;
    int Target;
    DropResult Expected;
    int RefusedSource;  // the drop that refused, -1 for none
    int RefusedTarget;
    std::vector<std::pair<MatrixSlot, MatrixSlot>> Copied;  // to slot, from slot (factory code of the layer)
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.Name; }

class RemapEditorSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(RemapEditorSwap, TradesPlacesOrRefusesWhole) {
    const SwapCase& c = GetParam();
    RemapEditor editor(PageRemapKeys());
    const int targets[] = {c.Target};
    EXPECT_EQ(editor.DropOnto(c.FnLayer ? Layer::Fn : Layer::Std, c.Source, targets, true),
              (DropOutcome{c.Expected, c.RefusedSource, c.RefusedTarget}));
    KeyCodeTable expected = c.FnLayer ? FactoryFnTable : FactoryStdTable;
    const KeyCodeTable& factory = c.FnLayer ? FactoryFnTable : FactoryStdTable;
    for (const auto& [to, from] : c.Copied)
        expected[static_cast<std::size_t>(to)] = factory[static_cast<std::size_t>(from)];
    EXPECT_EQ(c.FnLayer ? editor.FnTable() : editor.StdTable(), expected);
    EXPECT_EQ(c.FnLayer ? editor.StdTable() : editor.FnTable(), c.FnLayer ? FactoryStdTable : FactoryFnTable);
    if (c.Expected != DropResult::Applied) {
        EXPECT_EQ(editor.Edits(), RemapEditor(PageRemapKeys()).Edits());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemapEditorSwap,
    testing::Values(
        SwapCase{"Std", false, Caps, Ctrl, DropResult::Applied, -1, -1, {{CtrlSlot, CapsSlot}, {CapsSlot, CtrlSlot}}},
        SwapCase{"Fn", true, F9, F10, DropResult::Applied, -1, -1, {{F10Slot, F9Slot}, {F9Slot, F10Slot}}},
        SwapCase{"OntoItself", false, Caps, Caps, DropResult::Applied, -1, -1, {{CapsSlot, CapsSlot}}},
        // The first half refuses: Caps onto Fn.
        SwapCase{"OntoFn", false, Caps, Fn, DropResult::RefusedFnTarget, Caps, Fn, {}},
        // The second half refuses: A onto the source's position, Fn.
        SwapCase{"FromFn", false, Fn, A, DropResult::RefusedFnTarget, A, Fn, {}},
        SwapCase{"FnTargetWithoutPicture", true, F9, Pause, DropResult::NoPicture, Pause, F9, {}}),
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.Name); });

TEST(RemapEditorEdits, RestorePutsTheEditsBack) {
    RemapEditor editor(PageRemapKeys());
    const RemapEdits factory = editor.Edits();
    editor.Drop(Layer::Std, Caps, Ctrl);
    editor.Drop(Layer::Fn, F9, Pause);
    const RemapEdits edited = editor.Edits();
    editor.RestoreEdits(factory);
    EXPECT_EQ(editor.Edits(), factory);
    editor.RestoreEdits(edited);
    EXPECT_EQ(editor.StdTable()[CtrlSlot], FactoryStdTable[CapsSlot]);
    EXPECT_EQ(editor.LowerKey(Pause).FnSource, edited.LowerKeys[Pause].FnSource);
    EXPECT_EQ(editor.Edits(), edited);
}

// Each lower key holds the upper key last dropped onto it in each layer, the
// layer's restore takes it away, and a restore marks the keys it reset until
// their next drop (Restore Factory Fn Layer only those without a
// standard-layer drop).
TEST(RemapEditorEdits, LowerKeysHoldTheirLastDropsUntilARestore) {
    RemapEditor editor(PageRemapKeys());
    EXPECT_EQ(editor.LowerKey(Ctrl), LowerKeyEdit{});
    EXPECT_EQ(editor.StdKeyHeld(Ctrl), Ctrl);
    editor.Drop(Layer::Std, A, Ctrl);
    editor.Drop(Layer::Std, Caps, Ctrl);
    editor.Drop(Layer::Fn, F9, Ctrl);
    editor.Drop(Layer::Fn, F10, Pause);
    EXPECT_EQ(editor.LowerKey(Ctrl), (LowerKeyEdit{Caps, F9, false}));
    EXPECT_EQ(editor.StdKeyHeld(Ctrl), Caps);
    EXPECT_EQ(editor.Drop(Layer::Std, A, Fn), DropResult::RefusedFnTarget) << "Fn reads \"Fn\"";
    editor.Drop(Layer::Std, Fn, A);
    EXPECT_EQ(editor.Drop(Layer::Std, Caps, A), DropResult::RefusedFnTarget) << "A now reads \"Fn\"";
    EXPECT_EQ(editor.LowerKey(A).StdSource, Fn);

    editor.ResetFnLayer();
    EXPECT_EQ(editor.LowerKey(Ctrl), (LowerKeyEdit{Caps, -1, false})) << "a standard-layer drop stays";
    EXPECT_EQ(editor.LowerKey(Pause), (LowerKeyEdit{-1, -1, true}));
    EXPECT_EQ(editor.LowerKey(F9), (LowerKeyEdit{-1, -1, true}));
    editor.Drop(Layer::Fn, F9, Pause);
    editor.ResetStandardLayer();
    EXPECT_EQ(editor.LowerKey(Ctrl), (LowerKeyEdit{-1, -1, true}));
    EXPECT_EQ(editor.LowerKey(Pause), (LowerKeyEdit{-1, F9, true})) << "Fn drops stay";
    EXPECT_EQ(editor.StdKeyHeld(A), A);
    EXPECT_EQ(editor.Drop(Layer::Std, Caps, A), DropResult::Applied);
    EXPECT_EQ(editor.LowerKey(A), (LowerKeyEdit{Caps, -1, false}));
}

TEST(RemapEditorEdits, DropOntoSeveralTargetsAppliesEachAsARelease) {
    RemapEditor editor(PageRemapKeys());
    editor.Drop(Layer::Std, Fn, A);  // "A" now reads "Fn" and refuses drops
    const int targets[] = {A, Ctrl};
    EXPECT_EQ(editor.DropOnto(Layer::Std, Caps, targets, false), DropOutcome{});
    EXPECT_EQ(editor.StdTable()[ASlot], FactoryStdTable[static_cast<std::size_t>(SlotOfKey("Fn", false))]);
    EXPECT_EQ(editor.StdTable()[CtrlSlot], FactoryStdTable[CapsSlot]);
}

// A refusal of a drop onto several targets names the first target, which
// refused as every other did.
TEST(RemapEditorEdits, DropOntoSeveralRefusedTargetsNamesTheFirst) {
    RemapEditor editor(PageRemapKeys());
    editor.Drop(Layer::Std, Fn, A);
    const int targets[] = {Fn, A};
    EXPECT_EQ(editor.DropOnto(Layer::Std, Caps, targets, false), (DropOutcome{DropResult::RefusedFnTarget, Caps, Fn}));
    EXPECT_EQ(editor.DropOnto(Layer::Std, Caps, {}, false).Result, DropResult::NoSlot);
}

// An edit tried on a copy (the page tries each before it takes it) leaves
// the original as it was; the copy and an assignment carry the edits.
TEST(RemapEditorEdits, ACopyHasTheEditsAndTriesOnItsOwn) {
    RemapEditor editor(PageRemapKeys());
    editor.Drop(Layer::Std, Caps, Ctrl);
    const RemapEdits edited = editor.Edits();
    RemapEditor trial(editor);
    EXPECT_EQ(trial.Edits(), editor.Edits());
    trial.Drop(Layer::Std, A, Caps);
    trial.ResetStandardLayer();
    EXPECT_EQ(editor.Edits(), edited);
    editor = trial;
    EXPECT_EQ(editor.Edits(), trial.Edits());
    EXPECT_NE(editor.Edits(), edited);
}

}  // namespace
