#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "layouts/dialog_units.h"
#include "layouts/key_pictures.h"
#include "layouts/layout_size.h"
#include "layouts/size_layout.h"
#include "model/key_name_index.h"
#include "ui/inert_buttons.h"
#include "ui/key_gesture.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/qt_values.h"
#include "ui/sheet/sheet_content.h"
#include "window_test_support.h"

namespace {

// Key indices used below, from the key position table.
constexpr int Esc = 0, F9 = 9, Q = 38, W = 39, Tab = 37, Caps = 51, A = 52, Ctrl = 76, Fn = 83;
constexpr int MainSeven = 20, PadSeven = 88, PadNine = 90, Ins = 27, PrtSc = 101, ScrLk = 102, Pause = 103;

using Gesture = std::function<void(LayoutPage&)>;


struct GestureCase {
    const char* Name;
    LayoutSize Size;
    bool FnLayer;
    std::vector<Gesture> Gestures;
    std::vector<SlotCode> StdChanges;  // every other slot keeps its factory code
    std::vector<SlotCode> FnChanges;
    std::vector<ShownKey> Shown;  // lower keys to check after the gestures
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.Name; }

Gesture DragKey(int source, int target) {
    return [=](LayoutPage& page) { Drag(page, source, target); };
}

// Release at a point given in dialog units of the page, e.g. where only
// hidden keys are.
Gesture DragToUnits(int source, int x, int y) {
    return [=](LayoutPage& page) {
        const PixelRect px = ToPixels(DialogRect{x, y, 0, 0});
        DragTo(page, source, page.mapToGlobal(QPoint(px.X, px.Y)));
    };
}

// Release exactly on the left edge of a lower key: outside, by the strict test.
Gesture DragToLeftEdge(int source, int target) {
    return [=](LayoutPage& page) {
        const KeyboardView& lower = page.AfterKeys();
        const QRect key = lower.KeyRect(target);
        DragTo(page, source, lower.mapToGlobal(QPoint(key.left(), key.top() + key.height() / 2)));
    };
}

// Release in the gap between two lower keys of one row.
Gesture DragBetween(int source, int left_target, int right_target) {
    return [=](LayoutPage& page) {
        const KeyboardView& lower = page.AfterKeys();
        const QRect left = lower.KeyRect(left_target);
        const QRect right = lower.KeyRect(right_target);
        // Just past the left key's last column, and the right key's first.
        const int left_end = lower.mapToGlobal(QPoint(left.left() + left.width(), 0)).x();
        const int right_start = lower.mapToGlobal(right.topLeft()).x();
        DragTo(page, source, QPoint((left_end + right_start) / 2, CentreOf(lower, left_target).y()));
    };
}

Gesture DragOntoBeforeKey(int source, int other_before) {
    return [=](LayoutPage& page) { DragTo(page, source, CentreOf(page.BeforeKeys(), other_before)); };
}

class RemapGesture : public testing::TestWithParam<GestureCase> {};

TEST_P(RemapGesture, GivesTablesAndKeys) {
    const GestureCase& c = GetParam();
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(c.Size);
    if (c.FnLayer) Click(page.Button(PageControl::FnLayer));
    for (const Gesture& gesture : c.Gestures) gesture(page);

    EXPECT_EQ(page.Model().Editor().StdTable(), WithChanges(FactoryStdTable, c.StdChanges));
    EXPECT_EQ(page.Model().Editor().FnTable(), WithChanges(FactoryFnTable, c.FnChanges));
    EXPECT_FALSE(page.Gesture().IsDragActive());
    for (const ShownKey& expected : c.Shown) {
        const KeyboardView& lower = page.AfterKeys();
        SCOPED_TRACE(expected.Index);
        EXPECT_EQ(lower.Caption(expected.Index), QString::fromUtf8(expected.Caption));
        const QColor red(255, 0, 0);
        EXPECT_EQ(lower.TextColour(expected.Index) == red, expected.Red);
        EXPECT_EQ(lower.PictureId(expected.Index), expected.PictureId);
    }
    // Nothing here ever reaches the keyboard.
    EXPECT_TRUE(fixture.Keyboard.Reports().empty());
    EXPECT_TRUE(fixture.Prompter.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemapGesture,
    testing::Values(
        // clang-format off
        GestureCase{"StdCapsOntoCtrl", LayoutSize::Key108, false, {DragKey(Caps, Ctrl)}, {{5, 57}}, {},
                    {{Ctrl, "Caps", true, -1}}},
        GestureCase{"FnF9OntoPause", LayoutSize::Key108, true, {DragKey(F9, Pause)}, {}, {{128, 181}},
                    {{Pause, "Pause", true, 153}}},
        GestureCase{"FnSourceWithoutPicture", LayoutSize::Key108, true, {DragKey(Q, A)}, {}, {},
                    {{A, "A", false, -1}}},
        GestureCase{"StdFnOntoAThenRefused", LayoutSize::Key108, false, {DragKey(Fn, A), DragKey(Caps, A)},
                    {{11, 175}}, {}, {{A, "Fn", true, -1}}},
        GestureCase{"FnLayerRefusesTargetCaptionedFn", LayoutSize::Key108, true, {DragKey(W, Fn)}, {}, {},
                    {{Fn, "Fn", false, -1}}},
        GestureCase{"StdRefusesTargetFn", LayoutSize::Key87, false, {DragKey(Caps, Fn)}, {}, {},
                    {{Fn, "Fn", false, -1}}},
        GestureCase{"ReleaseOnBorder", LayoutSize::Key108, false, {DragToLeftEdge(Caps, Ctrl)}, {}, {},
                    {{Ctrl, "Ctrl", false, -1}}},
        GestureCase{"ReleaseInGap", LayoutSize::Key108, false, {DragBetween(Caps, Q, W)}, {}, {},
                    {{Q, "Q", false, -1}, {W, "W", false, -1}}},
        GestureCase{"ReleaseOverBeforeKey", LayoutSize::Key108, false, {DragOntoBeforeKey(Caps, Tab)}, {}, {}, {}},
        GestureCase{"SecondDropWins", LayoutSize::Key120, false, {DragKey(Caps, Ctrl), DragKey(Tab, Ctrl)},
                    {{5, 43}}, {}, {{Ctrl, "Tab", true, -1}}},
        GestureCase{"KeypadSevenOntoKeypadNine", LayoutSize::Key108, false, {DragKey(PadSeven, PadNine)},
                    {{154, 95}}, {}, {{PadNine, "Pad 7", true, -1}}},
        GestureCase{"MainSevenOntoKeypadNine", LayoutSize::Key108, false, {DragKey(MainSeven, PadNine)},
                    {{154, 36}}, {}, {{PadNine, "7", true, -1}}},
        GestureCase{"StdCopiesFactoryNotWorkingCode", LayoutSize::Key108, false,
                    {DragKey(Caps, Tab), DragKey(Tab, Ctrl)}, {{2, 57}, {5, 43}}, {}, {}},
        // "Esc" is hidden on "61Key": its place is blank space, and a drop there edits nothing.
        GestureCase{"HiddenKeyOn61", LayoutSize::Key61, false, {DragToUnits(Caps, 30, 190)}, {}, {}, {}},
        // Hidden keys are parked over one another on "98Key": none takes a drop.
        GestureCase{"OverlappingHiddenKeysOn98", LayoutSize::Key98, false, {DragToUnits(Caps, 580, 192)}, {}, {},
                    // clang-format on
                    {}}),
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.Name); });

