// A page's model without its widgets: the edits as undo steps, and which
// layers quitting would lose.
#include <gtest/gtest.h>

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
