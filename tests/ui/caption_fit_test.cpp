// Captions at the fonts Linux desktops use: every static text of the About
// box and every caption of a page's keys and buttons fits on one line. And
// at the screen scales laptops run at: ui_tests runs these at a scale of 1,
// and ctest runs them again under QT_SCALE_FACTOR 1.25, 1.5, 1.75 and 2
// (ui_tests_scale_*), where the keys are also checked pixel by pixel as the
// screen shows them (and as a zoomed view draws them) and the window's
// pictures are written to the tests' output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "ui/about_dialog.h"
#include "ui/inert_buttons.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/qt_values.h"
#include "window_test_support.h"

namespace {

struct DesktopFont {
    const char* Family;
    int PointSize;
};

void PrintTo(const DesktopFont& font, std::ostream* os) { *os << font.Family << " " << font.PointSize; }

std::string NameOf(const DesktopFont& font) {
    std::string name = std::string(font.Family) + "_" + std::to_string(font.PointSize);
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

const DesktopFont DesktopFonts[] = {
    {"DejaVu Sans", 9}, {"DejaVu Sans", 10}, {"DejaVu Sans", 11},
    {"Noto Sans", 9},   {"Noto Sans", 10},   {"Noto Sans", 11},
};

// Sets the font as the application font for one test, as a desktop would,
// and skips the test where the font is not installed.
class AtDesktopFont : public ::testing::TestWithParam<DesktopFont> {
protected:
    void SetUp() override {
        const DesktopFont& font = GetParam();
        if (!QFontDatabase::families().contains(QString::fromUtf8(font.Family))) {
            GTEST_SKIP() << font.Family << " is not installed";
        }
        m_Previous = QApplication::font();
        QApplication::setFont(QFont(QString::fromUtf8(font.Family), font.PointSize));
        m_Changed = true;
        ASSERT_EQ(QFontInfo(QApplication::font()).family(), QString::fromUtf8(font.Family));
    }
    void TearDown() override {
        if (m_Changed) QApplication::setFont(m_Previous);
    }

private:
    QFont m_Previous;
    bool m_Changed = false;
};

using AboutBoxAtDesktopFont = AtDesktopFont;

TEST_P(AboutBoxAtDesktopFont, EveryTextFitsItsPlace) {
    AboutDialog about;
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // the icon
        texts << label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("Quillo, Version ")));
}

INSTANTIATE_TEST_SUITE_P(Fonts, AboutBoxAtDesktopFont, ::testing::ValuesIn(DesktopFonts),
                         [](const ::testing::TestParamInfo<DesktopFont>& info) { return NameOf(info.param); });

