// Keyboard > Test Keys: key events by native scan code (the Linux input code
// plus 8) to the line that names what arrived and the keys lit, against the
// factory tables and against a record of writes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

#include "records/last_written.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/key_tester.h"
#include "ui/keyboard_view.h"
#include "window_test_support.h"

namespace {

// Native scan codes: KEY_* + 8.
constexpr std::uint32_t ScanOf(int input_code) { return static_cast<std::uint32_t>(input_code) + 8; }
constexpr int KeyQ = 16, KeyCapsLock = 58, KeyLeftCtrl = 29, KeyZ = 44, KeyX = 45, KeyBackslash = 43, Key102nd = 86,
              KeyKp7 = 71, KeyVolumeUp = 115, KeyF13 = 183, KeyEsc = 1, KeyPause = 119, KeyPower = 116, KeyFile = 144,
              KeyPlayCd = 200;

void Press(QWidget& target, std::uint32_t scan, Qt::Key key = Qt::Key_unknown) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan, 0, 0);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0);
    QApplication::sendEvent(&target, &release);
}

std::set<std::string> LitCaptions(const KeyTester& tester) {
    std::set<std::string> captions;
    for (int index : tester.LitKeys()) {
        EXPECT_TRUE(tester.Keys().IsDown(index)) << index;
        captions.insert(tester.Keys().Caption(index).toStdString());
    }
    return captions;
}

struct PressCase {
    std::uint32_t Scan;
    std::string Line;  // the whole line, or (Contains) a part of it
    std::set<std::string> Lit;
    bool Contains = false;
};

void CheckPresses(KeyTester& tester, const std::vector<PressCase>& cases) {
    for (const PressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scan code " << c.Scan);
        Press(tester, c.Scan);
        const std::string line = tester.ArrivedLine().toStdString();
        if (c.Contains) {
            EXPECT_NE(line.find(c.Line), std::string::npos) << line;
        } else {
            EXPECT_EQ(line, c.Line);
        }
        EXPECT_EQ(LitCaptions(tester), c.Lit);
    }
}

std::vector<bool> Ticks(const KeyTester& tester) {
    std::vector<bool> ticks;
    for (int i = 0; i < tester.ChangedList().count(); ++i)
        ticks.push_back(tester.ChangedList().item(i)->checkState() == Qt::Checked);
    return ticks;
}

class KeyTesterTest : public testing::Test {
protected:
    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

TEST_F(KeyTesterTest, WithoutARecordKeysAreCheckedAgainstTheFactoryMap) {
    WindowFixture fixture;
    fixture.Show(LayoutSize::Key120);
    const std::unique_ptr<KeyTester> tester = fixture.Window->MakeKeyTester();
    EXPECT_EQ(tester->ChangedList().count(), 0);
    EXPECT_EQ(tester->SeenLine().toStdString(), "No map is recorded as written, so no changed key is to be seen.");
    CheckPresses(*tester,
                 {
                     {ScanOf(KeyQ), "Q (0x14): sent by Q in the factory map", {"Q"}},
                     {ScanOf(KeyCapsLock), "Caps Lock (0x39): sent by Caps in the factory map", {"Caps"}},
                     {ScanOf(KeyLeftCtrl), "Left Ctrl (0xE0): sent by Ctrl in the factory map", {"Ctrl"}},
                     // One code, two usages; the Non-US # slot has no key on the page.
                     {ScanOf(KeyBackslash), "\\ (0x31) or Non-US # (0x32): sent by \\ in the factory map", {"\\"}},
                     // Sent only with Fn held.
                     {ScanOf(Key102nd), "Non-US \\ (0x64): sent by Fn+Tab in the factory map", {"Tab"}},
                     {ScanOf(KeyKp7), "Keypad 7 (0x5F): sent by Keypad 7 in the factory map", {"7"}},
                     {ScanOf(KeyVolumeUp), "Volume Up (consumer 0x0E9, input code 115): a function", {}, true},
                     {ScanOf(KeyVolumeUp), "does not interpret them", {}, true},
                     // "My Computer" comes as KEY_FILE; two pages' usages give KEY_POWER.
                     {ScanOf(KeyFile), "My Computer (consumer 0x194, input code 144): a function", {}, true},
                     {ScanOf(KeyPower), "Power (generic desktop 0x81 or consumer 0x030, input code 116): a", {}, true},
                     // The keyboard page's Pause and a media key's share the code.
                     {ScanOf(KeyPause),
                      "Pause (0x48): sent by Pause in the factory map; a media key's Pause (consumer 0x0B1) arrives "
                      "as the same code",
                      {"Pause"}},
                     {ScanOf(KeyPlayCd), "Input code 200: not a key of the keyboard usage page", {}, true},
                     {ScanOf(KeyF13), "Input code 183: not a key of the keyboard usage page", {}, true},
                     {0, "A key arrived without a key code; it cannot be checked.", {}},
                 });
    // A screen reader reads the line itself.
    Press(*tester, ScanOf(KeyQ));
    QLabel* line = nullptr;
    for (QLabel* label : tester->findChildren<QLabel*>())
        if (label->text() == tester->ArrivedLine()) line = label;
    ASSERT_NE(line, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), "Q (0x14): sent by Q in the factory map");
}

