// What a keyboard view keeps and how its keys react, apart from their look.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/keyboard_view.h"
#include "ui_test_support.h"

namespace {

// Covers x 0 to 28 and y 0 to 30, since right() and bottom() of a QRect are the last pixels inside
// it. The pixel positions used in the tests below rest on this.
const QRect OneKey(0, 0, 29, 31);

// A shown view on the test window with the given keys, sized to hold them.
class TestView : public KeyboardView {
public:
    // The keys are set before the size is worked out, and hidden keys count towards the size too.
    // Tests that need a view without keys, or one not yet shown, use KeyboardView directly.
    explicit TestView(const std::vector<KeyPlace>& keys) : KeyboardView(&TestHost()) {
        SetKeys(keys);
        QRect all;
        for (const KeyPlace& key : keys) all |= key.Rect;
        // right() and bottom() name the last pixel, hence the added one: a single OneKey gives 28
        // + 1 by 30 + 1, or 29 by 31. This holds the keys only if their places are measured from
        // (0, 0).
        resize(all.right() + 1, all.bottom() + 1);
        show();
    }
};

// The key indices the spy's signals carried, in order.
std::vector<int> Indices(const QSignalSpy& spy) {
    std::vector<int> indices;
    // Both KeyPressed and KeyActivated are read this way, with the key index as their first
    // argument.
    for (const QList<QVariant>& arguments : spy) indices.push_back(arguments.at(0).toInt());
    return indices;
}

TEST(KeyboardView, StartsRaisedWithoutPictureInTheSystemColours) {
    // A plain KeyboardView rather than a TestView, so that the state before any keys are set can
    // be checked: no keys, and -1 for no focus key.
    KeyboardView view(&TestHost());
    EXPECT_EQ(view.KeyCount(), 0);
    EXPECT_EQ(view.FocusKey(), -1);
    view.SetKeys({{OneKey, QString()}});
    view.resize(OneKey.size());
    view.show();
    EXPECT_EQ(view.KeyCount(), 1);
    EXPECT_EQ(view.PictureId(0), -1);
    EXPECT_FALSE(view.HasPicture(0));
    EXPECT_EQ(view.TextColour(0), TestColours::Text);
    EXPECT_TRUE(view.IsShown(0));
    EXPECT_FALSE(view.IsPicked(0));
    EXPECT_FALSE(view.IsDown(0));
    // The key has an empty caption, so no text covers its centre and the pixel there shows the
    // bare face.
    const QImage image = Render(view, 0);
    EXPECT_EQ(QColor(image.pixel(0, image.height() / 2)), TestColours::Highlight);  // the raised edge
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), TestColours::Face);
    EXPECT_EQ(view.font().pointSize(), 8);
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

// Keys made after a palette change still take the colours read when the view
// was made.
TEST(KeyboardView, ColoursAreReadOnceAtConstruction) {
    KeyboardView view(&TestHost());
    view.SetKeys({{OneKey, QString()}});
    view.resize(OneKey.size());
    view.show();
    QPalette changed = TestPalette();
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    changed.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    // Set on the view itself after it was made; from here on the new button colours must show up
    // nowhere.
    view.setPalette(changed);
    // The order matters: the first pass checks the keys that lived through the palette change, the
    // second replaces them and checks the new ones.
    for (const bool remade : {false, true}) {
        SCOPED_TRACE(remade ? "keys made after the change" : "keys made before the change");
        if (remade) view.SetKeys({{OneKey, QString()}});
        EXPECT_EQ(view.TextColour(0), TestColours::Text);
        const QImage image = Render(view, 0);
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), TestColours::Face);
    }
}

TEST(KeyboardView, TextColourIsKept) {
    TestView view({{OneKey, "A"}, {OneKey.translated(30, 0), "B"}});
    // Black is among the colours because it has to be kept like the others, not taken for a colour
    // that was never set.
    for (const QColor colour : {QColor(255, 0, 0), QColor(0, 0, 0), QColor(1, 2, 3)}) {
        view.SetTextColour(0, colour);
        EXPECT_EQ(view.TextColour(0), colour);
        EXPECT_EQ(view.TextColour(1), TestColours::Text) << "the other key keeps its own";
    }
}

// Id is the number given to a key that already has a picture; Shows tells whether the key has one
// afterwards.
struct PictureIdCase {
    const char* Name;
    int Id;
    bool Shows;
};

class PictureIdTest : public ::testing::TestWithParam<PictureIdCase> {};