// The width a push button's style leaves its caption.
int CaptionWidthOf(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

// The window as the screen shows it: device pixels, and where a pixel of the
// window lies on them.
struct Shot {
    QImage Pixels;
    qreal Scale = 1;

    // Whether the device pixel's centre lies inside the window rectangle.
    bool Inside(QPoint pixel, const QRect& logical) const {
        const QPointF centre((pixel.x() + 0.5) / Scale, (pixel.y() + 0.5) / Scale);
        return centre.x() >= logical.left() && centre.x() < logical.left() + logical.width() &&
               centre.y() >= logical.top() && centre.y() < logical.top() + logical.height();
    }
    QRect DevicePixels(const QRect& logical) const {
        const QRect all(QPoint(0, 0), Pixels.size());
        return QRectF(logical.x() * Scale, logical.y() * Scale, logical.width() * Scale, logical.height() * Scale)
            .toAlignedRect()
            .intersected(all);
    }
};

// The view as the screen shows it, or as a view zoomed by that factor draws
// it: through a painter scaled by zoom.
Shot Grab(KeyboardView& view, qreal zoom) {
    QApplication::processEvents();
    if (zoom == 1) {
        const QPixmap pixmap = view.grab();
        return {pixmap.toImage().convertToFormat(QImage::Format_RGB32), pixmap.devicePixelRatio()};
    }
    const qreal ratio = view.devicePixelRatioF();
    QImage image((QSizeF(view.size()) * ratio * zoom).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    view.render(&painter);
    painter.end();
    image.setDevicePixelRatio(1);
    return {image, ratio * zoom};
}

// The device pixels that differ between two shots of the same view.
std::vector<QPoint> Changed(const Shot& before, const Shot& after) {
    std::vector<QPoint> changed;
    for (int y = 0; y < before.Pixels.height(); ++y) {
        for (int x = 0; x < before.Pixels.width(); ++x) {
            if (before.Pixels.pixel(x, y) != after.Pixels.pixel(x, y)) changed.emplace_back(x, y);
        }
    }
    return changed;
}

QRect Box(const std::vector<QPoint>& pixels, const std::function<bool(QPoint)>& take) {
    QRect box;
    for (const QPoint& pixel : pixels) {
        if (take(pixel)) box |= QRect(pixel, QSize(1, 1));
    }
    return box;
}

// Checks every shown key of a view on the screen's pixels: its caption's ink
// stays inside the key's raised border, its picture lies between the border's
// top and bottom at its size in window pixels, and a caption over a picture
// keeps to its strip above it. The caption's ink is what changes with the caption's colour, the
// picture what changes when a blank one of its size takes its place.
void ExpectKeysFit(KeyboardView& view, qreal zoom = 1) {
    view.clearFocus();  // no focus frame over the border
    const Shot shown = Grab(view, zoom);
    ASSERT_EQ(shown.Pixels.size(), (QSizeF(view.size()) * shown.Scale).toSize());
    ASSERT_DOUBLE_EQ(shown.Scale, view.devicePixelRatioF() * zoom);
    ASSERT_FALSE(shown.Pixels.isNull());
    const std::vector<int> keys = view.ShownKeys();

    std::vector<QColor> colours;
    for (const int i : keys) {
        colours.push_back(view.TextColour(i));
        view.SetTextColour(i, QColor(0, 160, 255));
    }
    const std::vector<QPoint> ink = Changed(shown, Grab(view, zoom));
    for (std::size_t k = 0; k < keys.size(); ++k) view.SetTextColour(keys[k], colours[k]);

    std::vector<int> pictured;
    for (const int i : keys) {
        if (!view.HasPicture(i)) continue;
        pictured.push_back(i);
        QImage blank(view.PictureSize(i), QImage::Format_RGB32);
        blank.fill(view.palette().color(QPalette::Active, QPalette::Button));
        view.SetPicture(i, blank);
    }
    const std::vector<QPoint> pictures = Changed(shown, Grab(view, zoom));
    for (const int i : pictured) view.SetPictureById(i, view.PictureId(i));
    ASSERT_EQ(Grab(view, zoom).Pixels, shown.Pixels) << "the keys are back as they were";

    const auto inner = [&view](int i) {
        const int border = KeyboardView::BorderWidth;
        return view.KeyRect(i).adjusted(border, border, -border, -border);
    };
    // Every pixel of ink lies inside some key's border.
    for (const QPoint& pixel : ink) {
        bool inside = false;
        for (const int i : keys) inside = inside || shown.Inside(pixel, inner(i));
        std::string near;
        for (const int i : keys) {
            if (shown.Inside(pixel, view.KeyRect(i))) near = view.Caption(i).toStdString();
        }
        ASSERT_TRUE(inside) << "ink on the border or between keys at device pixel " << pixel.x() << "," << pixel.y()
                            << (near.empty() ? std::string() : ", on the key " + near);
    }
    for (const int i : keys) {
        SCOPED_TRACE(view.Caption(i).toStdString());
        const QRect key = view.KeyRect(i);
        const auto on_key = [&](QPoint pixel) { return shown.Inside(pixel, key); };
        const QRect caption = Box(ink, on_key);
        if (!view.Caption(i).isEmpty()) {
            EXPECT_TRUE(caption.isValid()) << "the caption shows";
        }
        if (!view.HasPicture(i)) continue;
        const QRect picture = Box(pictures, on_key);
        ASSERT_TRUE(picture.isValid()) << "the picture shows";
        const QRect room = shown.DevicePixels(inner(i));
        EXPECT_GE(picture.top(), room.top()) << "picture over the top border";
        EXPECT_LE(picture.bottom(), room.bottom()) << "picture over the bottom border";
        // Drawn at its size in window pixels whichever drawing it is, cut
        // off at the key's sides when wider than the key.
        const QSize size = view.PictureSize(i);
        EXPECT_NEAR(picture.height(), size.height() * shown.Scale, 1.0);
        EXPECT_NEAR(picture.width(), std::min<qreal>(size.width(), key.width()) * shown.Scale, 1.0);
        // Over a picture the caption keeps to its strip, 3 to 20 pixels below
        // the key's top; the picture starts at 17, under the strip's foot,
        // where a descender may meet it.
        const QRect strip(key.left(), key.top() + 3, key.width(), 17);
        EXPECT_NEAR(picture.top(), (key.top() + 17) * shown.Scale, 1.0);
        for (const QPoint& pixel : ink) {
            if (on_key(pixel)) {
                ASSERT_TRUE(shown.Inside(pixel, strip)) << "caption ink outside its strip, at " << pixel.x() << ","
                                                        << pixel.y() << "; the picture from " << picture.top();
            }
        }
    }
}

using PageCaptionsAtDesktopFont = AtDesktopFont;

TEST_P(PageCaptionsAtDesktopFont, EveryShownCaptionFitsOnOneLine) {
    SimulatedKeyboard keyboard(false);
    RecordingPrompter prompter;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        LayoutPage page(info.Size, keyboard, &prompter);
        page.EnsureBuilt();
        int keys = 0;
        for (KeyboardView* view : {&page.BeforeKeys(), &page.AfterKeys()}) {
            EXPECT_TRUE(view->isVisibleTo(&page));
            ExpectKeysFit(*view);  // and as the screen draws them
            for (const int i : view->ShownKeys()) {
                const QString caption = view->Caption(i);
                if (caption.isEmpty()) continue;
                ++keys;
                const int width = view->KeyRect(i).width();
                const int drawable = width - 2 * KeyboardView::BorderWidth;
                EXPECT_LE(QFontMetrics(view->CaptionFont(i)).horizontalAdvance(caption), drawable)
                    << caption.toStdString() << " in " << width << " pixels";
            }
        }
        EXPECT_GE(keys, 2 * 61);
        int buttons = 0;
        for (const QPushButton* button : page.findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(&page)) continue;
            ++buttons;
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), CaptionWidthOf(*button))
                << button->text().toStdString() << " in " << button->width() << " pixels";
        }
        if (const InertButtons* inert = page.Inert()) {
            for (int i = 0; i < inert->Count(); ++i) {
                ++buttons;
                EXPECT_LE(inert->fontMetrics().horizontalAdvance(inert->Caption(i)), inert->CaptionRoom(i))
                    << inert->Caption(i).toStdString() << " in " << inert->ButtonRect(i).width() << " pixels";
            }
        }
        EXPECT_GE(buttons, 2);  // the two commands, and the inert buttons of the size
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, PageCaptionsAtDesktopFont, ::testing::ValuesIn(DesktopFonts),
                         [](const ::testing::TestParamInfo<DesktopFont>& info) { return NameOf(info.param); });

