// Keyboard > "Restore Factory Fn Layer": the factory Fn table through the one
// write path, the page's Fn edits reset as one undo step, its own message and
// the Fn layer's record; a write that fails leaves the page and the record.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QUndoStack>

#include <optional>
#include <string>

#include "device/simulated_keyboard.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

// Key positions: the same numbers go to Drag as source and target and to the page's key views when
// a picture or colour is read back.
constexpr int Caps = 51, Ctrl = 76, F9 = 9, Pause = 103;

struct FnRestoreCase {
    const char* Name;
    // Empty lets the simulated keyboard take the write; otherwise the step named here is made to
    // fail.
    std::optional<SimStep> Fault;
    UploadOutcome Outcome;
    bool Written;  // the keyboard got the factory Fn table, and the page was reset
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FnRestoreCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const FnRestoreCase& c, std::ostream* os) { *os << c.Name; }

class FnRestore : public testing::TestWithParam<FnRestoreCase> {
protected:
    ScratchFolder m_Folder;
    // Declared after m_Folder because its initialiser reads that path. Members are destroyed in
    // reverse, so the variable is put back before the folder goes.
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

TEST_P(FnRestore, WritesTheFactoryFnLayerThroughTheOneWritePath) {
    const FnRestoreCase& c = GetParam();
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    // An edit on the standard layer, made first so that the checks below can show the restore
    // leaves that layer alone.
    Drag(page, Caps, Ctrl);
    Click(page.Button(PageControl::FnLayer));
    Drag(page, F9, Pause);
    const KeyCodeTable std_edits = page.Model().Editor().StdTable();
    const KeyCodeTable fn_edits = page.Model().Editor().FnTable();
    // Without a real Fn edit, a restore that did nothing would still compare equal to the factory
    // table.
    ASSERT_NE(fn_edits, FactoryFnTable);
    // Set after both drags and just before the restore, so the fault meets the restore's write.
    if (c.Fault) fixture.Keyboard.Fail(*c.Fault);

    QAction* restore =
        MenuAction(*fixture.Window, QStringLiteral("&Keyboard"), QStringLiteral("Restore Factory Fn Layer"));
    ASSERT_NE(restore, nullptr);
    // Counted after the drags, so their own steps are not taken for the restore's.
    const int steps = page.Model().UndoStack().count();
    restore->trigger();

    // The whole list is compared, so a second message or a missing one fails as well as a wrong
    // text.
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{std::string(UploadOutcomeMessage(c.Outcome))});
    EXPECT_EQ(fixture.Keyboard.Tables(), c.Written ? std::vector<KeyCodeTable>{FactoryFnTable}
                                                   : std::vector<KeyCodeTable>{});
    EXPECT_EQ(page.Model().Editor().FnTable(), c.Written ? FactoryFnTable : fn_edits);
    EXPECT_EQ(page.Model().Editor().StdTable(), std_edits) << "the standard layer keeps its edits";
    // The drag put F9's picture on Pause. A reset clears it, while a failed write must leave that
    // picture in place.
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), c.Written ? NoPicture : page.BeforeKeys().PictureId(F9));
    // Red text marks an edited key, so it has to vanish exactly when the page was reset.
    EXPECT_EQ(page.AfterKeys().TextColour(Pause) == QColor(255, 0, 0), !c.Written);
    EXPECT_EQ(page.Button(PageControl::FnLayer)->text().endsWith(QStringLiteral(" *")), !c.Written);
    EXPECT_TRUE(page.Button(PageControl::StdLayer)->text().endsWith(QStringLiteral(" *")));

    const LastWrittenStore store((m_Folder.Path() / "state" / "quillo").string());
    // The third field picks the layer: true here for Fn, false in the lookup further down for the
    // standard layer.
    const LastWrittenLookup fn_record = store.Read({0x0C45, 0x7908, true, SimulatedKeyboard::KeyboardPlace, true});
    EXPECT_EQ(fn_record.State, c.Written ? LastWrittenLookup::Kind::Found : LastWrittenLookup::Kind::None);
    if (c.Written) {
        EXPECT_TRUE(fn_record.Record.Map.Fn.empty()) << "recorded as the Fn layer without drops";
        EXPECT_EQ(fn_record.Record.Size, "108Key");
    }
    EXPECT_EQ(store.Read({0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true}).State,
              LastWrittenLookup::Kind::None)
        << "the standard layer's record is not touched";

    // A failed write must not push a step, or undo would offer to take back a change that never
    // happened.
    if (!c.Written) {
        EXPECT_EQ(page.Model().UndoStack().count(), steps);
        return;
    }
    ASSERT_EQ(page.Model().UndoStack().count(), steps + 1) << "one undo step";
    EXPECT_EQ(page.Model().UndoStack().undoText(),
              QStringLiteral("Restore Factory Fn Layer (the keyboard keeps the factory Fn layer)"));
    page.Model().UndoStack().undo();
    // Undo brings the user's Fn edits back to the page, while the keyboard still holds the one
    // factory table it was sent.
    EXPECT_EQ(page.Model().Editor().FnTable(), fn_edits);
    EXPECT_EQ(fixture.Keyboard.Tables().size(), 1u) << "undo never writes";
}

// The last argument turns Name into the test's suffix, so each Name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FnRestore,
    testing::Values(FnRestoreCase{"Written", std::nullopt, UploadOutcome::FnLayerRestored, true},
                    FnRestoreCase{"NoPermission", SimStep::WriteOpenAccess, UploadOutcome::AccessDenied, false},
                    FnRestoreCase{"OpenFails", SimStep::WriteOpen, UploadOutcome::WriteOpenFailed, false}),
    [](const testing::TestParamInfo<FnRestoreCase>& info) { return std::string(info.param.Name); });

}  // namespace
