/*
 * Drives the editing window the way a user does, with mouse, keyboard and menu events, and checks
 * the key tables, the look of the keys, the undo history and the focus that result. A case is a
 * list of steps, small functions built ahead of time and run later against a fresh window, so the
 * same few steps combine into many sequences. After the steps the test reads the page shown at
 * that moment and compares it with the case's expected values. Further tests cover picks that are
 * refused, arrow keys, the Tab order and separate histories per page. Steps depend on those before
 * them, since layer, pick, focus and history carry over within one case.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "tests/scratch_folder.h"
#include "ui/key_gesture.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

// Key indices, from the key position table.
constexpr int F4 = 4, F5 = 5, F9 = 9, F10 = 10, Backspace = 26, Tab = 37, Q = 38, P = 47, Backslash = 50, Caps = 51,
              A = 52, Enter = 63, Ctrl = 76, Space = 79, Fn = 83, Pad7 = 88, Pad9 = 90, PadPlus = 99, Pause = 103,
              F1 = 1, Two = 15;
// Picture ids as PictureId reports them; a key without a picture reports -1.
constexpr int F9Picture = 153, F10Picture = 154;

// What a step works on. Page() asks the fixture again at each call, so a step that follows a size
// switch acts on the page now shown and not on the one the case began with.
struct Session {
    WindowFixture& Fixture;
    LayoutPage& Page() { return Fixture.Shown(); }
};

using Step = std::function<void(Session&)>;

// Finds the action by its place in the Edit menu, because the undo and redo texts change with the
// history. Position 0 is undo, 1 redo and 3 the page revert, so moving a menu item means changing
// these numbers. A position past the end gives null, as does a window without that menu.
QAction* EditAction(MainWindow& window, int position) {
    for (QAction* menu_action : window.findChild<QMenuBar*>()->actions()) {
        if (menu_action->text() == QStringLiteral("&Edit")) return menu_action->menu()->actions().value(position);
    }
    return nullptr;
}

Step DragKey(int source, int target, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The arguments are captured by value because the step runs long after DragKey has returned.
    return [=](Session& s) {
        KeyboardView& from = s.Page().BeforeKeys();
        // The drop point lies on the lower keyboard but is given in the upper one's coordinates:
        // the widget that took the press goes on receiving the mouse events until the button is
        // released, so all three events are sent to it.
        const QPoint drop = from.mapFromGlobal(CentreOf(s.Page().AfterKeys(), target));
        QTest::mousePress(&from, Qt::LeftButton, {}, from.KeyRect(source).center());
        QTest::mouseMove(&from, drop);
        // The modifiers come with the release and not with the press, so a swap asked for with
        // Shift depends on the key being down at the drop.
        QTest::mouseRelease(&from, Qt::LeftButton, modifiers, drop);
    };
}
Step ClickUpper(int index) {
    return [=](Session& s) { ClickKey(s.Page().BeforeKeys(), index); };
}
// Acts as a drop when a key is picked, and with Shift as a swap. Without a pick it is expected to
// change nothing.
Step ClickLower(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [=](Session& s) { ClickKey(s.Page().AfterKeys(), index, modifiers); };
}
// A key pressed while the key has the focus.
Step KeyOn(KeyGroup group, int index, Qt::Key key) {
    return [=](Session& s) {
        KeyboardView& view = s.Page().Keys(group);
        // The focus has to be set first, since the key event goes to the keyboard view as a whole
        // and the view applies it to its focus key.
        view.SetFocusKey(index, Qt::OtherFocusReason);
        // Qt::Key_Enter is the keypad's Enter, which arrives with the keypad modifier on a real
        // keyboard; Return and Space come without it.
        QTest::keyClick(&view, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };
}
Step Shortcut(QKeyCombination keys) {
    return [=](Session& s) {
        // Shortcuts go to the active window.
        s.Fixture.Window->activateWindow();
        // Activation is up to the window system and may take a while, so the key is sent after
        // waiting for it; sent too early, the shortcut could go unnoticed.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(s.Fixture.Window.get());
        QTest::keyClick(&s.Page().BeforeKeys(), keys.key(), keys.keyboardModifiers());
    };
}
// Shared by many cases. They hold no state of their own and get the session at the time they run,
// so using one in several cases, or twice in the same one, is fine.
const Step Undo = Shortcut(Qt::CTRL | Qt::Key_Z);
const Step Redo = Shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const Step RedoY = Shortcut(Qt::CTRL | Qt::Key_Y);
const Step Escape = [](Session& s) { QTest::keyClick(&s.Page().BeforeKeys(), Qt::Key_Escape); };
const Step FnLayer = [](Session& s) { Click(s.Page().Button(PageControl::FnLayer)); };
const Step StdLayer = [](Session& s) { Click(s.Page().Button(PageControl::StdLayer)); };
const Step Restore = [](Session& s) { Click(s.Page().Button(PageControl::RestoreStandardMap)); };
// Goes through the menu item, unlike undo and redo, which use their shortcuts. The position must
// match the Edit menu's order.
const Step Revert = [](Session& s) { EditAction(*s.Fixture.Window, 3)->trigger(); };
Step SizeTo(LayoutSize size) {
    return [=](Session& s) { s.Fixture.Show(size); };
}
// The file has to be called map.json because that name appears in the expected undo text, "Undo
// Open Map map.json".
Step OpenMap(std::string json) {
    return [=](Session& s) {
        // The folder lives for this step alone, so later steps, undo and redo included, must work
        // without the file.
        const ScratchFolder folder;
        // A failed assertion here leaves this step and not the test: the steps after it still run,
        // and the comparisons at the end may then fail as well.
        ASSERT_TRUE(s.Fixture.Window->OpenMapFrom(folder.Write("map.json", json)));
    };
}


struct EditCase {
    const char* Name;
    LayoutSize Size;
    std::vector<Step> Steps;
    // Pairs of slot and code: {5, 57} says that slot 5 of the table, the one of the Ctrl key, now
    // holds 57, the code of Caps.
    std::vector<SlotCode> StdChanges;  // every other slot keeps its factory code
    std::vector<SlotCode> FnChanges;
    // Lower keys to look at afterwards: index, caption, whether the caption is red, and picture
    // id. They describe the layer shown at the end, which need not be the layer that was edited.
    std::vector<ShownKey> Shown;
    const char* UndoText;  // the Edit menu's first two items afterwards
    const char* RedoText;
    int Picked;          // upper key picked afterwards, -1 for none
    std::size_t Writes;  // tables the keyboard received
};

// Makes a failing case print its name in place of a dump of the structure's bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, GivesTablesKeysAndUndoTexts) {
    const EditCase& c = GetParam();
    WindowFixture fixture;
    fixture.Show(c.Size);
    Session session{fixture};
    for (const Step& step : c.Steps) step(session);

    // Fetched after the steps, as a size switch among them changes which page is shown.
    LayoutPage& page = fixture.Shown();
    // Whole tables are compared, so a slot that changed without being listed in the case fails the
    // test too.
    EXPECT_EQ(page.Model().Editor().StdTable(), WithChanges(FactoryStdTable, c.StdChanges));
    EXPECT_EQ(page.Model().Editor().FnTable(), WithChanges(FactoryFnTable, c.FnChanges));
    for (const ShownKey& expected : c.Shown) {
        SCOPED_TRACE(expected.Index);
        const KeyboardView& lower = page.AfterKeys();
        EXPECT_EQ(lower.Caption(expected.Index), QString::fromUtf8(expected.Caption));
        // Compared as a yes or no, so that a changed key left in its plain colour fails as well as
        // an untouched key turned red.
        EXPECT_EQ(lower.TextColour(expected.Index) == QColor(255, 0, 0), expected.Red);
        EXPECT_EQ(lower.PictureId(expected.Index), expected.PictureId);
    }
    QAction* undo = EditAction(*fixture.Window, 0);
    QAction* redo = EditAction(*fixture.Window, 1);
    // The lines below use both pointers, so the test has to stop here if the menu or one of its
    // items was not found.
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), QString::fromUtf8(c.UndoText));
    EXPECT_EQ(redo->text(), QString::fromUtf8(c.RedoText));
    // The bare word means there is nothing to undo, so the item must be disabled; any longer text
    // names a step and needs it enabled. Building a std::string makes this compare the characters
    // and not two pointers.
    EXPECT_EQ(undo->isEnabled(), c.UndoText != std::string("Undo"));
    EXPECT_EQ(redo->isEnabled(), c.RedoText != std::string("Redo"));
    EXPECT_EQ(page.Gesture().PickedKey(), c.Picked);
    // Walks all the keys, so a mark left on an earlier pick is found. With Picked at -1 no index
    // matches and no key may be marked.
    for (int i = 0; i < RemapKeyCount; ++i) EXPECT_EQ(page.BeforeKeys().IsPicked(i), i == c.Picked) << i;
    // Only "Restore Standard Map" writes, once per click; undo never does.
    EXPECT_EQ(fixture.Keyboard.Tables().size(), c.Writes);
    // One message to the user goes with each write, and a case without writes must not bring up
    // any.
    EXPECT_EQ(fixture.Prompter.Messages.size(), c.Writes);
    // Escape also closes the window when nothing is picked, so this shows that the Escape in
    // PickThenEscape was used up by the pick.
    EXPECT_TRUE(fixture.Window->isVisible());
}

constexpr LayoutSize K108 = LayoutSize::Key108;
constexpr const char* NoUndo = "Undo";
constexpr const char* NoRedo = "Redo";

// In the standard layer a drop changes the caption, while in the Fn layer the caption stays and
// the picture changes: F9 onto Pause puts 181 into slot 128 and shows F9Picture under "Pause". A
// swap fills two slots in one step, as in ShiftDragSwaps, where slot 5 gets 57 and slot 3 gets
// 160, and one undo takes both back. If either half is impossible neither is done: F9 could go
// onto Pause, but Pause has no picture to give in return. RestoreThenUndo brings back {5, 57}
// while the count of writes stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Editing,
    testing::Values(
        // clang-format off
        EditCase{"DropThenUndo", K108, {DragKey(Caps, Ctrl), Undo}, {}, {}, {{Ctrl, "Ctrl", false, -1}},
                 NoUndo, "Redo Caps onto Ctrl", -1, 0},
        EditCase{"DropUndoRedo", K108, {DragKey(Caps, Ctrl), Undo, Redo}, {{5, 57}}, {}, {{Ctrl, "Caps", true, -1}},
                 "Undo Caps onto Ctrl", NoRedo, -1, 0},
        EditCase{"RedoByCtrlY", K108, {DragKey(Caps, Ctrl), Undo, RedoY}, {{5, 57}}, {}, {{Ctrl, "Caps", true, -1}},
                 "Undo Caps onto Ctrl", NoRedo, -1, 0},
        EditCase{"FnDropUndoRedo", K108, {FnLayer, DragKey(F9, Pause), Undo, Redo}, {}, {{128, 181}},
                 {{Pause, "Pause", true, F9Picture}}, "Undo F9 onto Pause in the Fn layer", NoRedo, -1, 0},
        EditCase{"FnDropUndone", K108, {FnLayer, DragKey(F9, Pause), Undo}, {}, {}, {{Pause, "Pause", false, -1}},
                 NoUndo, "Redo F9 onto Pause in the Fn layer", -1, 0},
        // The second drop onto a key is undone to the first, not to the factory look.
        EditCase{"SecondDropUndone", K108, {DragKey(Caps, Ctrl), DragKey(Tab, Ctrl), Undo}, {{5, 57}}, {},
                 {{Ctrl, "Caps", true, -1}}, "Undo Caps onto Ctrl", "Redo Tab onto Ctrl", -1, 0},
        EditCase{"UndoAcrossLayerSwitch", K108, {DragKey(Caps, Ctrl), FnLayer, DragKey(F9, Pause), StdLayer, Undo, Undo},
                 {}, {}, {{Ctrl, "Ctrl", false, -1}, {Pause, "Pause", false, -1}}, NoUndo,
                 "Redo Caps onto Ctrl", -1, 0},
        // Redone while the Fn layer is shown, the drop still goes into the standard layer.
        EditCase{"RedoIntoItsOwnLayer", K108, {DragKey(Caps, Ctrl), Undo, FnLayer, Redo, StdLayer}, {{5, 57}}, {},
                 {{Ctrl, "Caps", true, -1}}, "Undo Caps onto Ctrl", NoRedo, -1, 0},
        // The Fn layer shows its own edits only: the standard layer's redo is not there.
        EditCase{"RedoNotShownInTheOtherLayer", K108, {DragKey(Caps, Ctrl), Undo, FnLayer, Redo}, {{5, 57}}, {},
                 {{Ctrl, "Ctrl", false, -1}}, "Undo Caps onto Ctrl", NoRedo, -1, 0},
        EditCase{"RefusedDropKeepsRedo", K108, {DragKey(Caps, Ctrl), Undo, DragKey(Caps, Fn)}, {}, {},
                 {{Fn, "Fn", false, -1}, {Ctrl, "Ctrl", false, -1}}, NoUndo, "Redo Caps onto Ctrl", -1, 0},
        EditCase{"OpenMapThenUndo", K108,
                 {DragKey(Caps, Ctrl), OpenMap(R"({"format": "quillo-keymap", "version": 1, "std": {"PAD9": "PAD7"}})"),
                  Undo},
                 {{5, 57}}, {}, {{Ctrl, "Caps", true, -1}, {Pad9, "9", false, -1}}, "Undo Caps onto Ctrl",
                 "Redo Open Map map.json", -1, 0},
        EditCase{"OpenMapIsOneStep", K108,
                 {OpenMap(R"({"format": "quillo-keymap", "version": 1, "std": {"PAD9": "PAD7", "Ctrl": "Caps"},
                              "fn": {"Pause": "F9"}})")},
                 {{5, 57}, {154, 95}}, {{128, 181}}, {{Pad9, "Pad 7", true, -1}, {Pause, "Pause", false, -1}},
                 "Undo Open Map map.json", NoRedo, -1, 0},
        EditCase{"OpenMapShowsTheFnLayerInItsOwn", K108,
                 {OpenMap(R"({"format": "quillo-keymap", "version": 1, "std": {"PAD9": "PAD7", "Ctrl": "Caps"},
                              "fn": {"Pause": "F9"}})"), FnLayer},
                 {{5, 57}, {154, 95}}, {{128, 181}}, {{Pad9, "9", false, -1}, {Pause, "Pause", true, F9Picture}},
                 "Undo Open Map map.json", NoRedo, -1, 0},
        EditCase{"RevertPageThenUndo", K108, {DragKey(Caps, Ctrl), FnLayer, DragKey(F9, Pause), Revert, Undo},
                 {{5, 57}}, {{128, 181}}, {{Ctrl, "Ctrl", false, -1}, {Pause, "Pause", true, F9Picture}},
                 "Undo F9 onto Pause in the Fn layer", "Redo Revert Page", -1, 0},
        EditCase{"RevertPage", K108, {DragKey(Caps, Ctrl), FnLayer, DragKey(F9, Pause), Revert}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}, {Pause, "Pause", false, -1}}, "Undo Revert Page", NoRedo, -1, 0},
        EditCase{"RestoreThenUndo", K108, {DragKey(Caps, Ctrl), Restore, Undo}, {{5, 57}}, {},
                 {{Ctrl, "Caps", true, -1}}, "Undo Caps onto Ctrl",
                 "Redo Restore Standard Map (the keyboard keeps the standard map)", -1, 1},
        EditCase{"RestoreIsOneStep", K108, {DragKey(Caps, Ctrl), Restore}, {}, {}, {{Ctrl, "Ctrl", false, -1}},
                 "Undo Restore Standard Map (the keyboard keeps the standard map)", NoRedo, -1, 1},
        EditCase{"PickByClickThenDrop", K108, {ClickUpper(Caps), ClickLower(Ctrl)}, {{5, 57}}, {},
                 {{Ctrl, "Caps", true, -1}}, "Undo Caps onto Ctrl", NoRedo, -1, 0},
        EditCase{"PickShowsUntilDrop", K108, {ClickUpper(Caps)}, {}, {}, {{Ctrl, "Ctrl", false, -1}}, NoUndo, NoRedo,
                 Caps, 0},
        EditCase{"PickAnotherReplaces", K108, {ClickUpper(Caps), ClickUpper(Tab), ClickLower(Ctrl)}, {{5, 43}}, {},
                 {{Ctrl, "Tab", true, -1}}, "Undo Tab onto Ctrl", NoRedo, -1, 0},
        EditCase{"PickThenEscape", K108, {ClickUpper(Caps), Escape, ClickLower(Ctrl)}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"PickTwiceCancels", K108, {ClickUpper(Caps), ClickUpper(Caps), ClickLower(Ctrl)}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"PickThenSizeSwitch", K108,
                 {ClickUpper(Caps), SizeTo(LayoutSize::Key87), SizeTo(K108), ClickLower(Ctrl)}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"PickThenLayerSwitch", K108, {ClickUpper(Caps), FnLayer, StdLayer, ClickLower(Ctrl)}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"LowerKeyWithoutPickChangesNothing", K108, {ClickLower(Ctrl)}, {}, {}, {{Ctrl, "Ctrl", false, -1}},
                 NoUndo, NoRedo, -1, 0},
        EditCase{"FnPickWithoutPictureRefused", K108, {FnLayer, ClickUpper(Q), ClickLower(A)}, {}, {},
                 {{A, "A", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"ShiftDragSwaps", K108, {DragKey(Caps, Ctrl, Qt::ShiftModifier)}, {{5, 57}, {3, 160}}, {},
                 {{Ctrl, "Caps", true, -1}, {Caps, "Ctrl", true, -1}}, "Undo Swap Caps and Ctrl", NoRedo, -1, 0},
        EditCase{"ShiftClickSwapsAndUndoesWhole", K108,
                 {ClickUpper(Caps), ClickLower(Ctrl, Qt::ShiftModifier), Undo}, {}, {},
                 {{Ctrl, "Ctrl", false, -1}, {Caps, "Caps", false, -1}}, NoUndo, "Redo Swap Caps and Ctrl", -1, 0},
        EditCase{"FnShiftSwap", K108, {FnLayer, DragKey(F9, F10, Qt::ShiftModifier)}, {}, {{88, 181}, {80, 186}},
                 {{F10, "F10", true, F9Picture}, {F9, "F9", true, F10Picture}}, "Undo Swap F9 and F10 in the Fn layer",
                 NoRedo, -1, 0},
        EditCase{"SwapOntoFnRefusedWhole", K108, {DragKey(Caps, Fn, Qt::ShiftModifier)}, {}, {},
                 {{Fn, "Fn", false, -1}, {Caps, "Caps", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"SwapFromFnRefusedWhole", K108, {DragKey(Fn, A), DragKey(Caps, A, Qt::ShiftModifier)}, {{11, 175}},
                 {}, {{A, "Fn", true, -1}, {Caps, "Caps", false, -1}}, "Undo Fn onto A", NoRedo, -1, 0},
        EditCase{"FnSwapWithoutPictureRefusedWhole", K108, {FnLayer, DragKey(F9, Pause, Qt::ShiftModifier)}, {}, {},
                 {{Pause, "Pause", false, -1}, {F9, "F9", false, -1}}, NoUndo, NoRedo, -1, 0},
        EditCase{"KeyboardOnlyReturnThenSpace", K108,
                 {KeyOn(KeyGroup::Before, Caps, Qt::Key_Return), KeyOn(KeyGroup::After, Ctrl, Qt::Key_Space)},
                 {{5, 57}}, {}, {{Ctrl, "Caps", true, -1}}, "Undo Caps onto Ctrl", NoRedo, -1, 0},
        EditCase{"KeyboardOnlyEnterPicksAndCancels", K108,
                 {KeyOn(KeyGroup::Before, Caps, Qt::Key_Enter), KeyOn(KeyGroup::Before, Caps, Qt::Key_Enter)}, {}, {},
                 {}, NoUndo, NoRedo, -1, 0},
        EditCase{"PadKeysByActivation", K108, {ClickUpper(Pad7), ClickLower(Pad9)}, {{154, 95}}, {},
                 {{Pad9, "Pad 7", true, -1}}, "Undo Keypad 7 onto Keypad 9", NoRedo, -1, 0}),
    // clang-format on
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.Name); });

// Escape with a key picked cancels the pick and leaves the window open; with
// nothing picked it closes the window as before.
TEST(EditingWindow, EscapeCancelsAPickBeforeItClosesTheWindow) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    ClickKey(page.BeforeKeys(), Caps);
    ASSERT_EQ(page.Gesture().PickedKey(), Caps);
    KeyboardView& lower = page.AfterKeys();
    // Sent to the lower keyboard although the pick was made on the upper one, because the pick
    // belongs to the page and must end whichever of the two has the focus.
    QTest::keyClick(&lower, Qt::Key_Escape);
    EXPECT_EQ(page.Gesture().PickedKey(), -1);
    EXPECT_TRUE(fixture.Window->isVisible());
    // The same key on the same widget now closes the window, since the first press used up the
    // pick.
    QTest::keyClick(&lower, Qt::Key_Escape);
    EXPECT_FALSE(fixture.Window->isVisible());
}

TEST(EditingWindow, StatusLineSaysWhatAPickWaitsFor) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    QLabel* line = page.HintLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    // Under the command strip, inside the page.
    EXPECT_GE(line->geometry().top(), page.Button(PageControl::RestoreStandardMap)->geometry().bottom());
    EXPECT_LE(line->geometry().bottom(), page.height());
    ClickKey(page.BeforeKeys(), Caps);
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Caps picked"))) << line->text().toStdString();
    // The lower Fn key accepts no drop, so the line has to change from the waiting text to one
    // that names the key in quotes.
    ClickKey(page.AfterKeys(), Fn);
    EXPECT_TRUE(line->text().contains(QStringLiteral("\"Fn\""))) << line->text().toStdString();
}

TEST(EditingWindow, EachPageKeepsItsOwnHistory) {
    WindowFixture fixture;
    LayoutPage& first = fixture.Show(LayoutSize::Key108);
    Drag(first, Caps, Ctrl);
    LayoutPage& second = fixture.Show(LayoutSize::Key87);
    QAction* undo = EditAction(*fixture.Window, 0);
    // The second page has no edits yet, so its undo is off although the first page has a step to
    // take back.
    EXPECT_FALSE(undo->isEnabled());
    // Triggered all the same, to show that the first page's edit cannot be undone from here; slot
    // 5 there must keep 57.
    undo->trigger();
    EXPECT_EQ(first.Model().Editor().StdTable()[5], 57);
    Drag(second, Tab, Ctrl);
    fixture.Show(LayoutSize::Key108);
    // The same action object as before: its text follows the page shown, so returning to the first
    // page brings that page's step back.
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Caps onto Ctrl"));
    undo->trigger();
    EXPECT_EQ(first.Model().Editor().StdTable(), FactoryStdTable);
    // Both pages changed slot 5, the first to 57 and the second to 43, so a shared table or
    // history would show up in this value.
    EXPECT_EQ(second.Model().Editor().StdTable()[5], 43);
}

// A pick in the Fn layer of a key without an Fn function is refused at once,
// in the words a drop of it would get; a key with one is picked.
struct PickCase {
    const char* Name;
    std::vector<Step> Steps;
    // The index is checked against the gesture and against the marks on the upper keys, which have
    // to agree.
    int Picked;        // afterwards, -1 for none
    const char* Line;  // the hint line's text afterwards; nullptr: the pick's own words
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.Name; }

class Picking : public testing::TestWithParam<PickCase> {};

TEST_P(Picking, RefusesAKeyNoDropCouldTakeFrom) {
    const PickCase& c = GetParam();
    WindowFixture fixture;
    fixture.Show(K108);
    Session session{fixture};
    for (const Step& step : c.Steps) step(session);
    LayoutPage& page = fixture.Shown();
    EXPECT_EQ(page.Gesture().PickedKey(), c.Picked);
    // Also finds a mark that stayed on a key whose pick was ended by a refused one.
    for (int i = 0; i < RemapKeyCount; ++i) EXPECT_EQ(page.BeforeKeys().IsPicked(i), i == c.Picked) << i;
    const std::string line = page.HintLine()->text().toStdString();
    // With a line given the text must match to the letter. Otherwise the pick was accepted and
    // just the ending is checked, as the text begins with the name of the picked key.
    if (c.Line != nullptr)
        EXPECT_EQ(line, c.Line);
    else
        EXPECT_TRUE(line.ends_with("Escape cancels.")) << line;
    // Picking alone must not edit, and neither may a click on a lower key after a refused pick.
    EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
}

constexpr const char* QRefused = "Q has no Fn-layer function (no picture) to give; nothing was changed.";

// Picking F9 and then Q in the Fn layer ends with -1 and not with F9, so a refused pick also drops
// the earlier one. When a lower key is clicked after that refusal, the line asks for a pick first
// and no longer shows the refusal. Q is accepted in the standard layer, which ties the refusal to
// the Fn layer and not to the key.
INSTANTIATE_TEST_SUITE_P(
    Picks, Picking,
    testing::Values(
        // clang-format off
        PickCase{"FnKeyWithoutFunction", {FnLayer, ClickUpper(Q)}, -1, QRefused},
        PickCase{"FnKeyWithoutFunctionByKeyboard", {FnLayer, KeyOn(KeyGroup::Before, Q, Qt::Key_Return)}, -1,
                 QRefused},
        PickCase{"FnKeyWithoutFunctionEndsAnEarlierPick", {FnLayer, ClickUpper(F9), ClickUpper(Q)}, -1, QRefused},
        PickCase{"FnKeyWithoutFunctionThenDrop", {FnLayer, ClickUpper(Q), ClickLower(A)}, -1,
                 "Pick a key of the upper keyboard first: click it, or press Space or Enter on it."},
        PickCase{"FnKeyWithFunction", {FnLayer, ClickUpper(F9)}, F9, nullptr},
        PickCase{"StdKeyWithoutFunction", {ClickUpper(Q)}, Q, nullptr}),
    // clang-format on
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.Name); });

// Starts on one key of one keyboard, presses the keys in order and names the key that should have
// the focus at the end.
struct FocusCase {
    const char* Name;
    LayoutSize Size;
    KeyGroup Group;
    int Start;
    std::vector<Qt::Key> Keys;
    int Expected;
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.Name; }

class KeyFocus : public testing::TestWithParam<FocusCase> {};

TEST_P(KeyFocus, ArrowsMoveByGeometryWithinTheGroup) {
    const FocusCase& c = GetParam();
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(c.Size);
    KeyboardView& view = page.Keys(c.Group);
    view.SetFocusKey(c.Start, Qt::OtherFocusReason);
    // The focused widget is looked up again for each press, as it is for a real keyboard. If an
    // arrow moved the focus out of the group, the next press would follow it there, and the check
    // below would report the wrong widget.
    for (Qt::Key pressed : c.Keys) QTest::keyClick(QApplication::focusWidget(), pressed);
    EXPECT_EQ(QApplication::focusWidget(), &view)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "none");
    EXPECT_EQ(view.FocusKey(), c.Expected)
        << (view.FocusKey() >= 0 ? view.Name(view.FocusKey()).toStdString() : "no focus key");
    // Moving the focus must not count as a drop or an edit.
    EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
}

// Two presses of Up from Q reach F1 on the full size by way of the number row. With the function
// row hidden the same two presses end on the 2 key, because the second finds no shown row above.
// UpFromSpace goes up and down again and must be back on Space, whichever key it passed in
// between.
INSTANTIATE_TEST_SUITE_P(
    Moves, KeyFocus,
    // clang-format off
    testing::Values(FocusCase{"AcrossTheGapAfterF4", K108, KeyGroup::Before, F4, {Qt::Key_Right}, F5},
                    FocusCase{"BackAcrossTheGap", K108, KeyGroup::After, F5, {Qt::Key_Left}, F4},
                    FocusCase{"DownOntoAShorterRow", K108, KeyGroup::Before, Backspace, {Qt::Key_Down}, Backslash},
                    FocusCase{"UpFromSpace", K108, KeyGroup::After, Space, {Qt::Key_Up, Qt::Key_Down}, Space},
                    FocusCase{"HomeOfTheRow", K108, KeyGroup::Before, P, {Qt::Key_Home}, Tab},
                    // The row runs through the navigation block to the keypad's tall "+".
                    FocusCase{"EndOfTheRow", K108, KeyGroup::After, Q, {Qt::Key_End}, PadPlus},
                    FocusCase{"DownFromCapsRowToShift", K108, KeyGroup::Before, Caps, {Qt::Key_Down, Qt::Key_Down}, Ctrl},
                    FocusCase{"UpTwiceToTheFunctionRow", K108, KeyGroup::Before, Q, {Qt::Key_Up, Qt::Key_Up}, F1},
                    // On "61Key" the function row is hidden: the number row is the top.
                    FocusCase{"HiddenRowSkipped", LayoutSize::Key61, KeyGroup::Before, Q, {Qt::Key_Up, Qt::Key_Up},
                              Two}),
    // clang-format on
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.Name); });

TEST(KeyFocusWindow, TabGoesFromGroupToGroup) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(K108);
    KeyboardView& upper = page.BeforeKeys();
    KeyboardView& lower = page.AfterKeys();
    upper.SetFocusKey(Caps, Qt::OtherFocusReason);
    QTest::keyClick(&upper, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &lower);
    // The test does not say which key the lower keyboard picks on its first visit. It must be a
    // shown one, and it is remembered so that the return visit can be compared with it.
    const int lower_key = lower.FocusKey();
    EXPECT_TRUE(lower_key >= 0 && lower.IsShown(lower_key)) << lower_key;
    QTest::keyClick(&lower, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.Button(PageControl::ActivateNewMap));
    QTest::keyClick(page.Button(PageControl::ActivateNewMap), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &lower);
    EXPECT_EQ(lower.FocusKey(), lower_key) << "the lower keyboard keeps its focus key";
    // The upper keyboard keeps its own focus key while the focus is elsewhere.
    EXPECT_EQ(upper.FocusKey(), Caps);
}

// On every size Tab goes round: upper keys, lower keys, the two commands,
// the layer radio checked, the size radio checked, and back; Shift+Tab the
// other way. Inert buttons and the status line are no stops.
TEST(KeyFocusWindow, TabGoesRoundEverySize) {
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        // A new window for each size, so that neither the focus nor the layer chosen in the last
        // round carries over.
        WindowFixture fixture;
        LayoutPage& page = fixture.Show(info.Size);
        // Tab stops at the checked radio of a group, so choosing the Fn layer moves that stop to
        // the button listed below.
        Click(page.Button(PageControl::FnLayer));
        // The upper keyboard stands at both ends, so the last Tab has to close the circle.
        const std::vector<QWidget*> round = {&page.BeforeKeys(),
                                             &page.AfterKeys(),
                                             page.Button(PageControl::ActivateNewMap),
                                             page.Button(PageControl::RestoreStandardMap),
                                             page.Button(PageControl::FnLayer),
                                             fixture.Window->SizeRadio(info.Size),
                                             &page.BeforeKeys()};
        page.BeforeKeys().SetFocusKey(Caps, Qt::OtherFocusReason);
        // Starts at 1 because the focus was already put on stop 0 by hand.
        for (std::size_t i = 1; i < round.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), round[i]) << "stop " << i;
        }
        // The test comes before the decrement, so with seven entries the body sees 5 down to 0 and
        // the unsigned index is not used after wrapping. The walk starts on the last entry, which
        // is the upper keyboard again, where the forward round ended.
        for (std::size_t i = round.size() - 1; i-- > 0;) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), round[i]) << "back to stop " << i;
        }
    }
}

}  // namespace