TEST(RemapGestureWindow, PressedKeyStaysDownWhileDraggedAndLiftsAtRelease) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    KeyboardView& source = page.BeforeKeys();
    QTest::mousePress(&source, Qt::LeftButton, {}, source.KeyRect(Caps).center());
    EXPECT_TRUE(source.IsDown(Caps));
    EXPECT_TRUE(page.Gesture().IsDragActive());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    const QPoint far_away = source.mapFromGlobal(CentreOf(page.AfterKeys(), Ctrl));
    QTest::mouseMove(&source, far_away);
    EXPECT_TRUE(source.IsDown(Caps));
    QTest::mouseRelease(&source, Qt::LeftButton, {}, far_away);
    EXPECT_FALSE(source.IsDown(Caps));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
}

// Under Wayland a window does not know where it is on the screen: the drop
// is found from the release's position in the window, whatever global
// position the event carries.
TEST(RemapGestureWindow, ReleaseIsPlacedByItsWindowPositionNotItsGlobalOne) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    KeyboardView& source = page.BeforeKeys();
    QTest::mousePress(&source, Qt::LeftButton, {}, source.KeyRect(Caps).center());
    const KeyboardView& lower = page.AfterKeys();
    const QPoint over_ctrl =
        source.mapFrom(source.window(), lower.mapTo(source.window(), lower.KeyRect(Ctrl).center()));
    // Where the screen would say the pointer is, were the window elsewhere:
    // over the upper "Q", were it taken for the truth.
    const QPoint wrong_global = source.mapToGlobal(source.KeyRect(Q).center());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(over_ctrl), QPointF(over_ctrl), QPointF(wrong_global),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&source, &release);
    EXPECT_FALSE(page.Gesture().IsDragActive());
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(page.Model().Editor().StdTable(), WithChanges(FactoryStdTable, {{5, 0x39}}));
}

