/*
 * Drives the key map window as a user does, by menu, mouse drags and layer buttons, and checks
 * what it shows, saves, opens and sends. The file chooser replays queued paths, the prompter
 * records messages and the keyboard records the tables it is sent. Paths must therefore be queued
 * before the menu action that asks for them. Edits live in a page's model, one set for each layout
 * size, and cover a standard and an Fn layer; activating sends the layer that is shown. Saved maps
 * are compared with the command line's result, and failed opens and saves must leave the page's
 * edits alone.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "device/table_log.h"
#include "support/exit_code.h"
#include "tests/scratch_folder.h"
#include "tests/special_files.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

// Positions of keys on the page, as Drag, Drop and AfterKeys take them. The tables are ordered
// differently: a drop on Ctrl, 76 here, changes entry 5 of the standard table.
constexpr int Esc = 0, F1 = 1, F2 = 2, F9 = 9, Tab = 37, Caps = 51, A = 52, C = 67, B = 69, Ctrl = 76, Fn = 83,
              Pad7 = 88, Pad9 = 90, Pause = 103;
// The picture a key shows once it is remapped to F9 on the Fn layer; a key without one reports -1.
constexpr int F9Picture = 153;

const QColor Red(255, 0, 0);


QColor TextColour(LayoutPage& page, int index) { return page.AfterKeys().TextColour(index); }

TEST(KeyMapWindow, FileMenuComesBeforeEditAndHelpWithTheUsualShortcuts) {
    WindowFixture fixture;
    QStringList titles;
    // Collected in order and compared as a whole list, so a menu that is moved, added or renamed
    // fails.
    for (QAction* action : fixture.Window->findChild<QMenuBar*>()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                   QStringLiteral("&Keyboard"), QStringLiteral("&Help")}));
    QAction* open = MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Open Map..."));
    QAction* save = MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Save Map..."));
    // Both are dereferenced next, so a missing action must end the test here.
    ASSERT_TRUE(open && save);
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    ASSERT_TRUE(MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Quit")));

    // Cancelled dialogs change nothing and say nothing.
    open->trigger();
    // No answers are queued, so both choosers come back cancelled. The count of 2 proves that they
    // were opened, without which the silence would mean nothing.
    save->trigger();
    EXPECT_EQ(fixture.Chooser.Asked, 2);
    EXPECT_TRUE(fixture.Prompter.Messages.empty());
}

// A map saved from the window after real drags, applied from the command
// line, gives the tables the window sends.
TEST(KeyMapWindow, SavedMapAppliedFromTheCommandLineGivesTheWindowsTables) {
    // The same edits reach a table by two routes: the window's own activation, and a saved file
    // applied by the command. The drags include an overwritten key, both layers and a key that has
    // become Fn, where the routes could differ.
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    // The second key takes over what the first one does, as the later drag of Tab onto Ctrl shows.
    Drag(page, Caps, Ctrl);
    Drag(page, Pad7, Pad9);
    Drag(page, A, B);
    Drag(page, B, C);
    Drag(page, Tab, Ctrl);  // overwrites Caps
    // Drags go to the layer that is shown, so these clicks decide which table the following edits
    // change.
    Click(page.Button(PageControl::FnLayer));
    Drag(page, F9, Pause);
    Drag(page, F1, A);
    Click(page.Button(PageControl::StdLayer));
    Drag(page, Fn, A);  // A now reads "Fn" and takes nothing else
    Drag(page, Caps, A);

    ScratchFolder folder;
    const std::string path = folder.File("drags.json");
    fixture.Chooser.Answers.push_back(path);
    // Saved while the standard layer is shown, yet the file must hold the Fn edits too, since both
    // layers are applied from it below.
    MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Save Map..."))->trigger();
    ASSERT_TRUE(fixture.Prompter.Messages.empty()) << fixture.Prompter.Messages.front();

    // Sends the standard layer first and the Fn layer second; the indexes into Tables() and the
    // order of the layers in the loop below depend on it.
    Click(page.Button(PageControl::ActivateNewMap));
    Click(page.Button(PageControl::FnLayer));
    Click(page.Button(PageControl::ActivateNewMap));
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 2u);
    // If the edits had been lost on both routes the tables would still agree, so they must also
    // differ from the factory ones.
    EXPECT_NE(fixture.Keyboard.Tables()[0], FactoryStdTable);
    EXPECT_NE(fixture.Keyboard.Tables()[1], FactoryFnTable);

    const std::string log = folder.File("tables.log");
    CommandPlatforms platforms{nullptr, [] { return std::make_unique<SimulatedKeyboard>(false); }, nullptr};
    // Both runs name the same log, and the second adds its line after the first.
    for (const char* layer : {"std", "fn"}) {
        std::ostringstream out;
        std::ostringstream err;
        const StartRequest request = ClassifyArguments({"apply", path, "--layer", layer, "--simulate=" + log});
        EXPECT_EQ(RunCommandRequest(request, platforms, out, err), ExitSuccess) << err.str();
    }
    EXPECT_EQ(ReadFile(log),
              TableLogLine(fixture.Keyboard.Tables()[0]) + "\n" + TableLogLine(fixture.Keyboard.Tables()[1]) + "\n");
}

TEST(KeyMapWindow, OpenMapReplacesThePagesEditsAndRepaintsItsKeys) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    // Gives both layers of the shown page an edit that the map lacks, so that replacing can be
    // told from merging.
    Drag(page, Tab, Esc);
    Click(page.Button(PageControl::FnLayer));
    Drag(page, F1, F2);
    LayoutPage& other = fixture.Window->Page(LayoutSize::Key108);
    // Edits a page that is not on screen through its model, to show later that opening a map
    // reaches the shown page alone.
    other.Model().Editor().Drop(Layer::Std, Caps, Ctrl);

    ScratchFolder folder;
    fixture.Chooser.Answers.push_back(
        folder.Write("map.json",
                     R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}, "fn": {"Pause": "F9"}})"));
    MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Open Map..."))->trigger();
    EXPECT_TRUE(fixture.Prompter.Messages.empty());

    // The Fn layer is shown: its edit is on screen; the standard layer's
    // shows when that layer is.
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl"));
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), F9Picture);
    EXPECT_TRUE(page.AfterKeys().HasPicture(Pause));
    EXPECT_EQ(TextColour(page, Pause), Red);
    // Earlier edits are gone, on screen too.
    EXPECT_EQ(page.AfterKeys().Caption(Esc), QStringLiteral("Esc"));
    // An edited key is red; one that is back to its own function must return to the palette's
    // button text colour.
    EXPECT_EQ(TextColour(page, Esc), page.AfterKeys().palette().color(QPalette::Active, QPalette::ButtonText));
    EXPECT_EQ(page.AfterKeys().PictureId(F2), -1);
    EXPECT_FALSE(page.AfterKeys().HasPicture(F2));
    EXPECT_EQ(page.ShownLayer(), Layer::Fn) << "the layer radio stays as it was";
    EXPECT_TRUE(page.Button(PageControl::FnLayer)->isChecked());

    Click(page.Button(PageControl::ActivateNewMap));
    // The expected table is the factory one with a single entry changed, so a leftover of the
    // earlier F1 to F2 drag would show up as a second difference.
    KeyCodeTable fn_table = FactoryFnTable;
    fn_table[128] = 181;
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    EXPECT_EQ(fixture.Keyboard.Tables()[0], fn_table);
    // Other pages keep their own edits.
    EXPECT_EQ(other.Model().Editor().StdTable()[5], 57);
    EXPECT_EQ(other.Model().Editor().FnTable(), FactoryFnTable);

    // The standard half of the map was loaded while its layer was hidden, so it appears with this
    // click, and the Fn layer's picture on Pause goes.
    Click(page.Button(PageControl::StdLayer));
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(TextColour(page, Ctrl), Red);
    EXPECT_EQ(page.AfterKeys().Caption(Esc), QStringLiteral("Esc"));
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), -1);
}

// A map that changes keys the shown size does not show is not opened there:
// the message names those keys and the sizes that show them.
TEST(KeyMapWindow, MapsChangingKeysTheSizeHidesAreRefused) {
    // Map holds just the layers; the test wraps them in the format and version header. Refusal is
    // the part of the message after the file's path.
    struct Case {
        LayoutSize Size;
        const char* Map;
        const char* Refusal;  // empty: opened
    };
    const Case cases[] = {
        {LayoutSize::Key61, R"("std": {"Esc": "Caps"}, "fn": {"F1": "F9"})",
         "it changes keys that 61Key does not show: Esc (shown on 120Key, 108Key, 98Key, 87Key); F1 (shown on 120Key, "
         "108Key, 98Key, 87Key). Show a size that has those keys and open the map there."},
        {LayoutSize::Key98, R"("std": {"Home": "A"})",
         "it changes keys that 98Key does not show: Home (shown on 120Key, 108Key, 87Key). Show a size that has those "
         "keys and open the map there."},
        {LayoutSize::Key98, R"("std": {"Del": "A", "Ctrl": "Caps"})", ""},
        {LayoutSize::Key120, R"("std": {"Esc": "Caps"})", ""},
    };
    // Must outlive the windows made in the loop, as the messages are compared with their English
    // text.
    const WindowTranslations english(EnglishLanguage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Map);
        // A new window for each case, so the undo counts below start from zero.
        WindowFixture fixture;
        LayoutPage& page = fixture.Show(c.Size);
        ScratchFolder folder;
        const std::string map =
            folder.Write("map.json", std::string(R"({"format": "quillo-keymap", "version": 1, )") + c.Map + "}");
        const bool opened = fixture.Window->OpenMapFrom(map);
        EXPECT_EQ(opened, std::string(c.Refusal).empty());
        if (opened) {
            EXPECT_TRUE(fixture.Prompter.Messages.empty());
            // Opening is a single undo step however many keys it changes: the map with both Del
            // and Ctrl counts one as well.
            EXPECT_EQ(page.Model().UndoStack().count(), 1);
            continue;
        }
        EXPECT_EQ(fixture.Prompter.Messages,
                  std::vector<std::string>{"The key map was not opened; the keys on the page are unchanged.\n\n" + map +
                                           ": " + c.Refusal + "\n\nCorrect the file or choose another one."});
        // One hidden key refuses the whole map, so neither layer may have been changed in part.
        EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
        EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
        EXPECT_EQ(page.Model().UndoStack().count(), 0);
    }
}

TEST(KeyMapWindow, ProblemsAreToldAndLeaveThePageAsItWas) {
    const WindowTranslations english(EnglishLanguage);
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    // An edit made beforehand, so that a page reset to the factory keys cannot pass for an
    // unchanged one.
    Drag(page, Tab, Esc);
    const KeyCodeTable before = page.Model().Editor().StdTable();

    ScratchFolder folder;
    const std::string bad =
        folder.Write("bad.json", R"({"format": "quillo-keymap", "version": 1, "std": {"Fn": "A"}})");
    // The folder in this path is not created, so reading and writing both fail with the same
    // system error.
    const std::string nowhere = folder.File("missing/map.json");
    // Used up in order: a map with a forbidden key, a file that cannot be read, then a place that
    // cannot be written.
    fixture.Chooser.Answers = {bad, nowhere, nowhere};
    fixture.Window->OpenMap();
    fixture.Window->OpenMap();
    fixture.Window->SaveMap();

    EXPECT_EQ(fixture.Prompter.Messages,
              (std::vector<std::string>{
                  "The key map was not opened; the keys on the page are unchanged.\n\n" + bad +
                      ": std[\"Fn\"]: the Fn key cannot be remapped; it must stay reachable\n\n"
                      "Correct the file or choose another one.",
                  "The key map was not opened; the keys on the page are unchanged.\n\n" + nowhere +
                      ": cannot be read: No such file or directory\n\nCorrect the file or choose another one.",
                  "The key map was not saved.\n\n" + nowhere +
                      ": cannot be written: No such file or directory\n\nChoose another folder or file name and try "
                      "again."}));
    EXPECT_EQ(page.Model().Editor().StdTable(), before);
    EXPECT_EQ(page.AfterKeys().Caption(Esc), QStringLiteral("Tab"));
    EXPECT_EQ(TextColour(page, Esc), Red);
}

// File > Save Map puts a new file in the old one's place, so it refuses what
// that would turn into something else, as Export Picture does: the target
// and the page's unsaved edits stay as they were.
TEST(KeyMapWindow, SaveMapRefusesWhatItWouldReplaceWithAnotherKindOfFile) {
    // Make creates the obstacle under the given name and returns its path; Said is the reason
    // expected for it.
    struct Case {
        const char* Name;
        std::string (*Make)(const ScratchFolder&, const std::string&);
        std::string Said;  // after "PATH: "
        bool NeedsRoot;
    };
    const std::string not_regular = "is not a regular file (a pipe, socket or device); give the name of a file";
    const Case cases[] = {
        {"fifo", MakeFifo, not_regular, false},
        {"socket", MakeSocketFile, not_regular, false},
        {"read-only file", MakeReadOnlyFile, std::string("cannot be written: ") + std::strerror(EACCES), false},
        {"link to a device", MakeLinkToANullDevice, not_regular, false},
        {"another user's file", MakeAnotherUsersFile,
         "belongs to another user; a file saved in its place would be this user's, not theirs", true},
    };
    const WindowTranslations english(EnglishLanguage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0) continue;  // only root can make another user's file
        ScratchFolder folder;
        const std::string path = c.Make(folder, "map.json");
        struct stat before {};
        // Taken before the save for ExpectSameFile to compare with. stat follows links, so for the
        // link this describes the device behind it.
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        WindowFixture fixture;
        LayoutPage& page = fixture.Shown();
        Drag(page, Caps, Ctrl);
        fixture.Chooser.Answers.push_back(path);
        MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Save Map..."))->trigger();

        EXPECT_EQ(fixture.Prompter.Messages,
                  std::vector<std::string>{"The key map was not saved.\n\n" + path + ": " + c.Said +
                                           "\n\nChoose another folder or file name and try again."});
        // A refused save must not count as one: the drag of Caps above still has to be reported as
        // unsaved.
        EXPECT_TRUE(page.Model().HasUnsafeEdits());
        // rfind with position 0 looks at the start of the text alone, so it returns 0 just when
        // the hint begins with the word.
        EXPECT_NE(page.HintLine()->text().toStdString().rfind("Saved", 0), 0u) << "no notice of a save";
        ExpectSameFile(path, before);
    }
}

}  // namespace
