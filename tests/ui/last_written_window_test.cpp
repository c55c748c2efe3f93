// The window's side of the record of writes: what Activate and Restore
// record, the line that says what was last written, and File > Open Last
// Written Map after a restart.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

#include <filesystem>
#include <fstream>
#include <functional>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/key_gesture.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/page_builder.h"
#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string Activated = "启用新布局成功!\n标准层。";
const std::string ActivatedFn = "启用新布局成功!\nFn 层。";
const std::string Restored = "恢复标准布局成功!";
const std::string NotFound = "未找到设备!";

int Key(const char* label) { return KeyMapIndexOfLabel(PageRemapKeys(), label); }

QAction* FileAction(MainWindow& window, const QString& text) {
    return MenuAction(window, QStringLiteral("&File"), text);
}

// Until the window has drawn itself and read its records.
bool WaitForLastWritten(MainWindow& window) {
    return QTest::qWaitFor([&window] { return window.LastWrittenShown(); }, 5000);
}

// A state folder of the test's own, through XDG_STATE_HOME as the program
// finds it; put back afterwards.
class LastWrittenWindow : public testing::Test {
protected:
    std::string Record(const char* name) const { return (m_Folder.Path() / "state" / "quillo" / name).string(); }
    static LastWrittenKey DefaultKey(bool fn) { return {0x0C45, 0x7908, fn, SimulatedKeyboard::KeyboardPlace, true}; }
    LastWrittenStore Store() const { return LastWrittenStore((m_Folder.Path() / "state" / "quillo").string()); }

    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

// The issue's own story, on every size: edits, Activate in both layers, a
// restart, Open Last Written Map, Activate again: the keyboard gets the same
// two tables.
TEST_F(LastWrittenWindow, AfterARestartTheLastWrittenMapReachesTheKeyboardAgain) {
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        fs::remove_all(m_Folder.Path() / "state");
        std::vector<KeyCodeTable> first;
        {
            WindowFixture fixture;
            LayoutPage& page = fixture.Show(info.Size);
            // Keys that every size shows.
            ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);
            ASSERT_EQ(page.DropKey(Key("B"), {Key("A")}, true), DropResult::Applied);
            ASSERT_EQ(page.DropKey(Key("7"), {Key("9")}, false), DropResult::Applied);
            Click(page.Button(PageControl::ActivateNewMap));
            Click(page.Button(PageControl::FnLayer));
            ASSERT_EQ(page.DropKey(Key("W"), {Key("Right Alt")}, false), DropResult::Applied);
            ASSERT_EQ(page.DropKey(Key("1"), {Key("Q")}, false), DropResult::Applied);
            Click(page.Button(PageControl::ActivateNewMap));
            EXPECT_EQ(fixture.Prompter.Messages, (std::vector<std::string>{Activated, ActivatedFn}));
            first = fixture.Keyboard.Tables();
            ASSERT_EQ(first.size(), 2u);
            EXPECT_EQ(first[0], page.Model().Editor().StdTable());
            EXPECT_EQ(first[1], page.Model().Editor().FnTable());
            EXPECT_NE(first[0], FactoryStdTable);
            EXPECT_NE(first[1], FactoryFnTable);
        }
        // A restart: the page starts from the factory tables, as ever.
        WindowFixture fixture;
        ASSERT_TRUE(WaitForLastWritten(*fixture.Window));
        LayoutPage& page = fixture.Show(info.Size);
        EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
        EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
        const std::string time = FormatLocalMinute(Store().Read(DefaultKey(false)).Record.WrittenAt);
        const std::string fn_time = FormatLocalMinute(Store().Read(DefaultKey(true)).Record.WrittenAt);
        EXPECT_EQ(page.HintLine()->text().toStdString(),
                  "上次写入键盘：标准层，" + std::string(SizeCaption(info.Size)) + "，" + time + "；Fn 层，" +
                      std::string(SizeCaption(info.Size)) + "，" + fn_time);

        QAction* open_last = FileAction(*fixture.Window, QStringLiteral("Open &Last Written Map"));
        ASSERT_NE(open_last, nullptr);
        const int steps = page.Model().UndoStack().count();
        open_last->trigger();
        EXPECT_EQ(page.Model().UndoStack().count(), steps + 1) << "one undo step";
        for (const PageControl layer : {PageControl::StdLayer, PageControl::FnLayer}) {
            EXPECT_FALSE(page.Button(layer)->text().endsWith(QStringLiteral(" *")))
                << "a layer as last written has nothing left to write";
        }
        EXPECT_EQ(page.Model().Editor().StdTable(), first[0]);
        EXPECT_EQ(page.Model().Editor().FnTable(), first[1]);
        EXPECT_EQ(page.AfterKeys().Caption(Key("Ctrl")), QStringLiteral("Caps"));

