/*
 * Checks zooming from the rounding of one rectangle up to a whole window. The arithmetic tests
 * call the zoom functions with plain numbers, the setting tests write and read a kept zoom under a
 * scratch XDG_CONFIG_HOME, and the window tests record geometry at actual size and expect ZoomRect
 * of that record at other zooms. Tests that open a window or touch the setting create their
 * ConfigFolder first, so that the scratch settings are the ones in use.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>

#include <cmath>
#include <fstream>
#include <map>

#include "../scoped_variable.h"
#include "../scratch_folder.h"
#include "ui/fit_text.h"
#include "ui/inert_buttons.h"
#include "ui/keyboard_view.h"
#include "ui/program_resources.h"
#include "ui/zoom.h"
#include "window_test_support.h"

namespace {

// Key numbers on the 120-key page, as Drag and Caption take them.
constexpr int Caps = 51, Ctrl = 76;

// The settings of the test's own, through XDG_CONFIG_HOME as the program
// reads it.
struct ConfigFolder {
    // Must stay above Home: members are initialised in the order of declaration, and Home's
    // initialiser calls Folder.File.
    ScratchFolder Folder;
    ScopedVariable Home{"XDG_CONFIG_HOME", Folder.File("config")};

    // Takes text, not a number, so that a test can put in what no zoom would be written as. The
    // temporary stream closes at the end of its statement, so the file is complete before the
    // caller reads it.
    void WriteZoom(const std::string& value) const {
        std::filesystem::create_directories(Folder.File("config/quillo"));
        std::ofstream(Folder.File("config/quillo/quillo.conf")) << "[View]\nZoom=" << value << "\n";
    }
};

// Zoom 0.73 shows why edges are scaled and not widths: the edges 13 and 38 go to 9.49 and 27.74,
// so 9 and 28, a width of 19. Rounding the width by itself (25 * 0.73 = 18.25) would give 18 and
// leave a gap of one pixel before the right neighbour.
TEST(ZoomArithmetic, RectanglesThatTouchStillTouchAndScaleEdgeByEdge) {
    for (const double zoom : {0.7, 0.73, 0.93, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        const QRect left = ZoomRect(QRect(13, 7, 25, 21), zoom);
        const QRect right = ZoomRect(QRect(38, 7, 41, 21), zoom);
        // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the + 1.
        EXPECT_EQ(left.right() + 1, right.left());
        EXPECT_EQ(left.top(), right.top());
        EXPECT_EQ(left.left(), std::lround(13 * zoom));
        EXPECT_EQ(left.left() + left.width(), std::lround(38 * zoom));
    }
    EXPECT_EQ(ZoomRect(QRect(13, 7, 25, 21), 1.0), QRect(13, 7, 25, 21));
}

// From between two tenths a step goes to the nearest tenth in its direction, not a full tenth on:
// 0.87 becomes 0.9 or 0.8, not 0.97 or 0.77. At 2.0 and 0.6 the outward step returns the zoom
// unchanged.
TEST(ZoomArithmetic, StepsGoByTenthsFromAnyZoomAndStopAtTheEnds) {
    struct Case {
        double From, In, Out;
    };
    for (const Case& c : {Case{1.0, 1.1, 0.9}, Case{0.87, 0.9, 0.8}, Case{0.9, 1.0, 0.8}, Case{1.95, 2.0, 1.9},
                          Case{2.0, 2.0, 1.9}, Case{0.7, 0.8, 0.6}, Case{0.72, 0.8, 0.7}, Case{0.6, 0.7, 0.6}}) {
        SCOPED_TRACE(c.From);
        EXPECT_DOUBLE_EQ(ZoomedIn(c.From), c.In);
        EXPECT_DOUBLE_EQ(ZoomedOut(c.From), c.Out);
    }
}

TEST(ZoomArithmetic, FitsTheAvailableAreaRoundedDownAndNeverGrowsPastWhatWasWanted) {
    // The chrome does not scale, so it is taken off the available size before the division by the
    // size of the pages.
    const QSize pages(1097, 660), chrome(16, 92);
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(1920, 1080), 1.0), 1.0);
    // There is room for more, (1920 - 16) / 1097 = 1.73 and (1080 - 92) / 660 = 1.49, so the
    // wanted 1.3 is the limit.
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(1920, 1080), 1.3), 1.3);
    // 768 - 92 = 676 high for 660: already fits; 1366 wide is plenty.
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(1366, 768), 1.0), 1.0);
    // 1280 x 720 (1920 x 1080 at 150 %): (720 - 92) / 660 = 0.9515...
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(1280, 720), 1.0), 0.95);
    // Width decides: (900 - 16) / 1097 = 0.805...
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(900, 1000), 2.0), 0.8);
    // The area would need (200 - 92) / 660 = 0.16. The result stops at the smallest zoom, so it
    // does not promise that the window fits.
    EXPECT_DOUBLE_EQ(ZoomToFit(pages, chrome, QSize(300, 200), 1.0), SmallestZoom);
}

// 0.1 and 7 are numbers but lie outside 0.6 to 2.0. They read as 1.0 and are not moved to the
// nearer end.
TEST(ZoomSetting, IsKeptAndAnythingElseThanAZoomReadsAsActualSize) {
    const ConfigFolder config;
    EXPECT_DOUBLE_EQ(SavedZoom(), 1.0);  // no settings yet
    ASSERT_TRUE(SaveZoom(0.8));
    EXPECT_DOUBLE_EQ(SavedZoom(), 0.8);
    // Each in a folder of its own: Qt keeps a settings file it read until its
    // size or time changes, and a rewrite within the same moment may keep both.
    for (const char* value : {"big", "0.1", "7", "nan", "-1", ""}) {
        SCOPED_TRACE(value);
        const ConfigFolder other;
        other.WriteZoom(value);
        EXPECT_DOUBLE_EQ(SavedZoom(), 1.0);
    }
}

TEST(ZoomSetting, AnUnwritableFolderIsToldOnTheHintLine) {
    const ConfigFolder config;
    // A file where the settings folder would be.
    std::ofstream(config.Folder.File("config")) << "not a folder";
    WindowFixture fixture;
    // The new zoom applies even though saving it fails; the failure only shows as text on the hint
    // line.
    fixture.Window->ChooseZoom(0.8);
    EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), 0.8);
    const QString line = fixture.Shown().HintLine()->text();
    EXPECT_TRUE(line.contains(QStringLiteral("could not be kept"))) << line.toStdString();
}

// What a widget of a page looks like: where it is and its font's size.
struct Look {
    QRect Geometry;
    double Points;
    // Compares the point size exactly, without a tolerance, so a font that comes back slightly off
    // counts as changed.
    bool operator==(const Look&) const = default;
};

// Covers children at any depth but not the root itself; each geometry is relative to the widget's
// own parent. Since the widgets' addresses are the keys, two maps are equal only if no widget was
// added, removed or replaced in between.
std::map<QWidget*, Look> LooksOf(QWidget& root) {
    std::map<QWidget*, Look> looks;
    for (QWidget* widget : root.findChildren<QWidget*>()) looks[widget] = {widget->geometry(), widget->font().pointSizeF()};
    return looks;
}

TEST(ZoomedWindow, PagesScaleAsAWholeCaptionsFitAndTheDragLandsOnTheKeyShown) {
    const ConfigFolder config;
    InstallProgramStyle();  // as the program runs: radio indicators zoom with their page
    WindowFixture fixture;
    for (const LayoutSize size : {LayoutSize::Key120, LayoutSize::Key61}) {
        LayoutPage& page = fixture.Show(size);
        // Everything recorded from here to the zoom loop is at actual size. Each zoom is compared
        // with this record and not with the zoom before it, so rounding errors that add up from
        // step to step would show.
        const std::map<QWidget*, Look> actual = LooksOf(page);
        const QRect actual_page = page.geometry();
        std::vector<QRect> keys;
        for (int i = 0; i < page.AfterKeys().KeyCount(); ++i) keys.push_back(page.AfterKeys().KeyRect(i));
        // The inert buttons ("PF1", "Mute") in the page, as separate buttons were.
        const InertButtons* inert = page.Inert();
        // ButtonRect is relative to the inert widget, so its position is added to get page
        // coordinates. The position is read at each call and so follows the zoom. A page may have
        // no inert buttons; the loops test for null before they call this.
        const auto inert_in_page = [inert](int i) { return inert->ButtonRect(i).translated(inert->pos()); };
        std::vector<QRect> inert_rects;
        for (int i = 0; inert != nullptr && i < inert->Count(); ++i) inert_rects.push_back(inert_in_page(i));
        std::vector<QWidget*> fitting;
        // Looks through the whole window, not just the page. Captions already too wide at actual
        // size are left out, since zooming is not expected to cure them.
        for (QWidget* widget : fixture.Window->findChildren<QWidget*>()) {
            const bool captioned = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget);
            if (captioned && widget->isVisible() && CaptionFits(*widget)) fitting.push_back(widget);
        }
        ASSERT_GE(fitting.size(), 9u);  // two commands, two layers, five sizes at least
        for (const double zoom : {SmallestZoom, 0.75, 0.93, 1.5, LargestZoom}) {
            SCOPED_TRACE(testing::Message() << "size " << static_cast<int>(size) << " at " << zoom);
            fixture.Window->SetZoom(zoom);
            EXPECT_EQ(page.geometry(), ZoomRect(actual_page, zoom));
            EXPECT_EQ(page.AfterKeys().geometry(), ZoomRect(actual.at(&page.AfterKeys()).Geometry, zoom));
            for (int i = 0; i < page.AfterKeys().KeyCount(); ++i) {
                // An assertion that ends the test, so one misplaced key does not bring a failure
                // for each key after it.
                ASSERT_EQ(page.AfterKeys().KeyRect(i), ZoomRect(keys[static_cast<std::size_t>(i)], zoom));
            }
            for (int i = 0; inert != nullptr && i < inert->Count(); ++i) {
                EXPECT_EQ(inert_in_page(i), ZoomRect(inert_rects[static_cast<std::size_t>(i)], zoom))
                    << inert->Caption(i).toStdString();
                // A widget's mask clips what is drawn and clicked, so a mask left at the old zoom
                // would cut buttons off.
                EXPECT_TRUE(inert->mask().contains(inert->ButtonRect(i).center())) << inert->Caption(i).toStdString();
                EXPECT_LE(inert->fontMetrics().horizontalAdvance(inert->Caption(i)), inert->CaptionRoom(i))
                    << inert->Caption(i).toStdString() << " at " << inert->font().pointSizeF() << " pt";
            }
            for (QWidget* widget : fitting) {
                EXPECT_TRUE(CaptionFits(*widget)) << widget->property("text").toString().toStdString() << " "
                    << widget->metaObject()->className() << " hint " << widget->sizeHint().width() << " width "
                    << widget->width() << " pt " << widget->font().pointSizeF();
            }
            // The page's font is 8 points at actual size, so 6 points at 0.75.
            EXPECT_NEAR(page.font().pointSizeF(), 8 * zoom, 0.01);
            // The window's minimum height must follow the zoom, or the page's lower edge could be
            // cut off.
            EXPECT_GE(fixture.Window->minimumSizeHint().height(), page.geometry().bottom());
        }
        fixture.Window->SetZoom(1.0);
        EXPECT_EQ(LooksOf(page), actual) << "back at actual size, every widget as it was";
    }
    // The loop ended on another size, so the 120-key page is shown again. The drag at the smallest
    // zoom checks that mouse positions are matched to the zoomed keys, not to those at actual
    // size.
    LayoutPage& page = fixture.Show(LayoutSize::Key120);
    fixture.Window->SetZoom(SmallestZoom);
    Drag(page, Caps, Ctrl);
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
}

TEST(ZoomedWindow, APageFirstShownWhenZoomedIsBuiltAtThatZoom) {
    const ConfigFolder config;
    // A second window left at actual size supplies the expected geometry, as the page under test
    // never has that size.
    WindowFixture reference;
    const QRect actual = reference.Show(LayoutSize::Key87).AfterKeys().geometry();
    WindowFixture fixture;
    fixture.Window->SetZoom(0.7);
    // Without this the test could pass by rescaling a page that already existed, which the test
    // above covers.
    ASSERT_FALSE(fixture.Window->Page(LayoutSize::Key87).IsBuilt());
    LayoutPage& page = fixture.Show(LayoutSize::Key87);
    EXPECT_EQ(page.AfterKeys().geometry(), ZoomRect(actual, 0.7));
    EXPECT_NEAR(page.font().pointSizeF(), 8 * 0.7, 0.01);
}

TEST(ZoomedWindow, TheViewMenuZoomsAndKeepsTheChoiceAndSmallScreensFitAtStart) {
    const ConfigFolder config;
    {
        WindowFixture fixture;
        QAction* out = MenuAction(*fixture.Window, QStringLiteral("&View"), QStringLiteral("Zoom &Out"));
        QAction* in = MenuAction(*fixture.Window, QStringLiteral("&View"), QStringLiteral("Zoom &In"));
        QAction* actual = MenuAction(*fixture.Window, QStringLiteral("&View"), QStringLiteral("&Actual Size"));
        ASSERT_TRUE(out && in && actual);
        EXPECT_EQ(in->shortcut(), QKeySequence(QKeySequence::ZoomIn));
        EXPECT_EQ(out->shortcut(), QKeySequence(QKeySequence::ZoomOut));
        EXPECT_EQ(actual->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
        out->trigger();
        out->trigger();
        // 1.0 to 0.9 to 0.8. The next three go to 0.7 and 0.6, and the last one finds the end and
        // stays.
        EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), 0.8);
        out->trigger();
        out->trigger();
        out->trigger();
        EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), SmallestZoom);
        // Zoom In goes up by tenths as far as the screen has room.
        const QRect screen = fixture.Window->screen()->availableGeometry();
        // Taken at the smallest zoom. The same question is asked again after zooming in, and the
        // answer must not have grown with the window.
        const double room = fixture.Window->ZoomFitting(screen, LargestZoom);
        ASSERT_GE(room, 0.7) << "the test's screen is too small";
        in->trigger();
        EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), 0.7);
        // From 0.7, 13 steps reach 2.0, so 20 run past the end whatever the screen. The zoom then
        // rests on the room itself, which need not be a tenth.
        for (int step = 0; step < 20; ++step) in->trigger();
        EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), std::min(LargestZoom, room));
        EXPECT_LE(fixture.Window->ZoomFitting(screen, LargestZoom), room);
        // Sets up the starts below: the steps above left another zoom, and those cases count on
        // 0.9 being kept.
        fixture.Window->SetZoom(0.9);
        SaveZoom(0.9);
        EXPECT_DOUBLE_EQ(SavedZoom(), 0.9);
    }
    // The next start: the kept zoom where the screen has room for it, less
    // where it has not.
    struct Case {
        QRect Screen;
        bool Room;
    };
    // By the sizes in the fit test above, 1024 x 620 is short of height, (620 - 92) / 660 = 0.8,
    // and 900 x 700 of width, (900 - 16) / 1097 = 0.8.
    for (const Case& c : {Case{QRect(0, 0, 1920, 1200), true}, Case{QRect(0, 0, 1366, 768), true},
                          Case{QRect(0, 0, 1024, 620), false}, Case{QRect(0, 0, 900, 700), false}}) {
        SCOPED_TRACE(c.Screen.width());
        WindowFixture fixture;
        fixture.Window->ZoomToFitScreen(c.Screen);
        if (c.Room) {
            EXPECT_DOUBLE_EQ(fixture.Window->Zoom(), 0.9);
        } else {
            EXPECT_LT(fixture.Window->Zoom(), 0.9);
        }
        // Room left for a window frame of up to 16 x 48 pixels.
        EXPECT_LE(fixture.Window->width() + 16, c.Screen.width());
        EXPECT_LE(fixture.Window->height() + 48, c.Screen.height());
    }
}

}  // namespace
