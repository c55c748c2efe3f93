// What a key keeps and how it reacts, apart from its look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "ui/key_button.h"
#include "ui/picture_registry.h"
#include "ui_test_support.h"

namespace {

// On a 29 by 31 key the integer halves give (14, 15) as the middle, so pixel (0, 15) lies on the
// left edge well clear of the corners, where the border colours meet.
TEST(KeyButton, StartsRaisedWithoutPictureInTheSystemColours) {
    KeyButton key(&TestHost());
    EXPECT_EQ(key.PictureId(), -1);
    EXPECT_FALSE(key.HasPicture());
    EXPECT_EQ(key.TextColour(), TestColours::Text);
    key.resize(29, 31);
    const QImage image = Render(key);
    EXPECT_EQ(QColor(image.pixel(0, image.height() / 2)), TestColours::Highlight);  // the raised edge
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), TestColours::Face);
    EXPECT_EQ(key.font().pointSize(), 8);
    EXPECT_EQ(key.focusPolicy(), Qt::StrongFocus);
}

// The palette is changed after the key exists, so both the reported text colour and the drawn
// ground must still be the ones it took when it was built.
TEST(KeyButton, ColoursAreReadOnceAtConstruction) {
    KeyButton key(&TestHost());
    QPalette changed = TestPalette();
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    changed.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    key.setPalette(changed);
    EXPECT_EQ(key.TextColour(), TestColours::Text);
    QImage image = Render(key);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), TestColours::Face);
}

TEST(KeyButton, TextColourIsKept) {
    KeyButton key(&TestHost());
    // Black is in the list to show that a colour with all channels at zero is kept like the others
    // and not taken for a missing one.
    for (const QColor colour : {QColor(255, 0, 0), QColor(0, 0, 0), QColor(1, 2, 3)}) {
        key.SetTextColour(colour);
        EXPECT_EQ(key.TextColour(), colour);
    }
}

struct PictureIdCase {
    const char* Name;
    int Id;
    // What HasPicture must return after Id has been set on a key that already had a picture.
    bool Shows;
};

class PictureIdTest : public ::testing::TestWithParam<PictureIdCase> {};

// The number is kept whether or not a picture of that number exists; a key
// that had a picture loses it when given a number without one.
TEST_P(PictureIdTest, KeepsTheNumber) {
    const PictureIdCase& c = GetParam();
    KeyButton key(&TestHost());
    // Starting with a picture makes a false HasPicture further down mean that the picture was
    // removed, not that there never was one.
    key.SetPictureById(149);
    ASSERT_TRUE(key.HasPicture());
    key.SetPictureById(c.Id);
    EXPECT_EQ(key.PictureId(), c.Id);
    EXPECT_EQ(key.HasPicture(), c.Shows);
}

// 139 and 182 are the ends of the range, so 138 and 183 test one step outside it. 145 lies inside
// but has no picture, so a range check alone would not pass. GoogleTest puts Name into the test's
// name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, PictureIdTest,
                         ::testing::Values(PictureIdCase{"Shipped", 161, true}, PictureIdCase{"FirstNumber", 139, true},
                                           PictureIdCase{"LastNumber", 182, true},
                                           PictureIdCase{"GapInTheNumbers", 145, false},
                                           PictureIdCase{"BelowTheRange", 138, false},
                                           PictureIdCase{"AboveTheRange", 183, false},
                                           PictureIdCase{"None", -1, false}),
                         [](const ::testing::TestParamInfo<PictureIdCase>& info) { return info.param.Name; });

TEST(KeyButton, PictureByIdHasTheTableSize) {
    KeyButton key(&TestHost());
    key.SetPictureById(161);
    EXPECT_EQ(key.PictureSize(), QSize(47, 10));
}

TEST(KeyButton, NullPictureRemovesThePictureButKeepsTheNumber) {
    KeyButton key(&TestHost());
    key.SetPictureById(149);
    // A null image is reported as PictureSet, so callers cannot read that result as proof that the
    // key now shows something.
    EXPECT_EQ(key.SetPicture(QImage()), KeyButton::PictureSet);
    EXPECT_FALSE(key.HasPicture());
    EXPECT_EQ(key.PictureId(), 149);
}

TEST(KeyButton, DoubleClickPressesTheKeyAgain) {
    KeyButton key(&TestHost());
    key.resize(29, 31);
    key.show();
    QSignalSpy pressed(&key, &QAbstractButton::pressed);
    QSignalSpy released(&key, &QAbstractButton::released);
    const QPointF centre(14, 15);
    const auto send = [&](QEvent::Type type) {
        // Qt's buttons argument is the state after the event, so a release carries NoButton
        // although the left button caused it. sendEvent delivers at once, which lets isDown be
        // checked right after a call.
        QMouseEvent event(type, centre, key.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&key, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // The second press of a double click arrives as MouseButtonDblClick, with no MouseButtonPress
    // of its own. The key must go down on it too, which makes two pressed and two released signals
    // in all.
    send(QEvent::MouseButtonDblClick);
    EXPECT_TRUE(key.isDown());
    send(QEvent::MouseButtonRelease);
    EXPECT_FALSE(key.isDown());
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(released.count(), 2);
}

TEST(KeyButton, ClickGivesTheFocus) {
    QWidget& host = TestHost();
    KeyButton other(&host);
    KeyButton key(&host);
    key.setGeometry(40, 0, 29, 31);
    other.show();
    key.show();
    // The other key takes the focus first, so the click is what has to move it.
    other.setFocus();
    QTest::mouseClick(&key, Qt::LeftButton, Qt::NoModifier, QPoint(14, 15));
    EXPECT_TRUE(key.hasFocus());
}

TEST(KeyButton, PushedStateDrawsPressedUntilReleased) {
    KeyButton key(&TestHost());
    key.resize(29, 31);
    key.show();
    key.setDown(true);
    QImage pushed = Render(key);
    EXPECT_EQ(QColor(pushed.pixel(0, 15)), TestColours::Shadow);
    key.setDown(false);
    QImage rest = Render(key);
    EXPECT_EQ(QColor(rest.pixel(0, 15)), TestColours::Highlight);
}

}  // namespace