        Click(page.Button(PageControl::ActivateNewMap));
        Click(page.Button(PageControl::FnLayer));
        Click(page.Button(PageControl::ActivateNewMap));
        EXPECT_EQ(fixture.Keyboard.Tables(), first);
        EXPECT_TRUE(fixture.Prompter.Messages == (std::vector<std::string>{Activated, ActivatedFn}));

        page.Model().UndoStack().undo();
        EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
        EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
    }
}

TEST_F(LastWrittenWindow, TheRecordsAreReadBeforeTheFirstPaint) {
    ASSERT_EQ(Store().Record(DefaultKey(false), SaveKeyMap(RemapEditor(PageRemapKeys()), KeyMapLayers::StdOnly),
                             "61Key"),
              std::nullopt);
    SimulatedKeyboard keyboard(false);
    RecordingPrompter prompter;
    MainWindow window(keyboard, &prompter);
    LayoutPage& page = window.Page(window.ShownSize());
    // Read when the window is made, so that its first frame is its final one.
    EXPECT_TRUE(window.LastWrittenShown());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(page.HintLine()->text().startsWith(QStringLiteral("上次写入键盘：标准层，61Key，")))
        << page.HintLine()->text().toStdString();
    window.show();
    ASSERT_TRUE(WaitForLastWritten(window));
    // How to edit stays at hand.
    EXPECT_EQ(page.HintLine()->toolTip(), IdleHint());
    // A pick takes the line; cancelling it gives the record back.
    ClickKey(page.BeforeKeys(), Key("Caps"));
    EXPECT_TRUE(page.HintLine()->text().startsWith(QStringLiteral("Caps picked")));
    page.Gesture().CancelPick();
    EXPECT_TRUE(page.HintLine()->text().startsWith(QStringLiteral("上次写入键盘：")));
}

TEST_F(LastWrittenWindow, EachWriteUpdatesTheRecordAndTheLine) {
    WindowFixture fixture;
    ASSERT_TRUE(WaitForLastWritten(*fixture.Window));
    LayoutPage& page = fixture.Show(LayoutSize::Key98);
    EXPECT_EQ(page.HintLine()->text().toStdString(), NothingWrittenRecorded);

    // Nothing reaches the keyboard: nothing recorded.
    fixture.Keyboard.Unplug();
    ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);
    Click(page.Button(PageControl::ActivateNewMap));
    Click(page.Button(PageControl::RestoreStandardMap));
    EXPECT_EQ(fixture.Prompter.Messages, (std::vector<std::string>{NotFound, NotFound}));
    EXPECT_EQ(Store().Read(DefaultKey(false)).State, LastWrittenLookup::Kind::None);
    EXPECT_EQ(page.HintLine()->text().toStdString(), NothingWrittenRecorded);

    fixture.Keyboard.Plug();
    Click(page.Button(PageControl::ActivateNewMap));
    LastWrittenLookup lookup = Store().Read(DefaultKey(false));
    ASSERT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
    EXPECT_EQ(lookup.Record.Size, "98Key");
    RemapEditor replay(PageRemapKeys());
    ASSERT_EQ(LoadKeyMapFile(lookup.Record.MapPath, replay), std::nullopt);
    EXPECT_EQ(replay.StdTable(), fixture.Keyboard.Tables().back());
    EXPECT_TRUE(page.HintLine()->text().startsWith(QStringLiteral("上次写入键盘：标准层，98Key，")));

    // Restore records the factory standard layer it wrote, in any layer
    // selected; the Fn layer's record is its own.
    Click(page.Button(PageControl::FnLayer));
    ASSERT_EQ(page.DropKey(Key("F9"), {Key("F10")}, false), DropResult::Applied);
    Click(page.Button(PageControl::RestoreStandardMap));
    EXPECT_EQ(fixture.Keyboard.Tables().back(), FactoryStdTable);
    lookup = Store().Read(DefaultKey(false));
    ASSERT_EQ(lookup.State, LastWrittenLookup::Kind::Found);
    EXPECT_TRUE(lookup.Record.Map.Std.empty());
    EXPECT_EQ(Store().Read(DefaultKey(true)).State, LastWrittenLookup::Kind::None);

    // A write that fails partway marks the record; the line says so.
    // (writes are counted over the keyboard's life: the second of the next three)
    fixture.Keyboard.Fail(SimStep::FeatureWrite, static_cast<int>(fixture.Keyboard.Reports().size()) + 2);
    Click(page.Button(PageControl::StdLayer));
    Click(page.Button(PageControl::ActivateNewMap));
    lookup = Store().Read(DefaultKey(false));
    EXPECT_TRUE(lookup.Record.Uncertain);
    EXPECT_TRUE(lookup.Record.Map.Std.empty());
    EXPECT_TRUE(page.HintLine()->text().endsWith(
        QString::fromUtf8(LastWrittenUncertain.data(), static_cast<qsizetype>(LastWrittenUncertain.size()))))
        << page.HintLine()->text().toStdString();
}

