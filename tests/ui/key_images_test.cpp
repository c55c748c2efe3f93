// Keys drawn from pictures of their own: the same pixels as drawn straight
// onto the view, and a picture never shows a look the key has left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "layouts/key_pictures.h"
#include "ui/key_face.h"
#include "ui/key_images.h"
#include "ui/keyboard_view.h"
#include "ui_test_support.h"

namespace {

QFont KeyFont(double points) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    return font;
}

// The key drawn straight onto a clear device, and from its picture.
std::pair<QImage, QImage> BothWays(const KeyLook& look) {
    const QSize size(look.Place.right() + 4, look.Place.bottom() + 4);
    const auto clear = [&] {
        QImage image(size * look.Ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(look.Ratio);
        image.fill(Qt::transparent);
        return image;
    };
    QImage straight = clear();
    {
        QPainter painter(&straight);
        DrawKeyFace(painter, straight, look.Place, look.Face, look.Font, look.Colours);
    }
    QImage from_picture = clear();
    {
        QPainter painter(&from_picture);
        painter.drawImage(look.Place.topLeft(), DrawKeyImage(look));
    }
    return {straight, from_picture};
}

TEST(KeyImages, APictureHoldsTheKeyAsDrawnStraightOntoTheView) {
    const KeyColours colours = KeyColours::FromPalette(QApplication::palette());
    const KeyLegend& legend = KeyLegendOfResource(BeforeKeyPictures().front().ResourceId);
    ASSERT_FALSE(legend.IsNull());
    struct Case {
        std::string Name;
        QRect Place;
        KeyFace Face;
        double Points;
    };
    const auto face = [&](const QString& caption) {
        KeyFace f;
        f.Caption = caption;
        f.TextColour = colours.Text;
        return f;
    };
    std::vector<Case> cases = {
        {"plain", QRect(3, 5, 29, 31), face(QStringLiteral("Q")), 8},
        {"long caption stepped down", QRect(0, 0, 36, 31), face(QStringLiteral("Right Shift")), 8},
        {"two lines on a small key", QRect(1, 1, 24, 31), face(QStringLiteral("Left Win Key")), 8},
        {"zoomed font", QRect(2, 2, 40, 40), face(QStringLiteral("Tab")), 10.4},
    };
    // The focus rectangle's dots follow the view's pixel grid: at odd and even places.
    for (const QPoint at : {QPoint(4, 6), QPoint(5, 6)}) {
        KeyFace focused = face(QStringLiteral("Esc"));
        focused.Focused = true;
        cases.push_back({"focused at " + std::to_string(at.x()), QRect(at, QSize(31, 31)), focused, 8});
    }
    KeyFace pressed = face(QStringLiteral("F1"));
    pressed.Pressed = true;
    pressed.Picture = &legend;
    cases.push_back({"pressed with picture", QRect(2, 3, 29, 35), pressed, 8});
    KeyFace disabled = face(QStringLiteral("F2"));
    disabled.Disabled = true;
    disabled.Picture = &legend;
    cases.push_back({"disabled with picture", QRect(0, 0, 29, 35), disabled, 8});
    KeyFace red = face(QStringLiteral("A"));
    red.TextColour = QColor(255, 0, 0);
    cases.push_back({"edited", QRect(7, 1, 29, 31), red, 8});
    for (const Case& c : cases) {
        for (const int ratio : {1, 2}) {
            SCOPED_TRACE(c.Name + " at " + std::to_string(ratio));
            const KeyLook look{c.Place, c.Face, KeyFont(c.Points), colours, ratio, 96};
            const auto [straight, from_picture] = BothWays(look);
            // The key's own pixels; a caption too long for its key ends at
            // the key's edge instead of spilling onto its neighbours.
            const QRect key(c.Place.topLeft() * ratio, c.Place.size() * ratio);
            EXPECT_EQ(from_picture.copy(key), straight.copy(key));
            if (c.Name.rfind("two lines", 0) != 0) {
                EXPECT_EQ(from_picture, straight);
            }
            EXPECT_NE(straight.pixel(c.Place.center() * ratio), qRgba(0, 0, 0, 0));  // something was drawn
        }
    }
}

// A view keeps each key's picture: after a change of look, a key painted
// before shows its new look, as on a view that never had the old one.
TEST(KeyImages, AKeysPictureIsDrawnAgainWhenItsLookChanges) {
    const std::vector<KeyboardView::KeyPlace> places = {{QRect(0, 0, 29, 31), QStringLiteral("Q")},
                                                        {QRect(30, 0, 29, 31), QStringLiteral("W")},
                                                        {QRect(60, 0, 40, 31), QStringLiteral("Caps")},
                                                        {QRect(0, 40, 29, 31), QStringLiteral("E"), false}};
    const auto change = [](KeyboardView& view) {
        view.SetCaption(0, QStringLiteral("Tab"));
        view.SetTextColour(1, QColor(255, 0, 0));
        view.SetPicked(2, true);
        view.SetShown(3, true);
    };
    const auto make = [&](bool painted_before) {
        auto view = std::make_unique<KeyboardView>(&TestHost());
        view->SetKeys(places);
        view->resize(100, 71);
        view->show();
        if (painted_before) (void)view->grab();
        change(*view);
        return view;
    };
    const auto painted = make(true);
    const auto fresh = make(false);
    const QImage changed = painted->grab().toImage();
    EXPECT_EQ(changed, fresh->grab().toImage());
    painted->SetCaption(0, QStringLiteral("Q"));
    fresh->SetCaption(0, QStringLiteral("Q"));
    EXPECT_EQ(painted->grab().toImage(), fresh->grab().toImage());
    EXPECT_NE(painted->grab().toImage(), changed);
}

}  // namespace
