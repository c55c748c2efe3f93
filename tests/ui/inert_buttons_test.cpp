// The key-like buttons that stand for no key: drawn as the style's push
// buttons, pressed by the mouse or a screen reader, and nothing else.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "ui/inert_buttons.h"
#include "ui_test_support.h"

namespace {

// The position in this list is the number the tests use for a button, in ButtonRect, IsDown and
// the argument of Pressed. The first two share a row and the third starts at row 120, which leaves
// a wide empty band for the mouse test.
const std::vector<InertButtons::Button> Sample = {
    {QRect(10, 10, 40, 27), QStringLiteral("PF11"), QStringLiteral("PF11 cannot be remapped.")},
    {QRect(52, 10, 40, 27), QStringLiteral("PF12"), QStringLiteral("PF12 cannot be remapped.")},
    {QRect(10, 120, 55, 30), QStringLiteral("Mute"), QStringLiteral("Mute cannot be remapped.")},
};

// A page holding the buttons, on the test window.
struct Page {
    // Declared before Buttons because members are built in declaration order and Buttons takes
    // this widget's address. As the parent it also deletes Buttons, so Page needs no destructor.
    QWidget Widget{&TestHost()};
    InertButtons* Buttons = new InertButtons(&Widget);
    Page() {
        Widget.resize(120, 160);
        QFont font = Buttons->font();
        font.setPointSize(8);
        Buttons->setFont(font);
        Buttons->SetButtons(Sample);
        Widget.show();
    }
};

// The same buttons as push buttons of their own, as the pages had them.
QImage AsPushButtons(const QFont& font, const std::vector<int>& held_down) {
    // The same size as Page's widget, since two images of different sizes never compare equal.
    QWidget widget(&TestHost());
    widget.resize(120, 160);
    for (std::size_t i = 0; i < Sample.size(); ++i) {
        auto* button = new QPushButton(Sample[i].Caption, &widget);
        // A style may draw a default or auto-default button with an extra frame, and a focused one
        // with a focus mark, so all three are turned off before comparing.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(font);
        button->setGeometry(Sample[i].Rect);
        // An index missing from the list makes find return end, so that button is drawn up; {2}
        // draws Mute alone as held.
        button->setDown(std::find(held_down.begin(), held_down.end(), static_cast<int>(i)) != held_down.end());
    }
    widget.show();
    return widget.grab().toImage();
}

TEST(InertButtons, DrawnAsPushButtonsAtRestAndPressed) {
    Page page;
    EXPECT_EQ(page.Widget.grab().toImage(), AsPushButtons(page.Buttons->font(), {}));
    const QRect mute = page.Buttons->ButtonRect(2);
    // A press without its release keeps the button down while the page is grabbed; the later
    // release must bring back the look at rest.
    QTest::mousePress(page.Buttons, Qt::LeftButton, {}, mute.center());
    EXPECT_TRUE(page.Buttons->IsDown(2));
    EXPECT_EQ(page.Widget.grab().toImage(), AsPushButtons(page.Buttons->font(), {2}));
    QTest::mouseRelease(page.Buttons, Qt::LeftButton, {}, mute.center());
    EXPECT_EQ(page.Widget.grab().toImage(), AsPushButtons(page.Buttons->font(), {}));
}

TEST(InertButtons, AClickOnAButtonPressesItAndNothingElseDoes) {
    Page page;
    QSignalSpy pressed(page.Buttons, &InertButtons::Pressed);
    const auto centre = [&](int i) { return page.Buttons->ButtonRect(i).center(); };
    QTest::mouseClick(page.Buttons, Qt::LeftButton, {}, centre(1));
    // Pressed on one, let go on another: a push button presses neither.
    QTest::mousePress(page.Buttons, Qt::LeftButton, {}, centre(0));
    QTest::mouseRelease(page.Buttons, Qt::LeftButton, {}, centre(2));
    // The right button presses nothing.
    QTest::mouseClick(page.Buttons, Qt::RightButton, {}, centre(0));
    // One signal for the three gestures: the click on button 1 gave it, the drag from 0 to 2 and
    // the right click gave none. It must be an ASSERT, as the next line reads the first entry.
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 1);
    // Between the buttons the page, not the buttons, has the mouse.
    const QPoint gap = page.Buttons->mapTo(&page.Widget, QPoint(centre(0).x(), 80));
    // childAt gives null where no visible child takes the point, so the widget must leave the band
    // at row 80 to the page although it has buttons above and below it.
    EXPECT_EQ(page.Widget.childAt(gap), nullptr);
    EXPECT_EQ(page.Widget.childAt(page.Buttons->mapTo(&page.Widget, centre(0))), page.Buttons);
    EXPECT_EQ(page.Buttons->focusPolicy(), Qt::NoFocus);
}

TEST(InertButtons, ScreenReadersSeeEachAsAButtonTheyCanPress) {
    Page page;
    QSignalSpy pressed(page.Buttons, &InertButtons::Pressed);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(page.Buttons);
    ASSERT_NE(group, nullptr);
    // Checked before the loop, which uses the child's number as an index into Sample.
    ASSERT_EQ(group->childCount(), static_cast<int>(Sample.size()));
    for (int i = 0; i < group->childCount(); ++i) {
        QAccessibleInterface* button = group->child(i);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(Sample[static_cast<std::size_t>(i)].Caption.toStdString());
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), Sample[static_cast<std::size_t>(i)].Caption);
        EXPECT_EQ(button->text(QAccessible::Description), Sample[static_cast<std::size_t>(i)].Description);
        // Only the sizes are compared: an accessible rectangle is in screen coordinates, Sample's
        // is not.
        EXPECT_EQ(button->rect().size(), Sample[static_cast<std::size_t>(i)].Rect.size());
        EXPECT_EQ(button->parent(), group);
        EXPECT_EQ(group->indexOfChild(button), i);
    }
    auto* actions = group->child(2)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // No mouse event is involved here, yet the press must arrive through the same signal as a
    // click, with the child's number.
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 2);
}

}  // namespace