TEST_F(LastWrittenWindow, ARecordThatCannotBeKeptLeavesTheSuccessAndIsLogged) {
    m_Folder.Write("state", "a file where the state folder goes");
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    Click(page.Button(PageControl::ActivateNewMap));
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{Activated});
    EXPECT_EQ(fixture.Keyboard.Tables().size(), 1u);
    EXPECT_NE(page.Writes().StatusLogText().find(FillTemplate(RecordNotKeptStatus, {""})), std::string::npos)
        << page.Writes().StatusLogText();
}

// An old record that cannot be marked unfinished (here the ids' record of an
// older Quillo, which the only keyboard inherits: its meta file is a folder
// with a file in it, which not even root can replace): Activate asks
// before sending anything, and sends only when told to write anyway.
TEST_F(LastWrittenWindow, AnOldRecordThatCannotBeMarkedStopsTheWriteUntilTheUserSaysWriteAnyway) {
    const fs::path blocked = Record("0c45-7908-std.meta.json");
    fs::create_directories(blocked);
    fs::permissions(blocked.parent_path(), fs::perms::owner_all);
    std::ofstream(blocked / "inside") << "x";
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);

    Click(page.Button(PageControl::ActivateNewMap));
    ASSERT_EQ(fixture.Prompter.Questions.size(), 1u);
    EXPECT_EQ(fixture.Prompter.Questions[0].rfind("写入记录无法更新: ", 0), 0u) << fixture.Prompter.Questions[0];
    EXPECT_NE(fixture.Prompter.Questions[0].find(blocked.string()), std::string::npos) << fixture.Prompter.Questions[0];
    EXPECT_EQ(fixture.Prompter.ProceedButtons, std::vector<std::string>{std::string(WriteAnywayButton)});
    EXPECT_TRUE(fixture.Keyboard.Reports().empty()) << "a report went out before the answer";
    EXPECT_TRUE(fixture.Prompter.Messages.empty());
    EXPECT_NE(page.Writes().StatusLogText().find(UploadOutcomeMessage(UploadOutcome::RecordNotMarked)),
              std::string::npos)
        << page.Writes().StatusLogText();
    EXPECT_TRUE(page.Model().HasUnsafeEdits()) << "the edits count as written";

    fixture.Prompter.Answers.push_back(true);
    Click(page.Button(PageControl::ActivateNewMap));
    EXPECT_EQ(fixture.Prompter.Questions.size(), 2u);
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{Activated});
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    EXPECT_EQ(fixture.Keyboard.Tables()[0], page.Model().Editor().StdTable());
    // The keyboard's own record could be kept, and names the map written.
    EXPECT_EQ(Store().Read(DefaultKey(false)).Record.MapText, SaveKeyMap(page.Model().Editor(), KeyMapLayers::StdOnly));
}

