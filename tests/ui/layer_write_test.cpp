// Which layer a press writes, and which layers hold edits the keyboard does
// not have yet: "Activate New Map" writes the layer shown and only that one,
// its box names the layer, and each layer radio carries a mark (and an
// accessible description) while its layer has edits not yet written.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "tests/scratch_folder.h"
#include "ui/fit_text.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

// Key indexes as Drag takes them, source then target: StdDrop drags 51 onto 76, FnDrop 9 onto 103.
// The WithChanges pairs in the test body are the results of exactly these two drags, so an index
// changed here needs its pair changed there.
constexpr int Caps = 51, Ctrl = 76, F9 = 9, Pause = 103;

using Step = std::function<void(WindowFixture&)>;

// Each step looks up the shown page when it runs, not when it is defined, so one step serves every
// fixture. A drop does not select a layer itself: StdDrop has to run while the standard layer is
// selected, and FnDrop after FnLayer, or the edit lands in the other table.
const Step StdDrop = [](WindowFixture& f) { Drag(f.Shown(), Caps, Ctrl); };
const Step FnDrop = [](WindowFixture& f) { Drag(f.Shown(), F9, Pause); };
const Step StdLayer = [](WindowFixture& f) { Click(f.Shown().Button(PageControl::StdLayer)); };
const Step FnLayer = [](WindowFixture& f) { Click(f.Shown().Button(PageControl::FnLayer)); };
const Step Activate = [](WindowFixture& f) { Click(f.Shown().Button(PageControl::ActivateNewMap)); };
const Step Restore = [](WindowFixture& f) { Click(f.Shown().Button(PageControl::RestoreStandardMap)); };
const Step Undo = [](WindowFixture& f) { f.Shown().Model().UndoStack().undo(); };
const Step Redo = [](WindowFixture& f) { f.Shown().Model().UndoStack().redo(); };
// ASSERT_TRUE returns from this lambda only, so after a failed save the case is marked failed but
// its remaining steps and checks still run.
const Step Save = [](WindowFixture& f) {
    const ScratchFolder folder;
    ASSERT_TRUE(f.Window->SaveMapTo((folder.Path() / "map.json").string()));
};

// Stands for a whole expected table, which the test body builds. Factory is the factory standard
// table, also when Restore is pressed with the Fn layer selected.
enum class Wrote { StdTable, FnTable, Factory };

// The rows fill these fields by position. The two flags at the end are both bool, so swapping them
// compiles and only shows as a failing case.
struct LayerCase {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<std::string> Messages;
    std::vector<Wrote> Tables;  // what the keyboard received, in order
    bool StdMarked;             // the standard layer has edits not yet written
    bool FnMarked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayerCase; without it a failure prints the struct's raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.Name; }

class LayerWrites : public testing::TestWithParam<LayerCase> {};

// Compared whole with what the prompter received, so the second line proves which layer the box
// named.
const std::string StdActivated = "启用新布局成功!\n标准层。";
const std::string FnActivated = "启用新布局成功!\nFn 层。";
const std::string Restored = "恢复标准布局成功!";
const QString Unwritten = QStringLiteral("Has edits not yet written to the keyboard.");

// Checks come only after the last step, so a state in the middle of a sequence needs a row of its
// own, as UndoneAfterTheWrite and RedoneToTheWrite have.
TEST_P(LayerWrites, WriteTheLayerShownAndMarkTheOther) {
    const LayerCase& c = GetParam();
    WindowFixture fixture;
    // The steps act on the shown page and the checks read this one; they agree as long as no step
    // shows another size.
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    for (const Step& step : c.Steps) step(fixture);

    EXPECT_EQ(fixture.Prompter.Messages, c.Messages);
    std::vector<KeyCodeTable> expected;
    // Order counts: BothActivatedOneEach presses Activate on the Fn layer first, so its Fn table
    // is expected before the standard one.
    for (const Wrote wrote : c.Tables) {
        // Caps onto Ctrl, F9 onto Pause in the Fn layer.
        expected.push_back(wrote == Wrote::StdTable  ? WithChanges(FactoryStdTable, {{5, 57}})
                           : wrote == Wrote::FnTable ? WithChanges(FactoryFnTable, {{128, 181}})
                                                     : FactoryStdTable);
    }
    EXPECT_EQ(fixture.Keyboard.Tables(), expected) << "one table per press, the layer shown";
    // std::tuple deduces const char* for both captions although the literals differ in length,
    // which gives the two elements the one type a braced range needs.
    for (const auto& [control, caption, marked] : {std::tuple{PageControl::StdLayer, "Std Setup", c.StdMarked},
                                                   std::tuple{PageControl::FnLayer, "Fn Setup", c.FnMarked}}) {
        SCOPED_TRACE(caption);
        const QAbstractButton* radio = page.Button(control);
        EXPECT_EQ(radio->text().toStdString(), marked ? std::string(caption) + " *" : std::string(caption));
        EXPECT_EQ(radio->accessibleName().toStdString(), caption) << "the name is the caption alone";
        // An unmarked radio must have an empty description, so text left over from an earlier edit
        // fails here.
        EXPECT_EQ(radio->accessibleDescription(), marked ? Unwritten : QString());
        EXPECT_TRUE(CaptionFits(*radio)) << "the caption, mark and all, fits the radio";
    }
}

// The name generator makes Name part of the test's name, so each must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LayerWrites,
    testing::Values(
        // clang-format off
        LayerCase{"NothingEdited", {}, {}, {}, false, false},
        LayerCase{"EditsInBothLayers", {StdDrop, FnLayer, FnDrop}, {}, {}, true, true},
        LayerCase{"StdActivatedFnLeft", {StdDrop, FnLayer, FnDrop, StdLayer, Activate}, {StdActivated},
                  {Wrote::StdTable}, false, true},
        LayerCase{"FnActivatedStdLeft", {StdDrop, FnLayer, FnDrop, Activate}, {FnActivated}, {Wrote::FnTable}, true,
                  false},
        LayerCase{"BothActivatedOneEach", {StdDrop, FnLayer, FnDrop, Activate, StdLayer, Activate},
                  {FnActivated, StdActivated}, {Wrote::FnTable, Wrote::StdTable}, false, false},
        // Undone after the write, the page no longer holds what the keyboard has.
        LayerCase{"UndoneAfterTheWrite", {StdDrop, Activate, Undo}, {StdActivated}, {Wrote::StdTable}, true, false},
        LayerCase{"RedoneToTheWrite", {StdDrop, Activate, Undo, Redo}, {StdActivated}, {Wrote::StdTable}, false,
                  false},
        LayerCase{"UndoneBeforeAnyWrite", {StdDrop, Undo}, {}, {}, false, false},
        LayerCase{"SavedIsNotWritten", {StdDrop, Save}, {}, {}, true, false},
        LayerCase{"RestoreWritesTheStandardLayer", {StdDrop, FnLayer, FnDrop, Restore}, {Restored},
                  {Wrote::Factory}, false, true}),
    // clang-format on
    [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.Name); });

}  // namespace
