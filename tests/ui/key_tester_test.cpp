// Keyboard > Test Keys: key events by native scan code (the Linux input code
// plus 8) to the line that names what arrived and the keys lit, against the
// factory tables and against a record of writes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

#include "model/key_usage.h"
#include "records/last_written.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/key_tester.h"
#include "ui/keyboard_view.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

// Native scan codes: KEY_* + 8.
constexpr std::uint32_t ScanOf(int input_code) { return static_cast<std::uint32_t>(input_code) + 8; }
constexpr int KeyQ = 16, KeyCapsLock = 58, KeyLeftCtrl = 29, KeyZ = 44, KeyX = 45, KeyBackslash = 43, Key102nd = 86,
              KeyKp7 = 71, KeyVolumeUp = 115, KeyF13 = 183, KeyEsc = 1, KeyPause = 119, KeyPower = 116, KeyFile = 144,
              KeyPlayCd = 200, KeyMute = 113, KeyCalc = 140, KeyVolumeDown = 114;

// Presses and releases one key on target. sendEvent delivers both events before it returns, so the
// tester's line and lights can be read straight afterwards without running the event loop. With
// the default key the scan code is the one thing that tells keys apart.
void Press(QWidget& target, std::uint32_t scan, Qt::Key key = Qt::Key_unknown) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan, 0, 0);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0);
    QApplication::sendEvent(&target, &release);
}

std::set<std::string> LitCaptions(const KeyTester& tester) {
    std::set<std::string> captions;
    for (int index : tester.LitKeys()) {
        EXPECT_TRUE(tester.Keys().IsLit(index)) << index;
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

// The rows run in order on one tester, so changed keys ticked by a row stay ticked for the caller
// to read. The lights are compared after the release and as a whole set: they must outlast the
// release, and those of the row before must be out, as when Q is followed by Caps Lock and just
// Caps is expected.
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
    // The lines as the English window says them; the Chinese ones are the sources.
    const WindowTranslations m_English{EnglishLanguage};

    // The record of a write of map (a key-map file's text) into one layer,
    // as an 87Key page would keep it.
    void RecordWrite(bool fn_layer, const char* map) {
        LastWrittenStore store((m_Folder.Path() / "state" / "quillo").string());
        ASSERT_EQ(store.Record({0x0C45, 0x7908, fn_layer}, map, "87Key"), std::nullopt);
    }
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
                     // A media function by the key whose legend shows it.
                     {ScanOf(KeyVolumeUp), "Volume Up (consumer 0x0E9): sent by Fn+F11 in the factory map", {"F11"}},
                     {ScanOf(KeyMute), "Mute (consumer 0x0E2): sent by Fn+F9 in the factory map", {"F9"}},
                     // "My Computer" comes as KEY_FILE.
                     {ScanOf(KeyFile), "My Computer (consumer 0x194): sent by Fn+F1 in the factory map", {"F1"}},
                     // No legend shows these: copied, not interpreted. Two pages' usages give KEY_POWER.
                     {ScanOf(KeyPower), "Power (generic desktop 0x81 or consumer 0x030, input code 116): a", {}, true},
                     {ScanOf(KeyPower), "does not interpret them", {}, true},
                     {ScanOf(KeyCalc), "Calculator (consumer 0x192, input code 140): a function", {}, true},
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
    ASSERT_NO_FATAL_FAILURE(RecordWrite(
        false, R"({"format": "quillo-keymap", "version": 1, "std": {"Caps": "Ctrl", "Z": "X"}, "fn": {}})"));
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

TEST_F(KeyTesterTest, AMediaPressNamesTheKeysThatHoldItsFunctionInTheWrittenMap) {
    // Fn+F9 now gives what Fn+F11 gives (Volume Up), Fn+F10 what Fn+F5 gives.
    ASSERT_NO_FATAL_FAILURE(RecordWrite(
        true, R"({"format": "quillo-keymap", "version": 1, "std": {}, "fn": {"F9": "F11", "F10": "F5"}})"));
    WindowFixture fixture;
    fixture.Show(LayoutSize::Key87);
    const std::unique_ptr<KeyTester> tester = fixture.Window->MakeKeyTester();
    CheckPresses(*tester,
                 {
                     {ScanOf(KeyVolumeUp),
                      "Volume Up (consumer 0x0E9): sent by Fn+F9, Fn+F11 in the written map",
                      {"F9", "F11"}},
                     {ScanOf(KeyMute),
                      "Mute (consumer 0x0E2): no key sends this in the written map; the keyboard may hold another map",
                      {}},
                     {ScanOf(KeyVolumeDown),
                      "Volume Down (consumer 0x0EA): no key sends this in the written map; the keyboard may hold "
                      "another map",
                      {}},
                 });
}

// The whole view in the window's language: Chinese texts are the sources,
// the English ones their translations; key captions and usage names stay.
TEST_F(KeyTesterTest, SpeaksTheWindowsLanguage) {
    struct Case {
        QString Language;
        std::string Title;
        std::string VolumeUp;
        std::string Pause;
    };
    const Case cases[] = {
        {ChineseLanguage, "测试按键", "音量加 (消费者页 0x0E9)：出厂布局中由 Fn+F11 发出",
         "Pause (0x48)：出厂布局中由 Pause 发出；媒体键的 暂停 (消费者页 0x0B1) 也以同一个键码到达"},
        {EnglishLanguage, "Test Keys", "Volume Up (consumer 0x0E9): sent by Fn+F11 in the factory map",
         "Pause (0x48): sent by Pause in the factory map; a media key's Pause (consumer 0x0B1) arrives as the same "
         "code"},
    };
    const QRegularExpression cjk(QStringLiteral("[\\x{2e80}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language.toStdString());
        const WindowTranslations language(c.Language);
        WindowFixture fixture;
        fixture.Show(LayoutSize::Key108);
        const std::unique_ptr<KeyTester> tester = fixture.Window->MakeKeyTester();
        EXPECT_EQ(tester->windowTitle().toStdString(), c.Title);
        // Every text of the view: Chinese in Chinese, none in English.
        QStringList texts{tester->windowTitle(), tester->Keys().accessibleName(),
                          tester->ChangedList().accessibleName()};
        for (const QLabel* label : tester->findChildren<QLabel*>())
            texts << label->text() << label->accessibleDescription();
        for (const QAbstractButton* button : tester->findChildren<QAbstractButton*>()) texts << button->text();
        for (const QString& text : texts) {
            if (text.isEmpty()) continue;
            EXPECT_EQ(text.contains(cjk), c.Language == ChineseLanguage) << text.toStdString();
        }
        Press(*tester, ScanOf(KeyVolumeUp));
        EXPECT_EQ(tester->ArrivedLine().toStdString(), c.VolumeUp);
        Press(*tester, ScanOf(KeyPause));
        EXPECT_EQ(tester->ArrivedLine().toStdString(), c.Pause);
    }
}

// Every media function the usage tables know has its words in both languages.
TEST_F(KeyTesterTest, EveryMediaFunctionIsNamedInBothLanguages) {
    const QRegularExpression cjk(QStringLiteral("^[\\x{4e00}-\\x{9fff}/]+$"));
    for (const OtherInputCode& function : OtherInputCodes()) {
        SCOPED_TRACE(std::string(function.Name));
        EXPECT_EQ(KeyTester::MediaName(function).toStdString(), function.Name);
        const WindowTranslations chinese(ChineseLanguage);
        EXPECT_TRUE(cjk.match(KeyTester::MediaName(function)).hasMatch())
            << KeyTester::MediaName(function).toStdString();
    }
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