// The number is kept whether or not a picture of that number exists; a key
// that had a picture loses it when given a number without one.
TEST_P(PictureIdTest, KeepsTheNumber) {
    const PictureIdCase& c = GetParam();
    TestView view({{OneKey, "A"}});
    // Starting with a picture gives the cases without one their meaning: for 145, HasPicture has
    // to go from true to false while PictureId reads 145. On a key that never had a picture, false
    // would prove nothing.
    view.SetPictureById(0, 149);
    ASSERT_TRUE(view.HasPicture(0));
    view.SetPictureById(0, c.Id);
    EXPECT_EQ(view.PictureId(0), c.Id);
    EXPECT_EQ(view.HasPicture(0), c.Shows);
}

// The numbers run from 139 to 182 with gaps such as 145, so 138 and 183 test the first step
// outside at either end. The number -1 is also what a key without a picture starts with.
INSTANTIATE_TEST_SUITE_P(Keys, PictureIdTest,
                         ::testing::Values(PictureIdCase{"Shipped", 161, true}, PictureIdCase{"FirstNumber", 139, true},
                                           PictureIdCase{"LastNumber", 182, true},
                                           PictureIdCase{"GapInTheNumbers", 145, false},
                                           PictureIdCase{"BelowTheRange", 138, false},
                                           PictureIdCase{"AboveTheRange", 183, false},
                                           PictureIdCase{"None", -1, false}),
                         [](const ::testing::TestParamInfo<PictureIdCase>& info) { return info.param.Name; });

TEST(KeyboardView, PictureByIdHasTheTableSize) {
    TestView view({{OneKey, "A"}});
    view.SetPictureById(0, 161);
    // The picture is wider than the 29 pixel key, so the size reported is the picture's own and is
    // not cut to the key.
    EXPECT_EQ(view.PictureSize(0), QSize(47, 10));
}

TEST(KeyboardView, NullPictureRemovesThePictureButKeepsTheNumber) {
    TestView view({{OneKey, "A"}});
    view.SetPictureById(0, 149);
    // Removing a picture counts as success and returns the same result as setting one. Number and
    // picture are kept apart, which is why the 149 checked below survives.
    EXPECT_EQ(view.SetPicture(0, QImage()), KeyboardView::PictureSet);
    EXPECT_FALSE(view.HasPicture(0));
    EXPECT_EQ(view.PictureId(0), 149);
}

TEST(KeyboardView, DoubleClickPressesTheKeyAgain) {
    TestView view({{OneKey, "A"}});
    QSignalSpy pressed(&view, &KeyboardView::KeyPressed);
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    const QPointF centre(14, 15);
    // Sends the events by hand in the order Qt uses for a double click, where the second press
    // arrives as MouseButtonDblClick. A view that handled only MouseButtonPress would miss that
    // second press.
    const auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, centre, view.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so IsDown can be checked right after each step.
        QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    EXPECT_TRUE(view.IsDown(0));
    send(QEvent::MouseButtonRelease);
    EXPECT_FALSE(view.IsDown(0));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(Indices(activated), (std::vector<int>{0, 0}));
}

TEST(KeyboardView, ClickGivesTheFocus) {
    QWidget& host = TestHost();
    QLineEdit other(&host);
    // Placed below the keys, which end at y 30, so that it does not cover the spot that is
    // clicked.
    other.setGeometry(0, 40, 60, 20);
    other.show();
    TestView view({{OneKey, "A"}, {OneKey.translated(40, 0), "B"}});
    // The focus is put elsewhere first; otherwise the view might hold it already and the click
    // would prove nothing.
    other.setFocus();
    ASSERT_TRUE(other.hasFocus());
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.KeyRect(1).center());
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &view);
    EXPECT_EQ(view.FocusKey(), 1);
    EXPECT_TRUE(view.HasKeyFocus(1));
    EXPECT_FALSE(view.HasKeyFocus(0));
}

// Held down by the caller or picked for a drop, a key is drawn pressed until
// let go, whatever the mouse does.
struct PushCase {
    const char* Name;
    // Called with true to push key 0 and with false to let it go.
    std::function<void(KeyboardView&, bool)> Push;
    // What IsDown reports while the key is pushed: a picked key is drawn pressed but does not
    // count as down.
    bool CountsAsDown;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter; without
// it the raw bytes of the struct would be shown.
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.Name; }