TEST_F(KeyTesterTest, WithARecordKeysAreCheckedAgainstTheWrittenMapAndChangedKeysTicked) {
    // Caps sends Left Ctrl, Z sends X; the Fn layer as the factory made it.
    LastWrittenStore store((m_Folder.Path() / "state" / "quillo").string());
    ASSERT_EQ(store.Record({0x0C45, 0x7908, false},
                           R"({"format": "quillo-keymap", "version": 1, "std": {"Caps": "Ctrl", "Z": "X"}, "fn": {}})",
                           "87Key"),
              std::nullopt);
    WindowFixture fixture;
    fixture.Show(LayoutSize::Key87);
    const std::unique_ptr<KeyTester> tester = fixture.Window->MakeKeyTester();
    ASSERT_EQ(tester->ChangedList().count(), 2);
    EXPECT_EQ(tester->ChangedList().item(0)->text().toStdString(), "Caps sends Left Ctrl (0xE0)");
    EXPECT_EQ(tester->SeenLine().toStdString(), "0 of 2 changed keys seen");
    CheckPresses(*tester,
                 {
                     {ScanOf(KeyLeftCtrl), "Left Ctrl (0xE0): sent by Caps, Ctrl in the written map", {"Caps", "Ctrl"}},
                     {ScanOf(KeyCapsLock),
                      "Caps Lock (0x39): no key sends this in the written map; the keyboard may hold another map",
                      {}},
                     // The Fn layer was not written: its Z still sends Z.
                     {ScanOf(KeyZ), "Z (0x1D): sent by Fn+Z in the written map", {"Z"}},
                 });
    EXPECT_EQ(Ticks(*tester), (std::vector<bool>{true, false}));
    EXPECT_EQ(tester->SeenLine().toStdString(), "1 of 2 changed keys seen");
    CheckPresses(*tester, {{ScanOf(KeyX), "X (0x1B): sent by Z, X in the written map", {"Z", "X"}}});
    EXPECT_EQ(Ticks(*tester), (std::vector<bool>{true, true}));
    EXPECT_EQ(tester->SeenLine().toStdString(), "2 of 2 changed keys seen");
}

TEST_F(KeyTesterTest, TheMenuItemOnCtrlTOpensItEveryKeyIsTestedAndEscapeTwiceCloses) {
    WindowFixture fixture;
    QAction* test_keys = MenuAction(*fixture.Window, QStringLiteral("&Keyboard"), QStringLiteral("&Test Keys..."));
    ASSERT_NE(test_keys, nullptr);
    EXPECT_EQ(test_keys->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

    std::string after_tab;
    bool open_after_one_escape = false;
    bool closed_after_two = false;
    QTimer::singleShot(0, [&] {
        auto* tester = qobject_cast<KeyTester*>(QApplication::activeModalWidget());
        if (tester == nullptr) return;
        // Tab and a shortcut's keys are tested, not taken by the focus chain.
        Press(*tester, ScanOf(15), Qt::Key_Tab);
        after_tab = tester->ArrivedLine().toStdString();
        Press(*tester, ScanOf(KeyEsc), Qt::Key_Escape);
        open_after_one_escape = tester->isVisible();
        Press(*tester, ScanOf(KeyEsc), Qt::Key_Escape);
        closed_after_two = !tester->isVisible();
    });
    // Closes a dialog the presses did not close, so that the test fails instead of hanging.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(5000);
    test_keys->trigger();
    // The menu item answers at once (a screen reader's action waits for
    // that), with the tester open; the presses come from the event loop.
    EXPECT_NE(qobject_cast<KeyTester*>(QApplication::activeModalWidget()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed_after_two; }, 5000));
    EXPECT_EQ(after_tab, "Tab (0x2B): sent by Tab in the factory map");
    EXPECT_TRUE(open_after_one_escape);
    EXPECT_TRUE(closed_after_two);
}

}  // namespace
