// Keys drawn from pictures of their own: the same pixels as drawn straight
// onto the view, and a picture drawn aside never shows a look the key has left.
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

// A view whose first pictures were drawn aside, then changed before its first
// paint, paints as a view that never had them.
TEST(KeyImages, FirstPicturesGiveWayToLooksChangedMeanwhile) {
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
    const auto make = [&](bool aside) {
        auto view = std::make_unique<KeyboardView>(&TestHost());
        view->SetKeys(places);
        view->resize(100, 71);
        if (aside) KeyboardView::DrawFirstPicturesAside({view.get()});
        change(*view);
        view->show();
        return view;
    };
    const auto with_job = make(true);
    const auto without = make(false);
    const QImage changed = with_job->grab().toImage();
    EXPECT_EQ(changed, without->grab().toImage());
    // And the pictures taken are the keys' looks from then on.
    with_job->SetCaption(0, QStringLiteral("Q"));
    without->SetCaption(0, QStringLiteral("Q"));
    EXPECT_EQ(with_job->grab().toImage(), without->grab().toImage());
    EXPECT_NE(with_job->grab().toImage(), changed);
}

// The pictures drawn aside are the ones drawn on the spot, a look that
// recurs shares its first picture, and the pictures outlive the job.
TEST(KeyImages, ThePicturesDrawnAsideAreTheKeysAndOutliveTheJob) {
    const KeyColours colours = KeyColours::FromPalette(QApplication::palette());
    KeyFace face;
    face.TextColour = colours.Text;
    std::vector<KeyLook> looks;
    for (const int ratio : {1, 2}) {
        for (const QString& caption : {QStringLiteral("Q"), QStringLiteral("Caps"), QStringLiteral("Q")}) {
            face.Caption = caption;
            looks.push_back({QRect(3, 4, 29 + caption.size(), 31), face, KeyFont(8), colours, ratio, 96});
        }
    }
    std::vector<QImage> kept;
    {
        KeyPictureJob job(looks, {});
        kept = job.Images();
        ASSERT_EQ(kept.size(), looks.size());
        EXPECT_EQ(kept[2].constBits(), kept[0].constBits());  // "Q" again at ratio 1
        EXPECT_NE(kept[3].constBits(), kept[0].constBits());  // "Q" at ratio 2 is a look of its own
    }
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage drawn = DrawKeyImage(looks[i]);
        EXPECT_EQ(kept[i], drawn);
        EXPECT_EQ(kept[i].devicePixelRatio(), drawn.devicePixelRatio());
        EXPECT_EQ(kept[i].dotsPerMeterX(), drawn.dotsPerMeterX());
    }
}

}  // namespace