class PushedKey : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushedKey, DrawsPressedUntilReleased) {
    const PushCase& c = GetParam();
    TestView view({{OneKey, "A"}});
    c.Push(view, true);
    EXPECT_EQ(view.IsDown(0), c.CountsAsDown);
    // Pixel (0, 15) lies on the left edge at half height, clear of the caption. It has the shadow
    // colour while the key is drawn pressed and the highlight colour when it is raised, so this
    // one pixel tells the two looks apart.
    QImage pushed = Render(view, 0);
    EXPECT_EQ(QColor(pushed.pixel(0, 15)), TestColours::Shadow);
    // A click on the key and the focus coming and going change nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.KeyRect(0).center());
    view.clearFocus();
    EXPECT_EQ(view.IsDown(0), c.CountsAsDown);
    // Drawn again because the release of the click, or the loss of focus, could have raised the
    // key; only Push with false may do that.
    pushed = Render(view, 0);
    EXPECT_EQ(QColor(pushed.pixel(0, 15)), TestColours::Shadow);
    c.Push(view, false);
    EXPECT_FALSE(view.IsDown(0));
    QImage rest = Render(view, 0);
    EXPECT_EQ(QColor(rest.pixel(0, 15)), TestColours::Highlight);
}

INSTANTIATE_TEST_SUITE_P(Ways, PushedKey,
                         ::testing::Values(PushCase{"HeldDown", [](KeyboardView& v, bool on) { v.SetHeldDown(0, on); },
                                                    true},
                                           PushCase{"Picked",
                                                    [](KeyboardView& v, bool on) {
                                                        // Picking has a state of its own, so it is checked
                                                        // in both directions here, while the shared test
                                                        // body looks only at IsDown and the drawing.
                                                        v.SetPicked(0, on);
                                                        EXPECT_EQ(v.IsPicked(0), on);
                                                    },
                                                    false}),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.Name); });

// A hidden key leaves its place blank; shown again, it is drawn again.
TEST(KeyboardView, HiddenKeyIsNotDrawn) {
    TestView view({{OneKey, "A"}, {OneKey.translated(40, 0), "B"}, {OneKey.translated(80, 0), "C", false}});
    // TestView made itself 109 pixels wide, as key 2 ends at x 108. The wider view leaves an empty
    // strip from which a blank sample of a key's size is taken at x 120 to 148.
    view.resize(150, OneKey.height());
    QApplication::processEvents();
    // Images of different formats do not compare equal, so the sample is converted to one fixed
    // format before it is compared with what Render returns.
    const QImage blank = view.grab(OneKey.translated(120, 0)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Render(view, 2), blank);
    const QImage shown = Render(view, 1);
    // Without this check, a view that drew nothing at all would pass the comparisons that follow.
    ASSERT_NE(shown, blank);
    view.SetShown(1, false);
    EXPECT_FALSE(view.IsShown(1));
    EXPECT_EQ(Render(view, 1), blank);
    view.SetShown(1, true);
    EXPECT_EQ(Render(view, 1), shown);
}

// ---------------------------------------------------------------------------
// Which key a point is on.

// Two shown keys side by side, a hidden one parked under the second, and two
// hidden ones parked over one another further right.
std::vector<KeyboardView::KeyPlace> HitKeys() {
    // The hidden key comes before "B" in the list though they share one place, so a search that
    // stopped at the first match would find 0 there instead of the shown key 2.
    return {
        {QRect(40, 0, 29, 31), "Under B", false},  // 0
        {QRect(0, 0, 29, 31), "A"},                // 1
        {QRect(40, 0, 29, 31), "B"},               // 2
        {QRect(80, 0, 29, 31), "C", false},        // 3
        {QRect(80, 0, 29, 31), "D", false},        // 4
    };
}

struct HitCase {
    const char* Name;
    QPoint Point;
    // Each key under the point, shown or hidden, in index order.
    std::vector<int> Keys;     // KeysAt
    // The shown key under the point, or nullopt where there is none, even if hidden keys lie
    // there.
    std::optional<int> Shown;  // ShownKeyAt
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.Name; }

class KeyHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(KeyHit, FindsTheKeysUnderThePoint) {
    const HitCase& c = GetParam();
    TestView view(HitKeys());
    EXPECT_EQ(view.KeysAt(c.Point), c.Keys);
    EXPECT_EQ(view.ShownKeyAt(c.Point), c.Shown);
}

