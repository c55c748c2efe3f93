// A page's model without its widgets: the edits as undo steps, and which
// layers quitting would lose.
#include <gtest/gtest.h>

#include <vector>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "ui/page_model.h"

namespace {

int Key(const char* label) { return KeyMapIndexOfLabel(PageRemapKeys(), label); }

// The edits after one drop, tried on a copy as the page tries them.
RemapEdits AfterDrop(const PageModel& model, Layer layer, const char* source, const char* target) {
    RemapEditor trial(model.Editor());
    trial.Drop(layer, Key(source), Key(target));
    return trial.Edits();
}

TEST(PageModel, EachEditIsOneUndoStepAndNoEditIsNone) {
    PageModel model(PageRemapKeys());
    const RemapEdits factory = model.Editor().Edits();
    model.PushEdits(factory, QStringLiteral("nothing"));
    EXPECT_EQ(model.UndoStack().count(), 0) << "edits that change nothing make no step";

    const RemapEdits caps_on_ctrl = AfterDrop(model, Layer::Std, "Caps", "Ctrl");
    model.PushEdits(caps_on_ctrl, QStringLiteral("Caps onto Ctrl"));
    const RemapEdits both = AfterDrop(model, Layer::Fn, "F9", "F10");
    model.PushEdits(both, QStringLiteral("F9 onto F10"));
    ASSERT_EQ(model.UndoStack().count(), 2);
    EXPECT_EQ(model.UndoStack().undoText(), QStringLiteral("F9 onto F10"));
    EXPECT_EQ(model.Editor().Edits(), both);

    model.UndoStack().undo();
    EXPECT_EQ(model.Editor().Edits(), caps_on_ctrl);
    model.UndoStack().undo();
    EXPECT_EQ(model.Editor().Edits(), factory);
    model.UndoStack().redo();
    model.UndoStack().redo();
    EXPECT_EQ(model.Editor().Edits(), both);
}

// Hears which lower keys changed, in order.
struct ChangedKeys : RemapObserver {
    void AfterKeyChanged(int index) override { Indices.push_back(index); }
    std::vector<int> Indices;
};

// The observer hears of the lower keys a step, its undo or its redo changes,
// and of nothing an edit tried on a copy of the editor does.
TEST(PageModel, TellsTheKeysEachStepChanges) {
    PageModel model(PageRemapKeys());
    ChangedKeys changed;
    model.SetObserver(&changed);
    RemapEditor trial(model.Editor());
    trial.Drop(Layer::Std, Key("Caps"), Key("Ctrl"));
    trial.Drop(Layer::Fn, Key("F9"), Key("Pause"));
    EXPECT_TRUE(changed.Indices.empty());
    model.PushEdits(trial.Edits(), QStringLiteral("two drops"));
    EXPECT_EQ(changed.Indices, (std::vector<int>{Key("Ctrl"), Key("Pause")}));
    changed.Indices.clear();
    model.UndoStack().undo();
    EXPECT_EQ(changed.Indices, (std::vector<int>{Key("Ctrl"), Key("Pause")}));
    changed.Indices.clear();
    model.UndoStack().redo();
    EXPECT_EQ(changed.Indices, (std::vector<int>{Key("Ctrl"), Key("Pause")}));

    // A map that replaces every edit (Open Map): the keys it changes, the old
    // edits' keys included.
    changed.Indices.clear();
    RemapEditor loaded(model.Editor());
    ASSERT_FALSE(
        LoadKeyMap(R"({"format": "quillo-keymap", "version": 1, "std": {"Esc": "Tab", "Ctrl": "Caps"}})", "m", loaded));
    model.PushEdits(loaded.Edits(), QStringLiteral("Open Map"));
    EXPECT_EQ(changed.Indices, (std::vector<int>{Key("Esc"), Key("Pause")}));
    changed.Indices.clear();
    RemapEditor reset(model.Editor());
    reset.ResetStandardLayer();
    model.PushEdits(reset.Edits(), QStringLiteral("Restore Standard Map"));
    EXPECT_EQ(changed.Indices.size(), static_cast<std::size_t>(RemapKeyCount)) << "a restore resets every key";
}

// A layer is safe as it was last made safe; undo back to that state is safe
// again, and each layer counts on its own.
TEST(PageModel, UnsafeEditsAreThoseSinceTheLayerWasLastMadeSafe) {
    PageModel model(PageRemapKeys());
    EXPECT_FALSE(model.HasUnsafeEdits()) << "the factory tables lose nothing";
    model.PushEdits(AfterDrop(model, Layer::Std, "Caps", "Ctrl"), QStringLiteral("Caps onto Ctrl"));
    EXPECT_TRUE(model.HasUnsafeEdits());
    model.MarkSafe(Layer::Std);
    EXPECT_FALSE(model.HasUnsafeEdits());

    model.PushEdits(AfterDrop(model, Layer::Fn, "F9", "F10"), QStringLiteral("F9 onto F10"));
    EXPECT_TRUE(model.HasUnsafeEdits()) << "the Fn layer was never made safe";
    model.UndoStack().undo();
    EXPECT_FALSE(model.HasUnsafeEdits());
    model.UndoStack().undo();
    EXPECT_TRUE(model.HasUnsafeEdits()) << "the standard layer is back to the factory table, not as it was made safe";
}

}  // namespace
