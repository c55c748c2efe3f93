/*
 * Drives the main window with mouse clicks, drags, key presses and direct calls against a
 * simulated keyboard, then checks both what the user sees and what reached the device. In the
 * usual path a test builds a WindowFixture, drags a key of the upper keyboard view onto a key of
 * the lower one, and clicks a command button. It then compares the page with the reports and
 * tables recorded by the keyboard and the messages recorded by the prompter. An edit belongs to
 * one page and one layer, so the size and layer must be selected before the drag. Tests that loop
 * over commands or faults build a fresh fixture per round, so no recorded message or table carries
 * over.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <limits>
#include <stdexcept>

#include "device/remap_report.h"
#include "layouts/key_pictures.h"
#include "layouts/page_key_table.h"
#include "layouts/size_layout.h"
#include "session/device_context.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

// Key indices into the two keyboard views, not slots of a key table. Ctrl is key 76 on screen, yet
// its code sits in slot 5 of the table, as the first test shows.
constexpr int Caps = 51, Ctrl = 76, F9 = 9, Pause = 103, A = 52;

// The message boxes are compared with these texts exactly, line break included, so new wording in
// the program needs the same change here.
const std::string Activated = "启用新布局成功!\n标准层。";
const std::string Restored = "恢复标准布局成功!";
const std::string NotFound = "未找到设备!";

TEST(Window, OneRequestFromEndToEnd) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    EXPECT_EQ(page.VendorIdEdit()->text(), QStringLiteral("C45"));
    EXPECT_EQ(page.ProductIdEdit()->text(), QStringLiteral("7908"));
    EXPECT_TRUE(page.Button(PageControl::StdLayer)->isChecked());

    // The press lands on Caps in the upper view and the release on Ctrl in the lower view, so Ctrl
    // is the key that changes. It takes over the caption "Caps" and turns red to mark the edit.
    Drag(page, Caps, Ctrl);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(page.AfterKeys().TextColour(Ctrl), QColor(255, 0, 0));

    Click(page.Button(PageControl::ActivateNewMap));

    // Stops the test on a wrong count, because the loop below indexes the recorded reports by
    // chunk and would read past the end if one were missing.
    ASSERT_EQ(fixture.Keyboard.Reports().size(), 3u);
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const SimReport& report = fixture.Keyboard.Reports()[static_cast<std::size_t>(chunk)];
        // The expected bytes come from BuildRemapReport itself, so this loop checks that the
        // chunks of the page's table arrive unaltered and in order. Whether the table holds the
        // right codes is checked separately below, against a table changed by hand.
        const RemapReport expected = BuildRemapReport(page.Model().Editor().StdTable(), chunk);
        EXPECT_EQ(report.Bytes, std::vector<std::uint8_t>(expected.begin(), expected.end())) << "chunk " << chunk;
    }
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    // Starts from the factory codes and changes one entry: slot 5 is Ctrl's, and 57 is the code
    // that Caps sends. Comparing the whole table also proves that the drag touched no other slot.
    KeyCodeTable expected = FactoryStdTable;
    expected[5] = 57;
    EXPECT_EQ(fixture.Keyboard.Tables()[0], expected);
    // One pause is recorded for each of the three reports. The fixture's keyboard notes the pauses
    // without sleeping, so the test stays fast.
    EXPECT_EQ(fixture.Keyboard.Pauses(), (std::vector<std::chrono::milliseconds>(3, ReportPause)));
    // A finished write must leave no handle to the keyboard open.
    EXPECT_EQ(fixture.Keyboard.OpenHandleCount(), 0);
    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{Activated});
    EXPECT_EQ(fixture.Prompter.Icons, std::vector<PromptIcon>{PromptIcon::None});

    // The time in brackets differs from run to run, so only its shape is matched. The pattern
    // accepts any of the three texts on any line, which is why the order is checked on its own
    // with startsWith.
    const QRegularExpression log_line(
        QStringLiteral("^(开始查找设备|设备已经找到|写访问打开设备成功) \\(\\d\\d:\\d\\d:\\d\\d\\)$"));
    // QString::split keeps empty parts by default, so text that ends in a line break yields one
    // more, empty part: three lines give four entries.
    const QStringList lines = QString::fromStdString(page.Writes().StatusLogText()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // three lines, each closed by CR LF
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("开始查找设备 (")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("设备已经找到 (")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("写访问打开设备成功 (")));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(log_line.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_TRUE(lines[3].isEmpty());
    // The search wrote the ids back in their canonical form; a hide and show refills the defaults.
    EXPECT_EQ(page.VendorIdEdit()->text(), QStringLiteral("0C45"));
    fixture.Show(LayoutSize::Key61);
    fixture.Show(LayoutSize::Key87);
    EXPECT_EQ(page.VendorIdEdit()->text(), QStringLiteral("C45"));
}

// Checks each page before any input, including the pages that are still hidden, so the checks
// inside the loop must not depend on a page being on screen.
TEST(Window, StartState) {
    WindowFixture fixture;
    EXPECT_EQ(fixture.Window->windowTitle(), QStringLiteral("Quillo"));
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        LayoutPage& page = fixture.Window->Page(info.Size);
        SCOPED_TRACE(std::string(info.Caption));
        EXPECT_EQ(page.isVisible(), info.Size == LayoutSize::Key120);
        EXPECT_EQ(fixture.Window->SizeRadio(info.Size)->isChecked(), info.Size == LayoutSize::Key120);
        EXPECT_EQ(page.geometry(), QRect(20, 20, 1024, 600));
        EXPECT_TRUE(page.Button(PageControl::StdLayer)->isChecked());
        EXPECT_FALSE(page.Button(PageControl::FnLayer)->isChecked());
        EXPECT_EQ(page.ShownLayer(), Layer::Std);
        int pictured = 0;
        const SizeLayout& layout = LayoutOf(info.Size);
        KeyboardView& upper = page.BeforeKeys();
        KeyboardView& lower = page.AfterKeys();
        // The loop below asks both views for each index up to RemapKeyCount, and an index outside
        // a view's range throws, so the counts have to be right first.
        ASSERT_EQ(upper.KeyCount(), RemapKeyCount);
        ASSERT_EQ(lower.KeyCount(), RemapKeyCount);
        // isVisibleTo asks whether the view would be visible if the page were. Plain isVisible
        // would be false here for the pages that are not on screen.
        EXPECT_TRUE(upper.isVisibleTo(&page));
        EXPECT_TRUE(lower.isVisibleTo(&page));
        for (int i = 0; i < RemapKeyCount; ++i) {
            // A null picture means that the key is drawn with its caption only, and the view then
            // reports the id -1. The lower view starts without pictures on the standard layer, so
            // -1 is expected there for each key.
            const KeyPicture* picture = PictureOfBeforeKey(i);
            EXPECT_EQ(upper.PictureId(i), picture ? picture->ResourceId : -1);
            EXPECT_EQ(lower.PictureId(i), -1);
            pictured += upper.HasPicture(i) ? 1 : 0;
            EXPECT_EQ(lower.Caption(i), upper.Caption(i));
            // Red marks a changed key, so a lower key that is red at the start would claim an edit
            // nobody made.
            EXPECT_NE(lower.TextColour(i), QColor(255, 0, 0));
            EXPECT_EQ(upper.IsShown(i), layout.IsKeyShown(i));
            EXPECT_EQ(lower.IsShown(i), layout.IsKeyShown(i));
        }
        EXPECT_EQ(pictured, 37);
        // Keys are drawn raised: the light outer edge down the left side.
        const QImage rest = lower.grab(lower.KeyRect(Ctrl)).toImage();
        // Column 0 at half the height is the middle of the key's left edge, away from the corners
        // where two edges meet. Grabbing renders the view even while its page is hidden.
        EXPECT_EQ(QColor(rest.pixel(0, rest.height() / 2)), lower.palette().color(QPalette::Active, QPalette::Light));
    }
}

// Each page has its own model and tables. An edit on the 120-key page must neither show up on the
// 108-key page nor be lost while the other page is on screen.
TEST(Window, SizeSwitchKeepsEachPagesEdits) {
    WindowFixture fixture;
    LayoutPage& page120 = fixture.Shown();
    Drag(page120, Caps, Ctrl);
    LayoutPage& page108 = fixture.Show(LayoutSize::Key108);
    EXPECT_FALSE(page120.isVisible());
    EXPECT_TRUE(page108.isVisible());
    EXPECT_EQ(page108.Model().Editor().StdTable(), FactoryStdTable);
    EXPECT_EQ(page108.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl"));
    fixture.Show(LayoutSize::Key120);
    EXPECT_TRUE(page120.isVisible());
    EXPECT_EQ(page120.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(page120.Model().Editor().StdTable()[5], 57);
    // Counts the visible pages instead of checking just the two used here, so a third page left on
    // screen would also fail the test.
    int visible = 0;
    for (const SizeInfo& info : SizesInDisplayOrder()) visible += fixture.Window->Page(info.Size).isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
}

// A screen reader checks a radio with its "Toggle" action, which clicks
// nothing: the size and the layer still follow, and Activate writes the
// table of the layer on screen.
TEST(Window, RadiosFollowAScreenReadersToggle) {
    WindowFixture fixture;
    // The ASSERT macros return from the function they stand in, so this lambda must return void. A
    // failed assertion ends the lambda only, and the test itself carries on.
    const auto toggle = [](QWidget* radio) {
        QAccessibleInterface* radio_reader = QAccessible::queryAccessibleInterface(radio);
        ASSERT_NE(radio_reader, nullptr);
        ASSERT_NE(radio_reader->actionInterface(), nullptr);
        radio_reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(fixture.Window->SizeRadio(LayoutSize::Key87));
    EXPECT_EQ(fixture.Window->ShownSize(), LayoutSize::Key87);
    LayoutPage& page = fixture.Shown();
    EXPECT_TRUE(page.isVisible());
    Drag(page, Caps, Ctrl);
    // The edit above was made on the standard layer. After this switch the lower view shows the Fn
    // table, where Ctrl is untouched, so Activate is expected to write the factory Fn table.
    toggle(page.Button(PageControl::FnLayer));
    EXPECT_EQ(page.ShownLayer(), Layer::Fn);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl")) << "the standard layer's edit is not shown";
    Click(page.Button(PageControl::ActivateNewMap));
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    EXPECT_EQ(fixture.Keyboard.Tables()[0], FactoryFnTable);
    // Going back to the standard layer shows the edit again: switching layers changes what is
    // shown, not what is stored.
    toggle(page.Button(PageControl::StdLayer));
    EXPECT_EQ(page.ShownLayer(), Layer::Std);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
}

TEST(Window, EveryPageShowsItsTwoGroupsWhenFirstShown) {
    WindowFixture fixture;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        LayoutPage& page = fixture.Show(info.Size);
        QStringList titles;
        // findChildren searches the whole widget tree below the page, so group boxes that are
        // hidden or carry no title are skipped. The list is compared in order, with the upper
        // group before the lower.
        for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
            if (box->isVisible() && !box->title().isEmpty()) titles << box->title();
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Key Before Remap"), QStringLiteral("Key After Remap")}))
            << info.Caption;
        EXPECT_TRUE(page.Button(PageControl::ActivateNewMap)->isVisible());
        EXPECT_TRUE(page.Button(PageControl::StdLayer)->isVisible());
        EXPECT_FALSE(page.Button(PageControl::FindKeyboard)->isVisible());
    }
}

TEST(Window, HiddenKeySetRadios) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key98);
    // Uses the button's own click() instead of a simulated mouse click, as this works on a button
    // that is not on screen.
    page.Button(PageControl::CompactKeySet)->click();
    const KeyboardView& upper = page.BeforeKeys();
    const KeyboardView& lower = page.AfterKeys();
    int shown = 0;
    for (int i = 0; i < RemapKeyCount; ++i) {
        shown += upper.IsShown(i) ? 1 : 0;
        EXPECT_EQ(upper.IsShown(i), lower.IsShown(i));
    }
    EXPECT_EQ(shown, 61 - 1);  // "Menu" is hidden by this template as well
    page.Button(PageControl::FullKeySet)->click();
    for (int i = 0; i < RemapKeyCount; ++i) {
        // With the full set, a key is expected to show if the 98-key layout shows it or if it
        // belongs to the compact set. A compact-set key therefore stays visible even where the
        // layout alone would hide it.
        const bool expected = LayoutOf(LayoutSize::Key98).IsKeyShown(i) || InCompactSet(i);
        EXPECT_EQ(upper.IsShown(i), expected) << i;
        EXPECT_EQ(lower.IsShown(i), expected) << i;
    }
    // The key set radios decide only which keys are visible; the codes in the table stay as they
    // were.
    EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
}

TEST(Window, RestoreWithFnSelectedResetsAndWritesTheStandardLayer) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    Drag(page, Caps, Ctrl);
    Click(page.Button(PageControl::FnLayer));
    Drag(page, F9, Pause);
    // A copy taken after the Fn edit and before the restore. It is what the Fn layer must still
    // hold afterwards, and what Activate must send at the end.
    const KeyCodeTable fn_table = page.Model().Editor().FnTable();

    Click(page.Button(PageControl::RestoreStandardMap));

    EXPECT_EQ(fixture.Prompter.Messages, std::vector<std::string>{Restored});
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    // Restore writes the standard table whichever layer is selected, so the keyboard gets factory
    // codes although the Fn radio is checked.
    EXPECT_EQ(fixture.Keyboard.Tables()[0], FactoryStdTable);
    EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
    EXPECT_EQ(page.Model().Editor().FnTable(), fn_table);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl"));
    EXPECT_EQ(page.AfterKeys().TextColour(Ctrl), QColor(0, 0, 0));
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), 153);  // Fn-layer pictures stay
    EXPECT_EQ(page.ShownLayer(), Layer::Fn);

    // With the Fn layer still selected, "Activate New Map" sends the Fn table only.
    Click(page.Button(PageControl::ActivateNewMap));
    // The first table came from the restore; the second is from this click.
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 2u);
    EXPECT_EQ(fixture.Keyboard.Tables()[1], fn_table);
}

// One way for the device to fail. Arrange sets the fault on the simulated keyboard, and Outcome
// selects the message that the user must then see.
struct DeviceFault {
    const char* Name;
    std::function<void(SimulatedKeyboard&)> Arrange;
    UploadOutcome Outcome;
};

class DeviceOutcome : public testing::TestWithParam<DeviceFault> {};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter.
// Without it, the struct would appear in test output as raw bytes.
void PrintTo(const DeviceFault& fault, std::ostream* os) { *os << fault.Name; }

// Every failure reaches its own message box; none is ever shown as success,
// and a failed restore that never opened the keyboard leaves the page alone.
TEST_P(DeviceOutcome, ReachesTheRightMessageBox) {
    const DeviceFault& fault = GetParam();
    // Both commands run against each fault, because they differ in what a failure may leave behind
    // on the page.
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "Restore Standard Map" : "Activate New Map");
        WindowFixture fixture;
        // The fault is set after the window is shown but before the drag and the click, so the
        // command is what runs into it.
        fault.Arrange(fixture.Keyboard);
        LayoutPage& page = fixture.Shown();
        Drag(page, Caps, A);
        Click(page.Button(restore ? PageControl::RestoreStandardMap : PageControl::ActivateNewMap));

        ASSERT_EQ(fixture.Prompter.Messages.size(), 1u);
        EXPECT_EQ(fixture.Prompter.Messages[0], std::string(UploadOutcomeMessage(fault.Outcome)));
        EXPECT_EQ(fixture.Prompter.Icons, std::vector<PromptIcon>{PromptIcon::Warning});
        EXPECT_NE(fixture.Prompter.Messages[0], Activated);
        EXPECT_NE(fixture.Prompter.Messages[0], Restored);
        // Tables lists complete tables only: when the second of three reports is refused, one
        // report has gone out, yet no table may be counted as written.
        EXPECT_TRUE(fixture.Keyboard.Tables().empty());
        // Restore resets the page once the keyboard is open for writing, before the outcome of the
        // write is known. So after a refused report A reads "A" again, while after denied access
        // it still reads "Caps". A failed Activate keeps the edit in each case.
        const bool page_reset = restore && fault.Outcome == UploadOutcome::WriteFailed;
        EXPECT_EQ(page.AfterKeys().Caption(A), page_reset ? QStringLiteral("A") : QStringLiteral("Caps"));
        EXPECT_EQ(fixture.Keyboard.OpenHandleCount(), 0);
    }
}

// The last argument turns Name into the end of the test's name, so each Name has to be unique and
// made of letters, digits or underscores. Some faults share an outcome on purpose: an unplugged
// keyboard and an unreadable device list both end in KeyboardNotFound.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceOutcome,
    testing::Values(DeviceFault{"Unplugged", [](SimulatedKeyboard& k) { k.Unplug(); }, UploadOutcome::KeyboardNotFound},
                    DeviceFault{"ListFails", [](SimulatedKeyboard& k) { k.Fail(SimStep::List); },
                                UploadOutcome::KeyboardNotFound},
                    DeviceFault{"NoPermission", [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); },
                                UploadOutcome::AccessDenied},
                    DeviceFault{"WriteOpenFails", [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpen); },
                                UploadOutcome::WriteOpenFailed},
                    DeviceFault{"SecondReportRefused", [](SimulatedKeyboard& k) { k.Fail(SimStep::FeatureWrite, 2); },
                                UploadOutcome::WriteFailed},
                    DeviceFault{"GoneAfterSearch", [](SimulatedKeyboard& k) { k.Fail(SimStep::GoneAfterSearch); },
                                UploadOutcome::WriteFailed}),
    [](const testing::TestParamInfo<DeviceFault>& info) { return std::string(info.param.Name); });

TEST(Window, AnUnavailableDeviceListKeepsItsMessageAndLogsTheCause) {
    WindowFixture fixture;
    fixture.Keyboard.Fail(SimStep::List);
    LayoutPage& page = fixture.Shown();
    Click(page.Button(PageControl::ActivateNewMap));
    // The user reads the same text as for a missing keyboard. The actual cause goes to the status
    // log alone, followed by the bracket that opens the time.
    EXPECT_EQ(fixture.Prompter.Messages, (std::vector<std::string>{NotFound}));
    EXPECT_NE(page.Writes().StatusLogText().find("获取设备列表失败: simulated: the interface list is unavailable ("),
              std::string::npos)
        << page.Writes().StatusLogText();
}

TEST(Window, OutOfMemoryDuringSearchShowsBothMessages) {
    WindowFixture fixture;
    fixture.Keyboard.Fail(SimStep::ListOutOfMemory);
    Click(fixture.Shown().Button(PageControl::ActivateNewMap));
    // The order counts: the memory warning comes first, and the search then still reports that it
    // found no device.
    EXPECT_EQ(fixture.Prompter.Messages, (std::vector<std::string>{"内存不足!", NotFound}));
}

TEST(Window, MalformedIdFieldWarnsAndTheSearchGoesOn) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    // The field holds a hexadecimal number, and G is no hexadecimal digit.
    page.VendorIdEdit()->setText(QStringLiteral("G1"));
    Click(page.Button(PageControl::ActivateNewMap));
    // No id was ever stored, so the search finds nothing; nothing is claimed written.
    EXPECT_EQ(fixture.Prompter.Messages, (std::vector<std::string>{"厂商ID(VID)输入格式错误。请重新输入。", NotFound}));
    // Rejected text stays in the field as typed, whereas a search with a valid id rewrites it, as
    // from C45 to 0C45.
    EXPECT_EQ(page.VendorIdEdit()->text(), QStringLiteral("G1"));
}

// The window is a dialog, but Return and keypad Enter are no shortcut for
// "Activate New Map" or any other command: after a drag the dragged key has
// the focus, and a stray Return there must not write to the keyboard.
TEST(Window, ReturnAndEnterWriteNothing) {
    // Pick is a function, not a widget pointer, because the fixture that owns the widget is
    // created anew for each target.
    struct Target {
        const char* Name;
        std::function<QWidget*(WindowFixture&, LayoutPage&)> Pick;
    };
    const std::vector<Target> targets = {
        {"the dragged key", [](WindowFixture&, LayoutPage& page) -> QWidget* { return &page.BeforeKeys(); }},
        {"a layer radio", [](WindowFixture&, LayoutPage& page) { return page.Button(PageControl::FnLayer); }},
        {"a size radio", [](WindowFixture& f, LayoutPage&) { return f.Window->SizeRadio(LayoutSize::Key120); }},
        {"the page", [](WindowFixture&, LayoutPage& page) { return &page; }},
    };
    // Qt reports the two keys differently: the main one as Key_Return, the keypad one as Key_Enter
    // with the keypad modifier.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {{Qt::Key_Return, Qt::NoModifier},
                                                                         {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const Target& target : targets) {
        SCOPED_TRACE(target.Name);
        WindowFixture fixture;
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window is activated before focus is checked. The result of the wait is not asserted; a
        // window that stays inactive fails the focus check below.
        fixture.Window->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(fixture.Window.get());
        LayoutPage& page = fixture.Shown();
        Drag(page, Caps, Ctrl);
        ASSERT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
        EXPECT_EQ(QApplication::focusWidget(), &page.BeforeKeys());
        // The keys are not widgets of their own. The view has Qt's focus and keeps track of which
        // key within it is focused.
        EXPECT_EQ(page.BeforeKeys().FocusKey(), Caps);
        QWidget* widget = target.Pick(fixture, page);
        for (const auto& [key, modifiers] : keys) {
            QTest::keyClick(widget, key, modifiers);
            // Handles events that the key press may have queued, so that a delayed write would be
            // seen by the checks below.
            QApplication::processEvents();
        }
        EXPECT_TRUE(fixture.Keyboard.Reports().empty());
        EXPECT_TRUE(fixture.Keyboard.Tables().empty());
        EXPECT_TRUE(fixture.Prompter.Messages.empty());
        // Return in a dialog can trigger a default button and close the window, so it must still
        // be open.
        EXPECT_TRUE(fixture.Window->isVisible());
    }
}

// Return on a focused command button still writes nothing, but the hint
// line says what does; Space on it then writes.
TEST(Window, ReturnOnAFocusedCommandSaysOnlyAClickOrSpaceWrites) {
    // Hint is the full text expected after Key, and Written is the one table expected after the
    // Space that follows.
    struct Case {
        const char* Name;
        PageControl Command;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::string Hint;
        KeyCodeTable Written;
    };
    const std::string activate =
        "Return does not write to the keyboard: click \"Activate New Map\", or press Space while it has the focus.";
    const std::string restore =
        "Return does not write to the keyboard: click \"Restore Standard Map\", or press Space while it has the "
        "focus.";
    // Ctrl's slot (column 0, row 5) sends what Caps's (row 3) did.
    const KeyCodeTable edited = WithChanges(FactoryStdTable, {{SlotAt(0, 5), FactoryStdTable[SlotAt(0, 3)]}});
    // The same drag comes before each command. Activate therefore writes the edited table, while
    // Restore discards the edit and writes the factory one.
    const Case cases[] = {
        {"Return on Activate", PageControl::ActivateNewMap, Qt::Key_Return, Qt::NoModifier, activate, edited},
        {"keypad Enter on Activate", PageControl::ActivateNewMap, Qt::Key_Enter, Qt::KeypadModifier, activate, edited},
        {"Return on Restore", PageControl::RestoreStandardMap, Qt::Key_Return, Qt::NoModifier, restore,
         FactoryStdTable},
    };
    // Stays in scope for the whole loop, because the expected hints are the English texts.
    const WindowTranslations english(EnglishLanguage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowFixture fixture;
        fixture.Window->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(fixture.Window.get());
        LayoutPage& page = fixture.Shown();
        Drag(page, Caps, Ctrl);
        QAbstractButton* button = page.Button(c.Command);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, c.Key, c.Modifiers);
        QApplication::processEvents();
        EXPECT_TRUE(fixture.Keyboard.Tables().empty());
        EXPECT_TRUE(fixture.Prompter.Messages.empty());
        EXPECT_EQ(page.HintLine()->text().toStdString(), c.Hint);
        // Space on the same button is the keyboard's way to write.
        QTest::keyClick(button, Qt::Key_Space);
        QApplication::processEvents();
        // Comparing the whole list shows that Space wrote exactly once and that the earlier Return
        // added nothing.
        EXPECT_EQ(fixture.Keyboard.Tables(), (std::vector<KeyCodeTable>{c.Written}));
    }
}

// In a dialog Qt makes push buttons auto-default unless told otherwise, and such a button answers
// Return. Both properties must be off, or Return could start a write.
TEST(Window, NoPushButtonOfAPageIsADefaultButton) {
    WindowFixture fixture;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        LayoutPage& page = fixture.Show(info.Size);
        const QList<QPushButton*> buttons = page.findChildren<QPushButton*>();
        // Without buttons the loop below would pass without checking anything.
        EXPECT_FALSE(buttons.isEmpty());
        for (const QPushButton* button : buttons) {
            EXPECT_FALSE(button->isDefault()) << info.Caption << " " << button->text().toStdString();
            EXPECT_FALSE(button->autoDefault()) << info.Caption << " " << button->text().toStdString();
        }
    }
}

// Pages are built when first shown; a command on a page nobody has looked at
// yet builds it first and then runs as usual.
TEST(Window, CommandsOnAPageNeverShown) {
    // Run is a plain function pointer, so the lambdas in the list cannot capture and get what they
    // need from the page.
    struct Command {
        const char* Name;
        void (*Run)(LayoutPage& page);
        std::vector<std::string> Messages;
        std::vector<KeyCodeTable> Tables;
    };
    const std::vector<Command> commands = {
        {"ActivateNewMap",
         [](LayoutPage& page) { page.Writes().ActivateNewMap(page.ShownLayer()); },
         {Activated},
         {FactoryStdTable}},
        {"RestoreStandardMap",
         [](LayoutPage& page) { page.Writes().RestoreStandardMap(); },
         {Restored},
         {FactoryStdTable}},
        {"FindKeyboardOnly", [](LayoutPage& page) { page.Writes().FindKeyboardOnly(); }, {}, {}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.Name);
        WindowFixture fixture;
        LayoutPage& page = fixture.Window->Page(LayoutSize::Key61);
        // Page() returns the page without showing or building it. If it were already built, the
        // rest would prove nothing about building on demand.
        ASSERT_FALSE(page.IsBuilt());
        command.Run(page);
        EXPECT_TRUE(page.IsBuilt());
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(fixture.Prompter.Messages, command.Messages);
        EXPECT_EQ(fixture.Keyboard.Tables(), command.Tables);
        EXPECT_NE(page.Writes().StatusLogText().find("设备已经找到"), std::string::npos)
            << page.Writes().StatusLogText();
        // The search alone keeps the keyboard it found open in the page's link.
        if (!command.Tables.empty()) {
            EXPECT_EQ(fixture.Keyboard.OpenHandleCount(), 0);
        }
    }
}

// A key index outside the key set is a programming error; it throws instead
// of reading past the key arrays. Asking for a keyboard builds the page first.
TEST(Window, KeyIndexOutsideTheKeySetThrows) {
    // This test needs no window: the page is created directly on a keyboard and a prompter, both
    // declared first so that they outlive it.
    SimulatedKeyboard keyboard(false);
    RecordingPrompter prompter;
    LayoutPage page(LayoutSize::Key108, keyboard, &prompter);
    EXPECT_FALSE(page.IsBuilt());
    for (const KeyGroup group : {KeyGroup::Before, KeyGroup::After}) {
        KeyboardView& view = page.Keys(group);
        EXPECT_TRUE(page.IsBuilt());
        EXPECT_EQ(view.KeyCount(), RemapKeyCount);
        // Covers the values just outside the valid range on either side and the extremes of int,
        // where a range check that does arithmetic on the index could overflow.
        for (const int index :
             {-1, RemapKeyCount, RemapKeyCount + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_THROW(view.Caption(index), std::out_of_range) << index;
            EXPECT_THROW(view.KeyRect(index), std::out_of_range) << index;
        }
        // Indices 0 and RemapKeyCount - 1 are the two ends of the valid range and must still work.
        EXPECT_EQ(view.Caption(0), QStringLiteral("Esc"));
        EXPECT_NO_THROW(view.KeyRect(RemapKeyCount - 1));
    }
    EXPECT_EQ(&page.Keys(KeyGroup::Before), &page.BeforeKeys());
    EXPECT_EQ(&page.Keys(KeyGroup::After), &page.AfterKeys());
    EXPECT_NE(&page.BeforeKeys(), &page.AfterKeys());
}

}  // namespace
