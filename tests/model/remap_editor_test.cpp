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
    {"AfterKey", [](RemapEditor& editor, int index) { (void)editor.AfterKey(index); }},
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
    EXPECT_EQ(editor.StdTable(), FactoryStdTable);
    EXPECT_EQ(editor.FnTable(), FactoryFnTable);
    // The first and last keys are inside.
    EXPECT_NO_THROW(GetParam().Call(editor, 0));
    EXPECT_NO_THROW(GetParam().Call(editor, RemapKeyCount - 1));
}

INSTANTIATE_TEST_SUITE_P(Entries, RemapEditorIndex, testing::ValuesIn(IndexEntries),
                         [](const testing::TestParamInfo<IndexEntry>& info) { return std::string(info.param.Name); });

constexpr int Caps = 51, A = 52, Ctrl = 76, Fn = 83, F9 = 9, F10 = 10, Pause = 103;
constexpr MatrixSlot CapsSlot = 3, CtrlSlot = 5, ASlot = 11, F9Slot = 80, F10Slot = 88;

// Hears which lower keys changed, in order.
struct ChangedKeys : RemapObserver {
    void AfterKeyChanged(int index) override { Indices.push_back(index); }
    std::vector<int> Indices;
};

struct SwapCase {
    const char* Name;
    bool FnLayer;
    int Source;
    int Target;
    DropResult Expected;
    std::vector<std::pair<MatrixSlot, MatrixSlot>> Copied;  // to slot, from slot (factory code of the layer)
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.Name; }

class RemapEditorSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(RemapEditorSwap, TradesPlacesOrRefusesWhole) {
    const SwapCase& c = GetParam();
    RemapEditor editor(PageRemapKeys());
    const int targets[] = {c.Target};
    EXPECT_EQ(editor.DropOnto(c.FnLayer ? Layer::Fn : Layer::Std, c.Source, targets, true), c.Expected);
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
        SwapCase{"Std", false, Caps, Ctrl, DropResult::Applied, {{CtrlSlot, CapsSlot}, {CapsSlot, CtrlSlot}}},
        SwapCase{"Fn", true, F9, F10, DropResult::Applied, {{F10Slot, F9Slot}, {F9Slot, F10Slot}}},
        SwapCase{"OntoItself", false, Caps, Caps, DropResult::Applied, {{CapsSlot, CapsSlot}}},
        SwapCase{"OntoFn", false, Caps, Fn, DropResult::RefusedFnTarget, {}},
        SwapCase{"FromFn", false, Fn, A, DropResult::RefusedFnTarget, {}},
        SwapCase{"FnTargetWithoutPicture", true, F9, Pause, DropResult::NoPicture, {}}),
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.Name); });

TEST(RemapEditorEdits, RestoreTellsOnlyTheKeysThatDiffer) {
    RemapEditor editor(PageRemapKeys());
    const RemapEdits factory = editor.Edits();
    editor.Drop(Layer::Std, Caps, Ctrl);
    editor.Drop(Layer::Fn, F9, Pause);
    const RemapEdits edited = editor.Edits();
    ChangedKeys changed;
    editor.SetObserver(&changed);
    editor.RestoreEdits(factory);
    EXPECT_EQ(changed.Indices, (std::vector<int>{Ctrl, Pause}));
    EXPECT_EQ(editor.Edits(), factory);
    editor.RestoreEdits(edited);
    EXPECT_EQ(editor.StdTable()[CtrlSlot], FactoryStdTable[CapsSlot]);
    EXPECT_EQ(editor.AfterKey(Pause).PictureId, edited.AfterKeys[Pause].PictureId);
    EXPECT_EQ(editor.Edits(), edited);
}

TEST(RemapEditorEdits, DropOntoSeveralTargetsAppliesEachAsARelease) {
    RemapEditor editor(PageRemapKeys());
    editor.Drop(Layer::Std, Fn, A);  // "A" now reads "Fn" and refuses drops
    const int targets[] = {A, Ctrl};
    EXPECT_EQ(editor.DropOnto(Layer::Std, Caps, targets, false), DropResult::Applied);
    EXPECT_EQ(editor.StdTable()[ASlot], FactoryStdTable[static_cast<std::size_t>(SlotOfKey("Fn", false))]);
    EXPECT_EQ(editor.StdTable()[CtrlSlot], FactoryStdTable[CapsSlot]);
}

// An edit tried on a copy (the page tries each before it takes it) tells
// the page's observer nothing; the copy and an assignment carry the edits.
TEST(RemapEditorEdits, ACopyHasTheEditsAndNoObserver) {
    RemapEditor editor(PageRemapKeys());
    ChangedKeys changed;
    editor.SetObserver(&changed);
    editor.Drop(Layer::Std, Caps, Ctrl);
    changed.Indices.clear();
    RemapEditor trial(editor);
    EXPECT_EQ(trial.Edits(), editor.Edits());
    trial.Drop(Layer::Std, A, Caps);
    trial.ResetStandardLayer();
    EXPECT_TRUE(changed.Indices.empty());
    editor = trial;
    EXPECT_EQ(editor.Edits(), trial.Edits());
    EXPECT_TRUE(changed.Indices.empty()) << "assigned edits are told by ReplaceEdits, not by the assignment";
    editor.Drop(Layer::Std, Caps, Ctrl);
    EXPECT_EQ(changed.Indices, std::vector<int>{Ctrl}) << "the editor keeps its own observer";
}

}  // namespace