// The two lookups differ at the left and top edges. For key 1, covering x 0 to 28 at y 15, x 0 is
// on the key for ShownKeyAt but not for KeysAt; x 1 and x 28 are on it for both, and x 29 for
// neither. The rows behave alike, with y 0 at the top edge, y 30 as the last row inside and y 31
// outside.
INSTANTIATE_TEST_SUITE_P(
    Points, KeyHit,
    ::testing::Values(HitCase{"Centre", {14, 15}, {1}, 1}, HitCase{"LeftEdge", {0, 15}, {}, 1},
                      HitCase{"TopEdge", {14, 0}, {}, 1}, HitCase{"FirstPixelInside", {1, 1}, {1}, 1},
                      HitCase{"LastPixelColumn", {28, 15}, {1}, 1}, HitCase{"LastPixelRow", {14, 30}, {1}, 1},
                      HitCase{"JustRightOfTheKey", {29, 15}, {}, std::nullopt},
                      HitCase{"JustBelowTheKey", {14, 31}, {}, std::nullopt},
                      HitCase{"GapBetweenKeys", {34, 15}, {}, std::nullopt},
                      HitCase{"LeftEdgeOfTheSecondKey", {40, 15}, {}, 2},
                      // The hidden key under "B" is hit as well; the shown key is the one under the pointer.
                      HitCase{"ShownKeyOverAHiddenOne", {54, 15}, {0, 2}, 2},
                      HitCase{"OnlyHiddenKeys", {94, 15}, {3, 4}, std::nullopt}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Activation by the mouse and the keyboard.

const std::vector<KeyboardView::KeyPlace> RowOfKeys = {
    {QRect(0, 0, 29, 31), "Q"},           // 0
    {QRect(30, 0, 29, 31), "W", false},   // 1
    {QRect(60, 0, 29, 31), "E"},          // 2
    {QRect(90, 0, 29, 31), "R"},          // 3
    {QRect(0, 40, 29, 31), "A"},          // 4
    {QRect(60, 40, 29, 31), "D", false},  // 5
};

// Where a mouse press, the moves with the button held and the release happen;
// -1 for the blank space between the keys.
struct MouseCase {
    const char* Name;
    int Press;
    std::vector<int> Moves;
    int Release;
    // The key indices expected from each signal, in order; an empty list means that the signal
    // must not come at all.
    std::vector<int> Pressed;    // KeyPressed
    std::vector<int> Activated;  // KeyActivated
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.Name; }

class MouseOnKeys : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseOnKeys, ActivatesOnlyAPressAndReleaseOnOneKey) {
    const MouseCase& c = GetParam();
    TestView view(RowOfKeys);
    QSignalSpy pressed(&view, &KeyboardView::KeyPressed);
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    // Lies in the lower row, right of "A", which ends at x 28, and left of the hidden "D", which
    // starts at x 60. The assertion below guards this choice if RowOfKeys changes.
    const QPoint blank(45, 55);
    ASSERT_TRUE(view.KeysAt(blank).empty());
    const auto at = [&](int key) { return key < 0 ? blank : view.KeyRect(key).center(); };
    // Taken from the expected signals rather than from c.Press: a press on hidden key 1 has a
    // valid index, yet no key may go down.
    const bool on_a_key = !c.Pressed.empty();
    QTest::mousePress(&view, Qt::LeftButton, {}, at(c.Press));
    // Looks at all keys, so that a wrong key going down is noticed as well as the right one
    // staying up.
    for (int i = 0; i < view.KeyCount(); ++i) EXPECT_EQ(view.IsDown(i), on_a_key && i == c.Press) << i;
    for (const int key : c.Moves) {
        QTest::mouseMove(&view, at(key));
        // The pressed key is drawn pushed while the pointer is on it.
        for (int i = 0; i < view.KeyCount(); ++i) {
            // In LeavesAndComesBack, key 0 goes up when the pointer moves to key 3, stays up over
            // blank space and goes down again on its return. The key under the pointer never takes
            // over the press.
            EXPECT_EQ(view.IsDown(i), on_a_key && i == c.Press && key == c.Press)
                << i << " with the pointer over " << key;
        }
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(c.Release));
    // KeyPressed belongs to the press alone: leaving the key and coming back adds no second one.
    // KeyActivated also needs the release to fall on the pressed key.
    EXPECT_EQ(Indices(pressed), c.Pressed);
    EXPECT_EQ(Indices(activated), c.Activated);
    for (int i = 0; i < view.KeyCount(); ++i) EXPECT_FALSE(view.IsDown(i)) << i;
}

// In PressOnBlankSpace the held pointer moves onto key 0 and is released there, and still neither
// signal may come, because the press decides which key a gesture belongs to.
INSTANTIATE_TEST_SUITE_P(Gestures, MouseOnKeys,
                         ::testing::Values(MouseCase{"ClickOnAKey", 2, {}, 2, {2}, {2}},
                                           MouseCase{"PressOnOneReleaseOnAnother", 0, {3}, 3, {0}, {}},
                                           MouseCase{"ReleasedOverBlankSpace", 0, {-1}, -1, {0}, {}},
                                           MouseCase{"LeavesAndComesBack", 0, {3, -1, 0}, 0, {0}, {0}},
                                           MouseCase{"PressOnBlankSpace", -1, {0}, 0, {}, {}},
                                           // A hidden key takes no click; the press falls on blank space.
                                           MouseCase{"PressOnAHiddenKey", 1, {}, 1, {}, {}}),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.Name); });

