// Nothing is lost without asking: every way of quitting asks first while a
// page holds edits that were neither written into the keyboard nor saved,
// and Escape during a drag ends the drag, not the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUndoStack>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/key_gesture.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

constexpr int F9 = 9, Tab = 37, Caps = 51, A = 52, Ctrl = 76, Pause = 103;


// Keys go to the active window, as on a desktop.
void Activate(WindowFixture& fixture) {
    fixture.Window->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(fixture.Window.get());
}

enum class QuitWay { FileQuit, CtrlQ, Escape, CloseButton };

const std::pair<QuitWay, const char*> QuitWays[] = {
    {QuitWay::FileQuit, "File > Quit"},
    {QuitWay::CtrlQ, "Ctrl+Q"},
    {QuitWay::Escape, "Escape"},
    {QuitWay::CloseButton, "closing the window"},
};

void Quit(WindowFixture& fixture, QuitWay way) {
    switch (way) {
    case QuitWay::FileQuit:
        MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Quit"))->trigger();
        break;
    case QuitWay::CtrlQ:
        Activate(fixture);
        QTest::keyClick(&fixture.Shown().AfterKeys(), Qt::Key_Q, Qt::ControlModifier);
        break;
    case QuitWay::Escape: QTest::keyClick(&fixture.Shown().AfterKeys(), Qt::Key_Escape); break;
    case QuitWay::CloseButton: fixture.Window->close(); break;
    }
}