// The scale this run of the tests asked Qt for; 1 when it asked for none.
qreal AskedScale() {
    bool ok = false;
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

TEST(WindowAtScreenScale, EveryShownCaptionAndPictureFitsItsKey) {
    const qreal scale = AskedScale();
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), scale) << "the run is at the scale it asked for";
    WindowFixture fixture;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        LayoutPage& page = fixture.Show(info.Size);
        // Each pictured key's function given in the Fn layer to the lower
        // key of the same place: the lower keys then show a picture under
        // their captions.
        Click(page.Button(PageControl::FnLayer));
        int given = 0;
        for (const int i : page.BeforeKeys().ShownKeys()) {
            if (!page.BeforeKeys().HasPicture(i)) continue;
            Drag(page, i, i);
            ASSERT_EQ(page.AfterKeys().PictureId(i), page.BeforeKeys().PictureId(i));
            ++given;
        }
        EXPECT_GT(given, 0);
        for (KeyboardView* view : {&page.BeforeKeys(), &page.AfterKeys()}) {
            ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), scale);
            // As the screen shows it, and zoomed out and in as a view can be.
            for (const qreal zoom : {1.0, 0.8, 1.5}) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom);
                ExpectKeysFit(*view, zoom);
            }
        }
    }
}

// A keypad key dropped onto a lower key reads "Pad 7", "Pad Enter": each such
// caption fits on every shown lower key of every size that has a keypad.
TEST(WindowAtScreenScale, EveryKeypadCaptionFitsEveryLowerKey) {
    WindowFixture fixture;
    int sizes = 0;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        LayoutPage& page = fixture.Show(info.Size);
        const std::vector<int> targets = page.AfterKeys().ShownKeys();
        int sources = 0;
        for (const int source : page.BeforeKeys().ShownKeys()) {
            if (!PageKeyTable()[static_cast<std::size_t>(source)].Keypad) continue;
            ++sources;
            SCOPED_TRACE(page.BeforeKeys().Caption(source).toStdString());
            ASSERT_EQ(page.DropKey(source, targets, false), DropResult::Applied);
            ASSERT_TRUE(page.AfterKeys().Caption(source).startsWith(QStringLiteral("Pad ")));
            ExpectKeysFit(page.AfterKeys());
        }
        sizes += sources > 0 ? 1 : 0;
    }
    EXPECT_GE(sizes, 3);
}

