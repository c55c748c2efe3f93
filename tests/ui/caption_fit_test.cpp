// Captions at the fonts Linux desktops use: every static text of the About
// box and every caption of a page's keys and buttons fits on one line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <ostream>
#include <string>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "ui/about_dialog.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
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

using PageCaptionsAtDesktopFont = AtDesktopFont;

TEST_P(PageCaptionsAtDesktopFont, EveryShownCaptionFitsOnOneLine) {
    SimulatedKeyboard keyboard(false);
    RecordingPrompter prompter;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        LayoutPage page(info.Size, keyboard, &prompter);
        page.EnsureBuilt();
        int keys = 0;
        for (const KeyboardView* view : {&page.BeforeKeys(), &page.AfterKeys()}) {
            EXPECT_TRUE(view->isVisibleTo(&page));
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
        EXPECT_GE(buttons, 2);  // the two commands, and the inert buttons of the size
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, PageCaptionsAtDesktopFont, ::testing::ValuesIn(DesktopFonts),
                         [](const ::testing::TestParamInfo<DesktopFont>& info) { return NameOf(info.param); });

}  // namespace
