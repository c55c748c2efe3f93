// A screen reader cannot hold Shift while it performs an action: the lower
// keys offer the swap as an action of its own, "Swap", beside "Press", and
// say so in their description; the upper keys offer no such action.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>

#include <string>
#include <vector>

#include "ui/key_gesture.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

constexpr int Caps = 51, Ctrl = 76;

struct Action {
    KeyGroup Group;
    int Index;
    const char* Name;  // an action name of the key's accessible
};

struct SwapCase {
    const char* Name;
    std::vector<Action> Actions;
    std::vector<SlotCode> StdChanges;  // every other slot keeps its factory code
    const char* Line;                  // what the hint line says afterwards; nullptr: what it said before
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.Name; }

class ScreenReaderSwap : public testing::TestWithParam<SwapCase> {};

QAccessibleActionInterface* ActionsOf(KeyboardView& view, int index) {
    QAccessibleInterface* key = view.KeyAccessible(index);
    return key != nullptr ? key->actionInterface() : nullptr;
}

const QString Press = QAccessibleActionInterface::pressAction();
const QString Swap = QStringLiteral("Swap");

TEST_P(ScreenReaderSwap, TheLowerKeysSwapByAnActionOfTheirOwn) {
    const SwapCase& c = GetParam();
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    const std::string before = page.HintLine()->text().toStdString();
    for (const Action& action : c.Actions) {
        QAccessibleActionInterface* actions = ActionsOf(page.Keys(action.Group), action.Index);
        ASSERT_NE(actions, nullptr);
        actions->doAction(QString::fromLatin1(action.Name));
    }
    EXPECT_EQ(page.Model().Editor().StdTable(), WithChanges(FactoryStdTable, c.StdChanges));
    EXPECT_EQ(page.HintLine()->text().toStdString(), c.Line != nullptr ? std::string(c.Line) : before);
    EXPECT_EQ(page.Gesture().PickedKey(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ScreenReaderSwap,
    testing::Values(
        // clang-format off
        SwapCase{"PressDrops", {{KeyGroup::Before, Caps, "Press"}, {KeyGroup::After, Ctrl, "Press"}}, {{5, 57}},
                 "Caps onto Ctrl."},
        SwapCase{"SwapTradesPlaces", {{KeyGroup::Before, Caps, "Press"}, {KeyGroup::After, Ctrl, "Swap"}},
                 {{5, 57}, {3, 160}}, "Swap Caps and Ctrl."},
        SwapCase{"SwapWithoutAPick", {{KeyGroup::After, Ctrl, "Swap"}}, {},
                 "Pick a key of the upper keyboard first: click it, or press Space or Enter on it."},
        // The upper keys have no such action: asked for it, nothing happens.
        SwapCase{"NoSwapOnTheUpperKeys", {{KeyGroup::Before, Caps, "Swap"}}, {}, nullptr}),
    // clang-format on
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.Name); });

TEST(ScreenReaderSwapOffer, OnlyTheLowerKeysOfferItAndTheirDescriptionSaysSo) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(LayoutSize::Key108);
    QAccessibleActionInterface* lower = ActionsOf(page.AfterKeys(), Ctrl);
    QAccessibleActionInterface* upper = ActionsOf(page.BeforeKeys(), Caps);
    ASSERT_TRUE(lower && upper);
    EXPECT_TRUE(lower->actionNames().contains(Press));
    EXPECT_TRUE(lower->actionNames().contains(Swap));
    EXPECT_FALSE(upper->actionNames().contains(Swap));
    EXPECT_EQ(lower->localizedActionName(Swap), Swap);
    EXPECT_TRUE(page.AfterKeys().KeyAccessible(Ctrl)->text(QAccessible::Description).contains(QStringLiteral("Swap")));
}

}  // namespace
