/*
 * Pins down the list of layout sizes and the main window that offers them as radios. The display
 * order is the shared key: entry i of SizesInDisplayOrder must describe the same size as radio i
 * of the window, so reordering one without the other fails here. The creation order and the size
 * bit sets are checked on their own.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "layouts/layout_size.h"

namespace {

TEST(LayoutSizes, DisplayOrderWithRadiosAndCaptions) {
    struct Row {
        LayoutSize Size;
        const char* Caption;
        int Radio;
    };
    // These ids are unique only within the main window; a page uses 1034 and 1220 to 1223 again
    // for controls of its own.
    const Row expected[] = {
        {LayoutSize::Key120, "120Key", 1034}, {LayoutSize::Key108, "108Key", 1220}, {LayoutSize::Key98, "98Key", 1221},
        {LayoutSize::Key87, "87Key", 1222},   {LayoutSize::Key61, "61Key", 1223},
    };
    // Has to stop the test on a mismatch, since the loop indexes the list by the expected rows.
    ASSERT_EQ(SizesInDisplayOrder().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SizeInfo& info = SizesInDisplayOrder()[i];
        SCOPED_TRACE(expected[i].Caption);
        EXPECT_EQ(info.Size, expected[i].Size);
        EXPECT_EQ(info.Caption, expected[i].Caption);
        EXPECT_EQ(MainWindowLayout().Radios[i].Id, expected[i].Radio);
        EXPECT_EQ(SizeCaption(expected[i].Size), expected[i].Caption);
    }
}

TEST(LayoutSizes, PagesAreCreatedFrom108FirstButTheStartPageIs120) {
    std::vector<LayoutSize> order(SizesInCreationOrder().begin(), SizesInCreationOrder().end());
    EXPECT_EQ(order, (std::vector<LayoutSize>{LayoutSize::Key108, LayoutSize::Key120, LayoutSize::Key98,
                                              LayoutSize::Key87, LayoutSize::Key61}));
    EXPECT_EQ(StartSize, LayoutSize::Key120);
}

TEST(LayoutSizes, SizeSetsHoldOneBitPerSize) {
    // Two sizes with the same value would collapse into one set entry and leave fewer than five.
    std::set<SizeSet> bits;
    for (const SizeInfo& info : SizesInDisplayOrder()) bits.insert(SizeBit(info.Size));
    EXPECT_EQ(bits.size(), 5u);
    SizeSet set = SizeBit(LayoutSize::Key98) | SizeBit(LayoutSize::Key61);
    EXPECT_TRUE(SetHas(set, LayoutSize::Key98));
    EXPECT_TRUE(SetHas(set, LayoutSize::Key61));
    EXPECT_FALSE(SetHas(set, LayoutSize::Key87));
}

TEST(MainWindowTemplate, RadiosSitInTheirBoxInDisplayOrder) {
    const MainWindowTemplate& window = MainWindowLayout();
    EXPECT_EQ(window.Caption, "Quillo");
    EXPECT_EQ(window.Width, 731);
    EXPECT_EQ(window.Height, 418);
    EXPECT_EQ(window.SizeBox, (DialogRect{49, 367, 254, 40}));
    // The page area is in pixels, while the boxes and radios around it are in dialog units.
    EXPECT_EQ(window.PageArea, (PixelRect{20, 20, 1024, 600}));
    const DialogRect rects[] = {
        {58, 385, 40, 10}, {111, 385, 40, 10}, {161, 386, 36, 10}, {208, 386, 36, 10}, {253, 385, 36, 10}};
    for (std::size_t i = 0; i < window.Radios.size(); ++i) {
        const MainWindowRadio& radio = window.Radios[i];
        const SizeInfo& info = SizesInDisplayOrder()[i];
        SCOPED_TRACE(info.Caption);
        EXPECT_EQ(radio.Caption, info.Caption);
        EXPECT_EQ(radio.Size, info.Size);
        EXPECT_EQ(radio.Rect, rects[i]);
        EXPECT_TRUE(Contains(window.SizeBox, radio.Rect));
        if (i > 0) {
            // Comparing neighbours is enough because the exact rectangles, checked above, run from
            // left to right.
            EXPECT_FALSE(Overlaps(radio.Rect, window.Radios[i - 1].Rect));
        }
    }
}

}  // namespace