TEST(RemapGestureWindow, LostGrabCancelsTheDrag) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    KeyboardView& source = page.BeforeKeys();
    QTest::mousePress(&source, Qt::LeftButton, {}, source.KeyRect(Caps).center());
    ASSERT_TRUE(page.Gesture().IsDragActive());
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&source, &ungrab);
    EXPECT_FALSE(page.Gesture().IsDragActive());
    EXPECT_FALSE(source.IsDown(Caps));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A later release over a lower key no longer completes the old drag.
    QTest::mouseRelease(&source, Qt::LeftButton, {}, source.mapFromGlobal(CentreOf(page.AfterKeys(), Ctrl)));
    EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl"));
}

TEST(RemapGestureWindow, ClicksWithoutDragAndInertButtonsChangeNothing) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();  // "120Key": media and PF buttons shown
    // A lower key clicked with nothing picked, then an upper key clicked (it
    // is only picked: a click on a lower key after it would drop it there).
    ClickKey(page.AfterKeys(), Ctrl);
    ClickKey(page.BeforeKeys(), Caps);
    InertButtons* inert = page.Inert();
    ASSERT_NE(inert, nullptr);
    for (const QString& caption : {QStringLiteral("Mute"), QStringLiteral("PF1")}) {
        const int index = inert->IndexOf(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        QTest::mouseClick(inert, Qt::LeftButton, {}, inert->ButtonRect(index).center());
        EXPECT_EQ(page.HintLine()->text(), InertKeyHelp(caption));
    }
    EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
    EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
    for (int i = 0; i < RemapKeyCount; ++i) EXPECT_EQ(page.AfterKeys().Caption(i), page.BeforeKeys().Caption(i));
    EXPECT_FALSE(page.Gesture().IsDragActive());
}

// Every place of a hidden lower key, on every size, is blank space: a
// release there changes no table byte, caption or line, and makes no undo step.
TEST(RemapGestureWindow, DropsOnHiddenKeyPlacesChangeNothing) {
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        WindowFixture fixture;
        LayoutPage& page = fixture.Show(info.Size);
        KeyboardView& lower = page.AfterKeys();
        const QString line = page.HintLine()->text();
        int tried = 0;
        int hidden_keys = 0;
        for (int hidden = 0; hidden < RemapKeyCount; ++hidden) {
            if (lower.IsShown(hidden)) continue;
            ++hidden_keys;
            const QPoint place = lower.KeyRect(hidden).center();
            if (lower.ShownKeyAt(place)) continue;  // a shown key covers it
            DragTo(page, Caps, lower.mapToGlobal(place));
            ++tried;
        }
        EXPECT_EQ(tried > 0, hidden_keys > 0) << "a size with hidden keys has blank places to try";
        EXPECT_EQ(page.Model().Editor().StdTable(), FactoryStdTable);
        EXPECT_EQ(page.Model().Editor().FnTable(), FactoryFnTable);
        EXPECT_EQ(page.Model().UndoStack().count(), 0);
        EXPECT_EQ(page.HintLine()->text(), line);
        for (int i = 0; i < RemapKeyCount; ++i)
            EXPECT_EQ(lower.Caption(i), ToQString(LayoutOf(info.Size).KeyCaption(i))) << i;
    }
}