// The window on every size at this run's scale, as PNG files under the tests'
// output folder (output/scale-<scale>/ in the build's tests folder), for a
// look by eye: quillo-<size>.png as the window starts, quillo-<size>-fn.png
// with the Fn layer shown after "5" (the widest picture) and "F9" were
// dropped onto the lower "Q" and "Caps".
TEST(WindowAtScreenScale, PicturesOfTheWindowAtEverySize) {
    const qreal scale = AskedScale();
    const QString folder = QStringLiteral(QUILLO_TEST_OUTPUT_DIR "/scale-%1").arg(scale);
    ASSERT_TRUE(QDir().mkpath(folder));
    WindowFixture fixture;
    const auto save = [&](const QString& name) {
        QApplication::processEvents();
        const QPixmap shot = fixture.Window->grab();
        EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), scale);
        EXPECT_EQ(shot.size(), (QSizeF(fixture.Window->size()) * scale).toSize());
        EXPECT_TRUE(shot.save(folder + name)) << name.toStdString();
    };
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        LayoutPage& page = fixture.Show(info.Size);
        save(QStringLiteral("/quillo-%1.png").arg(ToQString(info.Caption)));
        Click(page.Button(PageControl::FnLayer));
        const auto index = [&page](const char* caption) {
            for (const int i : page.BeforeKeys().ShownKeys()) {
                if (page.BeforeKeys().Caption(i) == QLatin1String(caption)) return i;
            }
            return -1;
        };
        for (const auto& [from, to] : {std::pair{"5", "Q"}, std::pair{"F9", "Caps"}}) {
            const int source = index(from);
            const int target = index(to);
            if (source < 0 || target < 0) continue;  // not on this size
            Drag(page, source, target);
            EXPECT_TRUE(page.AfterKeys().HasPicture(target)) << to;
        }
        save(QStringLiteral("/quillo-%1-fn.png").arg(ToQString(info.Caption)));
    }
}

}  // namespace