// The record of writes in a folder of the test's own, so that Open Last
// Written Map finds only what the case wrote.
class Quitting : public testing::Test {
protected:
    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

using Step = std::function<void(WindowFixture&, const ScratchFolder&)>;

void Press(WindowFixture& f, PageControl control) { Click(f.Shown().Button(control)); }

const Step DropCapsOnCtrl = [](WindowFixture& f, const ScratchFolder&) { Drag(f.Shown(), Caps, Ctrl); };
const Step DropTabOnA = [](WindowFixture& f, const ScratchFolder&) { Drag(f.Shown(), Tab, A); };
const Step FnDropF9OnPause = [](WindowFixture& f, const ScratchFolder&) {
    Press(f, PageControl::FnLayer);
    Drag(f.Shown(), F9, Pause);
};
const Step ActivateNewMap = [](WindowFixture& f, const ScratchFolder&) { Press(f, PageControl::ActivateNewMap); };
const Step RestoreStandardMap = [](WindowFixture& f, const ScratchFolder&) {
    Press(f, PageControl::RestoreStandardMap);
};
const Step Unplug = [](WindowFixture& f, const ScratchFolder&) { f.Keyboard.Unplug(); };
const Step Undo = [](WindowFixture& f, const ScratchFolder&) { f.Shown().Model().UndoStack().undo(); };
const Step RevertPage = [](WindowFixture& f, const ScratchFolder&) { f.Shown().RevertPage(); };
const Step SaveMap = [](WindowFixture& f, const ScratchFolder& folder) {
    ASSERT_TRUE(f.Window->SaveMapTo(folder.File("saved.json")));
};
const Step OpenMap = [](WindowFixture& f, const ScratchFolder& folder) {
    ASSERT_TRUE(f.Window->OpenMapFrom(
        folder.Write("map.json",
                     R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}, "fn": {"Pause": "F9"}})")));
};
const Step OpenLastWrittenMap = [](WindowFixture& f, const ScratchFolder&) {
    ASSERT_TRUE(f.Window->OpenLastWrittenMap());
};
Step ShowSize(LayoutSize size) {
    return [=](WindowFixture& f, const ScratchFolder&) { f.Show(size); };
}

// Every way of quitting, from a page without edits, with edits, with edits
// written and with edits saved; the question's two answers.
TEST_F(Quitting, EachWayAsksOnlyWhileEditsWouldBeLost) {
    struct State {
        const char* Name;
        std::vector<Step> Steps;
        bool Asked;
    };
    const State states[] = {
        {"no edits", {}, false},
        {"unsaved edits", {DropCapsOnCtrl}, true},
        {"written edits", {DropCapsOnCtrl, ActivateNewMap}, false},
        {"saved edits", {DropCapsOnCtrl, SaveMap}, false},
    };
    for (const auto& [way, way_name] : QuitWays) {
        for (const State& state : states) {
            for (const bool answer_quit : {false, true}) {
                if (!state.Asked && answer_quit) continue;  // nothing to answer
                SCOPED_TRACE(std::string(way_name) + ", " + state.Name + (answer_quit ? ", Quit" : ", Cancel"));
                WindowFixture fixture;
                for (const Step& step : state.Steps) step(fixture, m_Folder);
                const RemapEdits before = fixture.Shown().Model().Editor().Edits();
                fixture.Prompter.Answers.push_back(answer_quit);
                Quit(fixture, way);
                ASSERT_EQ(fixture.Prompter.Questions.size(), state.Asked ? 1u : 0u);
                const bool closed = !state.Asked || answer_quit;
                EXPECT_EQ(fixture.Window->isVisible(), !closed);
                if (state.Asked) {
                    EXPECT_EQ(fixture.Prompter.ProceedButtons[0], "退出");
                    // Cancel keeps every edit.
                    EXPECT_EQ(fixture.Shown().Model().Editor().Edits(), before);
                }
            }
        }
    }
}

// What counts as safe: the state of a layer last written, both layers last
// saved or opened, a layer taken from the record of writes; undo back to it
// is safe again. The question names the sizes with edits at risk.
TEST_F(Quitting, AsksWhenAPageDiffersFromWhatWasLastMadeSafe) {
    struct SafetyCase {
        const char* Name;
        std::vector<Step> Steps;
        const char* Named;  // the sizes the question names; nullptr: not asked
    };
    const SafetyCase cases[] = {
        {"a drop taken back", {DropCapsOnCtrl, Undo}, nullptr},
        {"a written drop taken back", {DropCapsOnCtrl, ActivateNewMap, Undo}, "120Key"},
        {"the standard layer written, an Fn drop after", {DropCapsOnCtrl, ActivateNewMap, FnDropF9OnPause}, "120Key"},
        {"the Fn layer written over unwritten standard edits",
         {DropCapsOnCtrl, FnDropF9OnPause, ActivateNewMap},
         "120Key"},
        {"both layers written", {DropCapsOnCtrl, ActivateNewMap, FnDropF9OnPause, ActivateNewMap}, nullptr},
        {"a write that found no keyboard", {Unplug, DropCapsOnCtrl, ActivateNewMap}, "120Key"},
        {"a standard edit restored", {DropCapsOnCtrl, RestoreStandardMap}, nullptr},
        {"restored with an unwritten Fn edit", {FnDropF9OnPause, RestoreStandardMap}, "120Key"},
        {"saved, then another drop", {DropCapsOnCtrl, SaveMap, DropTabOnA}, "120Key"},
        {"saved, another drop taken back", {DropCapsOnCtrl, SaveMap, DropTabOnA, Undo}, nullptr},
        {"a map opened", {OpenMap}, nullptr},
        {"a map opened, the page reverted", {OpenMap, RevertPage}, "120Key"},
        {"edits on the pages not shown",
         {ShowSize(LayoutSize::Key87), DropCapsOnCtrl, ShowSize(LayoutSize::Key61), DropTabOnA,
          ShowSize(LayoutSize::Key120)},
         "87Key, 61Key"},
        {"the last written map opened after a revert",
         {DropCapsOnCtrl, ActivateNewMap, RevertPage, OpenLastWrittenMap},
         nullptr},
        {"the last written standard layer opened over an Fn edit",
         {DropCapsOnCtrl, ActivateNewMap, FnDropF9OnPause, OpenLastWrittenMap},
         "120Key"},
    };
    for (const SafetyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(m_Folder.Path() / "state");
        WindowFixture fixture;
        for (const Step& step : c.Steps) step(fixture, m_Folder);
        Quit(fixture, QuitWay::FileQuit);
        if (c.Named == nullptr) {
            EXPECT_TRUE(fixture.Prompter.Questions.empty()) << fixture.Prompter.Questions.front();
            EXPECT_FALSE(fixture.Window->isVisible());
        } else {
            ASSERT_EQ(fixture.Prompter.Questions.size(), 1u);
            EXPECT_EQ(fixture.Prompter.Questions[0].rfind(std::string(c.Named) + " 上的编辑", 0), 0u)
                << fixture.Prompter.Questions[0];
            EXPECT_TRUE(fixture.Window->isVisible());
        }
    }
}

// While the mouse button is held the key goes to the focus widget, the upper
// keyboard, which passes Escape on to the window.
TEST_F(Quitting, EscapeDuringADragEndsTheDragAndTheReleaseDropsNothing) {
    WindowFixture fixture;
    Activate(fixture);
    LayoutPage& page = fixture.Shown();
    Drag(page, Tab, A);  // an edit: were Escape taken for quitting, the window would ask
    const RemapEdits before = page.Model().Editor().Edits();
    const int steps = page.Model().UndoStack().count();

    KeyboardView& upper = page.BeforeKeys();
    const QPoint over_ctrl = upper.mapFromGlobal(CentreOf(page.AfterKeys(), Ctrl));
    QTest::mousePress(&upper, Qt::LeftButton, {}, upper.KeyRect(Caps).center());
    QTest::mouseMove(&upper, over_ctrl);
    ASSERT_TRUE(page.Gesture().IsDragActive());
    ASSERT_EQ(QApplication::focusWidget(), &upper);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(page.Gesture().IsDragActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the drag cursor is gone";
    QTest::mouseRelease(&upper, Qt::LeftButton, {}, over_ctrl);

    EXPECT_EQ(page.Model().Editor().Edits(), before);
    EXPECT_EQ(page.Model().UndoStack().count(), steps);
    EXPECT_TRUE(fixture.Window->isVisible());
    EXPECT_TRUE(fixture.Prompter.Questions.empty());
    // Cancelled over the key it started from, the release picks nothing either.
    QTest::mousePress(&upper, Qt::LeftButton, {}, upper.KeyRect(Caps).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseRelease(&upper, Qt::LeftButton, {}, upper.KeyRect(Caps).center());
    EXPECT_EQ(page.Gesture().PickedKey(), -1);
    EXPECT_FALSE(upper.IsDown(Caps));
    // The next drag drops as ever.
    Drag(page, Caps, Ctrl);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
}

}  // namespace