struct ActivateKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

void PrintTo(const ActivateKeyCase& c, std::ostream* os) { *os << c.Name; }

class KeyboardActivation : public ::testing::TestWithParam<ActivateKeyCase> {};

TEST_P(KeyboardActivation, ActivatesTheFocusKeyOnce) {
    const ActivateKeyCase& c = GetParam();
    TestView view(RowOfKeys);
    // Giving a key the focus also gives it to the view, which the assertion below relies on; the
    // key event needs both.
    view.SetFocusKey(2);
    ASSERT_TRUE(view.hasFocus());
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    QTest::keyPress(&view, c.Key, c.Modifiers);
    if (c.Key == Qt::Key_Space) {
        // Space holds the key down until it is let go, and only then activates it.
        EXPECT_TRUE(view.IsDown(2));
        EXPECT_EQ(activated.count(), 0);
    }
    QTest::keyRelease(&view, c.Key, c.Modifiers);
    EXPECT_FALSE(view.IsDown(2));
    // Counts press and release together, so Return or Enter must not activate a second time when
    // it is let go. At which of the two events they activate is left open here.
    EXPECT_EQ(Indices(activated), std::vector<int>{2});
    EXPECT_EQ(view.FocusKey(), 2);
}

// The keypad's Enter has its own key code and arrives with KeypadModifier, so a check that
// demanded no modifiers would turn it away.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardActivation,
                         ::testing::Values(ActivateKeyCase{"Space", Qt::Key_Space, Qt::NoModifier},
                                           ActivateKeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                           ActivateKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const ::testing::TestParamInfo<ActivateKeyCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(KeyboardView, SpaceLetGoAfterTheFocusLeftActivatesNothing) {
    QLineEdit other(&TestHost());
    // Starts at y 80, below the view, which ends at y 70.
    other.setGeometry(0, 80, 60, 20);
    other.show();
    TestView view(RowOfKeys);
    view.SetFocusKey(0);
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    QTest::keyPress(&view, Qt::Key_Space);
    ASSERT_TRUE(view.IsDown(0));
    // Losing the focus lets the held key go without activating it, since the release of Space
    // would normally go to the widget that now has the focus.
    other.setFocus();
    EXPECT_FALSE(view.IsDown(0));
    // Sent to the view all the same, to show that a late release finds no held key to activate.
    QTest::keyRelease(&view, Qt::Key_Space);
    EXPECT_EQ(activated.count(), 0);
}

// Shown and Enabled describe key 1 and the view at the time of the call; Activates tells whether
// KeyActivated must follow.
struct ActivateCase {
    const char* Name;
    bool Shown;
    bool Enabled;
    bool Activates;
};

void PrintTo(const ActivateCase& c, std::ostream* os) { *os << c.Name; }

class ActivateKey : public ::testing::TestWithParam<ActivateCase> {};

TEST_P(ActivateKey, ActsAsAClickOnAShownKeyOfAnEnabledView) {
    const ActivateCase& c = GetParam();
    TestView view({{OneKey, "A"}, {OneKey.translated(30, 0), "B", c.Shown}});
    view.setEnabled(c.Enabled);
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    view.ActivateKey(1);
    // For a hidden key or a disabled view the call does nothing and raises no error, unlike an
    // index outside the keys, which throws std::out_of_range.
    EXPECT_EQ(Indices(activated), c.Activates ? std::vector<int>{1} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(States, ActivateKey,
                         ::testing::Values(ActivateCase{"Shown", true, true, true},
                                           ActivateCase{"Hidden", false, true, false},
                                           ActivateCase{"Disabled", true, false, false}),
                         [](const ::testing::TestParamInfo<ActivateCase>& info) { return info.param.Name; });

// Start is the focus key at the beginning, Keys are clicked one after another, and Expected is the
// focus key at the end.
struct MoveCase {
    const char* Name;
    int Start;
    std::vector<Qt::Key> Keys;
    int Expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class FocusMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FocusMove, GoesBetweenShownKeysOnly) {
    const MoveCase& c = GetParam();
    TestView view(RowOfKeys);
    view.SetFocusKey(c.Start);
    ASSERT_EQ(view.FocusKey(), c.Start);
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    for (const Qt::Key key : c.Keys) QTest::keyClick(&view, key);
    EXPECT_EQ(view.FocusKey(), c.Expected);
    EXPECT_TRUE(view.HasKeyFocus(c.Expected));
    EXPECT_EQ(QApplication::focusWidget(), &view);
    // Moving the focus must not activate the keys it passes or lands on.
    EXPECT_EQ(activated.count(), 0);
}

// The shown keys are 0, 2 and 3 in the upper row and only 4 in the lower one. Right from 0 skips
// hidden 1 and reaches 2, and a second Right reaches 3, where the row ends without wrapping. End
// goes to 3 rather than 4, so Home and End stay within the row.
INSTANTIATE_TEST_SUITE_P(Moves, FocusMove,
                         ::testing::Values(MoveCase{"RightOverAHiddenKey", 0, {Qt::Key_Right}, 2},
                                           MoveCase{"LeftOverAHiddenKey", 2, {Qt::Key_Left}, 0},
                                           MoveCase{"RightAlongTheRow", 0, {Qt::Key_Right, Qt::Key_Right}, 3},
                                           MoveCase{"RightAtTheEndStays", 3, {Qt::Key_Right}, 3},
                                           MoveCase{"UpAtTheTopStays", 2, {Qt::Key_Up}, 2},
                                           MoveCase{"Home", 3, {Qt::Key_Home}, 0}, MoveCase{"End", 0, {Qt::Key_End}, 3},
                                           MoveCase{"Down", 0, {Qt::Key_Down}, 4},
                                           // The key under "E" is hidden: the shown one of that row is taken.
                                           MoveCase{"DownPastAHiddenKey", 2, {Qt::Key_Down}, 4},
                                           MoveCase{"UpAgain", 4, {Qt::Key_Up}, 0}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.Name); });

// Every per-key call checks its index.
TEST(KeyboardView, IndexOutsideTheKeysThrows) {
    TestView view({{OneKey, "A"}, {OneKey.translated(30, 0), "B"}});
    // Wrapping each call as a function of view and index lets one loop test them all; the values
    // the getters return are dropped, since only the exception matters. A new method that takes a
    // key index needs an entry here.
    const std::vector<std::pair<const char*, std::function<void(KeyboardView&, int)>>> calls = {
        {"KeyRect", [](KeyboardView& v, int i) { v.KeyRect(i); }},
        {"Caption", [](KeyboardView& v, int i) { v.Caption(i); }},
        {"SetCaption", [](KeyboardView& v, int i) { v.SetCaption(i, "X"); }},
        {"PictureId", [](KeyboardView& v, int i) { v.PictureId(i); }},
        {"SetPictureById", [](KeyboardView& v, int i) { v.SetPictureById(i, 149); }},
        {"SetPicture", [](KeyboardView& v, int i) { v.SetPicture(i, QImage()); }},
        {"HasPicture", [](KeyboardView& v, int i) { v.HasPicture(i); }},
        {"PictureSize", [](KeyboardView& v, int i) { v.PictureSize(i); }},
        {"TextColour", [](KeyboardView& v, int i) { v.TextColour(i); }},
        {"SetTextColour", [](KeyboardView& v, int i) { v.SetTextColour(i, QColor(255, 0, 0)); }},
        {"CaptionFont", [](KeyboardView& v, int i) { v.CaptionFont(i); }},
        {"IsShown", [](KeyboardView& v, int i) { v.IsShown(i); }},
        {"SetShown", [](KeyboardView& v, int i) { v.SetShown(i, true); }},
        {"IsPicked", [](KeyboardView& v, int i) { v.IsPicked(i); }},
        {"SetPicked", [](KeyboardView& v, int i) { v.SetPicked(i, true); }},
        {"IsDown", [](KeyboardView& v, int i) { v.IsDown(i); }},
        {"SetHeldDown", [](KeyboardView& v, int i) { v.SetHeldDown(i, true); }},
        {"Name", [](KeyboardView& v, int i) { v.Name(i); }},
        {"SetName", [](KeyboardView& v, int i) { v.SetName(i, "X"); }},
        {"Description", [](KeyboardView& v, int i) { v.Description(i); }},
        {"SetDescription", [](KeyboardView& v, int i) { v.SetDescription(i, "X"); }},
        {"SetFocusKey", [](KeyboardView& v, int i) { v.SetFocusKey(i); }},
        {"HasKeyFocus", [](KeyboardView& v, int i) { v.HasKeyFocus(i); }},
        {"ActivateKey", [](KeyboardView& v, int i) { v.ActivateKey(i); }},
        {"KeyAccessible", [](KeyboardView& v, int i) { v.KeyAccessible(i); }},
    };
    QSignalSpy activated(&view, &KeyboardView::KeyActivated);
    for (const auto& [name, call] : calls) {
        // With two keys the valid indices are 0 and 1, so -1 and 2 are the nearest wrong ones. The
        // extreme values would expose a check that does arithmetic on the index and overflows.
        for (const int index : {-1, 2, 3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_THROW(call(view, index), std::out_of_range) << name << "(" << index << ")";
        }
        // The same call with a good index must pass, which shows that the exception came from the
        // index and not from the call itself.
        EXPECT_NO_THROW(call(view, 1)) << name;
    }
    // Only ActivateKey(1) may emit. It also shows that the throwing calls stopped before emitting
    // anything, and that SetShown(1, true) earlier in the list left the key able to be activated.
    EXPECT_EQ(activated.count(), 1) << "the one call with a good index";
}

// ---------------------------------------------------------------------------
// What screen readers get.

// Three keys, the middle one hidden; the first named and described by the
// caller, the last left to its caption.
class KeyAccessibility : public ::testing::Test {
protected:
    // Key 2 gets a description but no name, so its name has to come from its caption. Key 1 is
    // hidden, which makes child numbers and key indices differ: child 1 is key 2.
    KeyAccessibility()
        : m_View({{QRect(0, 0, 29, 31), "Esc"}, {QRect(30, 0, 29, 31), "F1", false}, {QRect(60, 0, 40, 31), "F2"}}) {
        m_View.SetName(0, QStringLiteral("Escape key"));
        m_View.SetDescription(0, QStringLiteral("Drag onto a key below"));
        m_View.SetDescription(2, QStringLiteral("Function key 2"));
    }

    // Qt keeps the interface in its accessibility cache and owns it, so the tests must not delete
    // it.
    QAccessibleInterface* View() { return QAccessible::queryAccessibleInterface(&m_View); }

    TestView m_View;
};

TEST_F(KeyAccessibility, ChildrenAreTheShownKeysAsButtons) {
    QAccessibleInterface* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_View.ShownKeys(), (std::vector<int>{0, 2}));
    ASSERT_EQ(view->childCount(), 2);
    // Key is the index in the view, while the position in the array is the child number.
    struct Expected {
        int Key;
        const char* Name;
        const char* Description;
    };
    const Expected children[] = {{0, "Escape key", "Drag onto a key below"}, {2, "F2", "Function key 2"}};
    for (int child = 0; child < 2; ++child) {
        const Expected& e = children[child];
        SCOPED_TRACE(e.Name);
        QAccessibleInterface* key = view->child(child);
        ASSERT_NE(key, nullptr);
        // Both ways of reaching a key must give the same object, not just an equal one;
        // indexOfChild then has to lead back to the child number.
        EXPECT_EQ(key, m_View.KeyAccessible(e.Key));
        EXPECT_EQ(view->indexOfChild(key), child);
        EXPECT_EQ(m_View.Name(e.Key), QString::fromUtf8(e.Name));
        EXPECT_EQ(m_View.Description(e.Key), QString::fromUtf8(e.Description));
        EXPECT_EQ(key->text(QAccessible::Name), m_View.Name(e.Key));
        EXPECT_EQ(key->text(QAccessible::Description), m_View.Description(e.Key));
        EXPECT_EQ(key->role(), QAccessible::Button);
        EXPECT_FALSE(key->state().invisible);
        const QRect place = m_View.KeyRect(e.Key);
        // Screen readers expect screen coordinates, so the key's place in the view is moved by the
        // view's global position while its size stays the same.
        EXPECT_EQ(key->rect(), QRect(m_View.mapToGlobal(place.topLeft()), place.size()));
        ASSERT_NE(key->actionInterface(), nullptr);
        const QStringList actions = key->actionInterface()->actionNames();
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::setFocusAction()));
    }
}