// On "98Key" the navigation buttons are the keyboard's Del, Ins, Page Up and
// Page Down keys, wired at those keys' matrix positions: they take drops,
// are dragged, are picked in either layer, and are those keys in a picture.
TEST(RemapGestureWindow, NavigationButtonsOf98AreTheirKeys) {
    struct NavigationCase {
        int Index;
        const char* Caption;
        const char* KeyName;
        std::size_t Slot;
        int Code;
    };
    const NavigationCase cases[] = {
        {30, "Delete", "Del", 114, 0x4C},
        {27, "Insert", "Ins", 113, 0x49},
        {29, "Pg Up", "Page Up", 129, 0x4B},
        {32, "Pg Dn", "Page Down", 130, 0x4E},
    };
    const auto q_slot = static_cast<std::size_t>(SlotOfKey("Q", false));
    const auto a_slot = static_cast<std::size_t>(SlotOfKey("A", false));
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        WindowFixture fixture;
        LayoutPage& page = fixture.Show(LayoutSize::Key98);
        for (KeyboardView* view : {&page.BeforeKeys(), &page.AfterKeys()}) {
            EXPECT_TRUE(view->IsShown(c.Index));
            EXPECT_EQ(view->Caption(c.Index), QString::fromUtf8(c.Caption));
        }
        EXPECT_EQ(FactoryStdTable[c.Slot], c.Code);
        EXPECT_EQ(page.AfterKeys().Name(c.Index), QString::fromUtf8(c.KeyName));

        Drag(page, A, c.Index);  // dropped onto
        EXPECT_EQ(page.Model().Editor().StdTable()[c.Slot], FactoryStdTable[a_slot]);
        EXPECT_EQ(page.AfterKeys().Caption(c.Index), QStringLiteral("A"));
        EXPECT_EQ(page.AfterKeys().TextColour(c.Index), QColor(255, 0, 0));
        EXPECT_EQ(page.AfterKeys().Name(c.Index), QString::fromUtf8(c.KeyName) + QStringLiteral(", now A"));
        Drag(page, c.Index, Q);  // dragged
        EXPECT_EQ(page.Model().Editor().StdTable()[q_slot], c.Code);

        // The sheet shows the key under its own name, with its edit.
        const SheetContent sheet = fixture.Window->ShownSheet();
        const auto& keys = sheet.Layers[0].Keys;
        const auto on_sheet = std::find_if(keys.begin(), keys.end(), [&c](const SheetKey& key) {
            return key.Label == QString::fromUtf8(c.KeyName);
        });
        ASSERT_NE(on_sheet, keys.end());
        EXPECT_TRUE(on_sheet->Changed);

        // Picked in the Fn layer where the key has an Fn function.
        Click(page.Button(PageControl::FnLayer));
        if (const KeyPicture* picture = PictureOfBeforeKey(c.Index)) {
            ClickKey(page.BeforeKeys(), c.Index);
            ClickKey(page.AfterKeys(), Q);
            EXPECT_EQ(page.Model().Editor().FnTable()[q_slot], FactoryFnTable[c.Slot]);
            EXPECT_EQ(page.AfterKeys().PictureId(Q), picture->ResourceId);
        }
    }
}

TEST(RemapGestureWindow, SwitchingLayersChangesNothing) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    Drag(page, Caps, Ctrl);
    Click(page.Button(PageControl::FnLayer));
    Drag(page, F9, Pause);
    const KeyCodeTable std_table = page.Model().Editor().StdTable();
    const KeyCodeTable fn_table = page.Model().Editor().FnTable();
    Click(page.Button(PageControl::StdLayer));
    Click(page.Button(PageControl::FnLayer));
    Click(page.Button(PageControl::StdLayer));
    EXPECT_EQ(page.Model().Editor().StdTable(), std_table);
    EXPECT_EQ(page.Model().Editor().FnTable(), fn_table);
    EXPECT_EQ(page.ShownLayer(), Layer::Std);
    // Each layer shows its own edits, and only those.
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), -1);
    Click(page.Button(PageControl::FnLayer));
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Ctrl"));
    EXPECT_EQ(page.AfterKeys().PictureId(Pause), 153);
}

}  // namespace