// The question is opened, not waited for in a loop of its own: until it is
// answered, no other command writes (a screen reader's action reaches
// buttons the box holds off), Quit asks nothing more, and the answer writes
// the table of the press that asked.
TEST_F(LastWrittenWindow, WhileTheQuestionIsOpenNoSecondCommandWrites) {
    const fs::path blocked = Record("0c45-7908-std.meta.json");
    fs::create_directories(blocked);
    std::ofstream(blocked / "inside") << "x";
    const std::string waiting = "一个问题还在等待回答，键盘没有写入。请先回答问题。";
    struct SecondPress {
        const char* Name;
        std::function<void(WindowFixture&)> Press;
    };
    const SecondPress presses[] = {
        {"Activate again", [](WindowFixture& f) { Click(f.Shown().Button(PageControl::ActivateNewMap)); }},
        {"Restore Standard Map", [](WindowFixture& f) { Click(f.Shown().Button(PageControl::RestoreStandardMap)); }},
        {"Restore Factory Fn Layer",
         [](WindowFixture& f) {
             MenuAction(*f.Window, QStringLiteral("&Keyboard"), QStringLiteral("Restore Factory Fn Layer"))->trigger();
         }},
        {"Activate on another page",
         [](WindowFixture& f) { Click(f.Show(LayoutSize::Key108).Button(PageControl::ActivateNewMap)); }},
    };
    for (const bool write_anyway : {true, false}) {
        for (const SecondPress& second : presses) {
            SCOPED_TRACE(std::string(second.Name) + (write_anyway ? ", then Write Anyway" : ", then Cancel"));
            WindowFixture fixture;
            fixture.Prompter.HoldQuestions = true;
            LayoutPage& page = fixture.Show(LayoutSize::Key87);
            ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);
            const KeyCodeTable pressed = page.Model().Editor().StdTable();
            Click(page.Button(PageControl::ActivateNewMap));
            ASSERT_EQ(fixture.Prompter.Open.size(), 1u);
            // Edits made meanwhile are not what the open question is about.
            ASSERT_EQ(page.DropKey(Key("Tab"), {Key("Esc")}, false), DropResult::Applied);

            second.Press(fixture);
            EXPECT_EQ(fixture.Prompter.Questions.size(), 1u);
            EXPECT_TRUE(fixture.Keyboard.Reports().empty());
            EXPECT_EQ(fixture.Shown().HintLine()->text().toStdString(), waiting);
            fixture.Window->reject();
            EXPECT_EQ(fixture.Prompter.Questions.size(), 1u) << "Quit asked while the question was open";
            EXPECT_TRUE(fixture.Window->isVisible());

            fixture.Prompter.Answer(write_anyway);
            EXPECT_FALSE(fixture.Prompter.Asking());
            if (write_anyway) {
                ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
                EXPECT_EQ(fixture.Keyboard.Tables()[0], pressed);
                EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{Activated});
            } else {
                EXPECT_TRUE(fixture.Keyboard.Reports().empty());
                EXPECT_TRUE(fixture.Prompter.Messages.empty());
            }
        }
    }
}

TEST_F(LastWrittenWindow, WithoutAUsableRecordOpenLastWrittenMapChangesNothing) {
    // A damaged standard-layer record: ignored, and said in the status log.
    ASSERT_EQ(Store().Record(DefaultKey(false), SaveKeyMap(RemapEditor(PageRemapKeys()), KeyMapLayers::StdOnly), ""),
              std::nullopt);
    std::ofstream(Record("0c45-7908-simulated-usb-0:1-std.meta.json")) << "{\"format\": \"quillo-last-written\"";
    WindowFixture fixture;
    ASSERT_TRUE(WaitForLastWritten(*fixture.Window));
    LayoutPage& page = fixture.Shown();
    EXPECT_EQ(page.HintLine()->text().toStdString(), NothingWrittenRecorded);
    EXPECT_NE(page.Writes().StatusLogText().find(FillTemplate(RecordIgnoredStatus, {""})), std::string::npos)
        << page.Writes().StatusLogText();
    // Said before the page was built: its log edit gets the line when it is made.
    page.EnsureHiddenControls();
    const auto* log_edit = page.findChild<QPlainTextEdit*>();
    ASSERT_NE(log_edit, nullptr);
    EXPECT_TRUE(log_edit->toPlainText().contains(QString::fromStdString(FillTemplate(RecordIgnoredStatus, {""}))));

    ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);
    const RemapEdits before = page.Model().Editor().Edits();
    const int steps = page.Model().UndoStack().count();
    EXPECT_FALSE(fixture.Window->OpenLastWrittenMap());
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{std::string(NoLastWrittenMapMessage)});
    EXPECT_EQ(page.Model().Editor().Edits(), before);
    EXPECT_EQ(page.Model().UndoStack().count(), steps);
}

TEST_F(LastWrittenWindow, ALayerWithoutARecordKeepsThePagesEdits) {
    RemapEditor written(PageRemapKeys());
    ASSERT_EQ(written.Drop(Layer::Fn, Key("F9"), Key("Pause")), DropResult::Applied);
    ASSERT_EQ(Store().Record(DefaultKey(true), SaveKeyMap(written, KeyMapLayers::FnOnly), "120Key"), std::nullopt);

    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    ASSERT_EQ(page.DropKey(Key("Caps"), {Key("Ctrl")}, false), DropResult::Applied);
    const KeyCodeTable std_before = page.Model().Editor().StdTable();
    ASSERT_TRUE(fixture.Window->OpenLastWrittenMap());
    EXPECT_EQ(page.Model().Editor().StdTable(), std_before);
    EXPECT_EQ(page.Model().Editor().FnTable(), written.FnTable());
    EXPECT_TRUE(fixture.Prompter.Messages.empty());
}

}  // namespace