TEST_F(KeyAccessibility, NameFollowsTheCaptionUntilSet) {
    // Key 2 has no name of its own, so its name changes with the caption, in the view and in the
    // accessible child alike. Key 0 was named by the constructor and keeps that name below.
    m_View.SetCaption(2, QStringLiteral("Caps"));
    EXPECT_EQ(m_View.Name(2), QStringLiteral("Caps"));
    EXPECT_EQ(View()->child(1)->text(QAccessible::Name), QStringLiteral("Caps"));
    m_View.SetCaption(0, QStringLiteral("Tab"));
    EXPECT_EQ(m_View.Name(0), QStringLiteral("Escape key"));
}

TEST_F(KeyAccessibility, PressActivatesTheKey) {
    QSignalSpy activated(&m_View, &KeyboardView::KeyActivated);
    View()->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The signal carries the key index, 2, and not the child number, 1, through which the press
    // came.
    EXPECT_EQ(Indices(activated), std::vector<int>{2});
    View()->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Indices(activated), (std::vector<int>{2, 0}));
}

TEST_F(KeyAccessibility, SetFocusMakesItTheFocusKey) {
    // Starts on another key, so that the move to key 2 can be seen.
    m_View.SetFocusKey(0);
    ASSERT_EQ(m_View.FocusKey(), 0);
    QSignalSpy activated(&m_View, &KeyboardView::KeyActivated);
    View()->child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(m_View.FocusKey(), 2);
    EXPECT_TRUE(m_View.hasFocus());
    EXPECT_TRUE(m_View.HasKeyFocus(2));
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(KeyAccessibility, ShowingAndHidingChangesTheChildren) {
    m_View.SetShown(2, false);
    // Fetched once and used again after the later SetShown calls, so the child count has to follow
    // the view and must not be fixed when the interface is made.
    QAccessibleInterface* view = View();
    ASSERT_EQ(view->childCount(), 1);
    EXPECT_EQ(view->child(0)->text(QAccessible::Name), QStringLiteral("Escape key"));
    // Children follow the order of the keys, not the order in which they were shown. With no key
    // hidden, child numbers and key indices are the same, which the loop relies on.
    m_View.SetShown(1, true);
    m_View.SetShown(2, true);
    ASSERT_EQ(view->childCount(), 3);
    const QStringList names = {QStringLiteral("Escape key"), QStringLiteral("F1"), QStringLiteral("F2")};
    for (int child = 0; child < 3; ++child) {
        EXPECT_EQ(view->child(child)->text(QAccessible::Name), names[child]) << child;
        EXPECT_FALSE(view->child(child)->state().invisible) << child;
    }
}

// After a change of look, a key painted before shows its new look, as on a
// view that never had the old one.
TEST(KeyboardViewLook, AKeyPaintedBeforeShowsItsNewLook) {
    const std::vector<KeyboardView::KeyPlace> places = {{QRect(0, 0, 29, 31), QStringLiteral("Q")},
                                                        {QRect(30, 0, 29, 31), QStringLiteral("W")},
                                                        {QRect(60, 0, 40, 31), QStringLiteral("Caps")},
                                                        {QRect(0, 40, 29, 31), QStringLiteral("E"), false}};
    // Changes one thing on each key, namely caption, text colour, picked state and visibility, so
    // that each kind of change has to refresh an already painted key by itself.
    const auto change = [](KeyboardView& view) {
        view.SetCaption(0, QStringLiteral("Tab"));
        view.SetTextColour(1, QColor(255, 0, 0));
        view.SetPicked(2, true);
        view.SetShown(3, true);
    };
    const auto make = [&](bool painted_before) {
        auto view = std::make_unique<KeyboardView>(&TestHost());
        view->SetKeys(places);
        // Just holds the keys: the widest row ends at 60 + 40 = 100 and the lower one at 40 + 31 =
        // 71.
        view->resize(100, 71);
        view->show();
        // Painting the old look first gives the view the chance to keep something of it; the fresh
        // view goes through the same steps without this one.
        if (painted_before) (void)view->grab();
        change(*view);
        return view;
    };
    const auto painted = make(true);
    const auto fresh = make(false);
    const QImage changed = painted->grab().toImage();
    EXPECT_EQ(changed, fresh->grab().toImage());
    // Changes a caption once more, now that both views have been painted, so the fresh one is
    // tested for leftovers as well.
    painted->SetCaption(0, QStringLiteral("Q"));
    fresh->SetCaption(0, QStringLiteral("Q"));
    EXPECT_EQ(painted->grab().toImage(), fresh->grab().toImage());
    // Rules out that both views agree merely because neither was drawn anew after the last change.
    EXPECT_NE(painted->grab().toImage(), changed);
}

}  // namespace
