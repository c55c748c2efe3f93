// The keypad's keys share their captions with keys of the main block ("7",
// "Enter", "/") but send codes of their own: wherever a lower key is named,
// on the key, to a screen reader, on the picture of the map and in Test
// Keys, a key dropped from one is told apart from its namesake.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>

#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "ui/key_tester.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/sheet/sheet_content.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

// Key indices, from the key position table.
constexpr int Seven = 20, Dot = 73, Slash = 74, Enter = 63, Ctrl = 76, Alt = 78, PadSlash = 85, PadMinus = 87,
              Pad7 = 88, PadDot = 98, PadEnter = 100;
constexpr LayoutSize Size = LayoutSize::Key108;

struct NamesakeCase {
    const char* Name;
    int Source;
    int Target;
    const char* Caption;     // on the lower key
    const char* Spoken;      // its accessible name
    const char* Sends;       // what the picture of the map says it sends
    const char* TestedLine;  // Test Keys' line of the changed key, once written
};

void PrintTo(const NamesakeCase& c, std::ostream* os) { *os << c.Name; }

class Namesakes : public testing::TestWithParam<NamesakeCase> {};

// The sheet key of a position in the standard layer.
const SheetKey& StdSheetKey(const SheetContent& sheet, int index) {
    const SizeLayout& layout = LayoutOf(Size);
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) at += layout.IsKeyShown(i) ? 1 : 0;
    return sheet.Layers[0].Keys.at(at);
}

TEST_P(Namesakes, AreToldApartWhereverTheKeyIsNamed) {
    const NamesakeCase& c = GetParam();
    WindowFixture fixture;
    LayoutPage& page = fixture.Show(Size);
    Drag(page, c.Source, c.Target);
    const KeyCodeTable& table = page.Model().Editor().StdTable();
    ASSERT_NE(table, FactoryStdTable) << "the drop changed the table";

    const KeyboardView& lower = page.AfterKeys();
    EXPECT_EQ(lower.Caption(c.Target).toStdString(), c.Caption);
    EXPECT_EQ(lower.TextColour(c.Target), QColor(255, 0, 0)) << "a position with another code is marked changed";
    EXPECT_EQ(lower.Name(c.Target).toStdString(), c.Spoken);

    const SheetContent sheet = fixture.Window->ShownSheet();
    const SheetKey& drawn = StdSheetKey(sheet, c.Target);
    EXPECT_TRUE(drawn.Changed);
    EXPECT_EQ(drawn.Sends.toStdString(), c.Sends);

    Click(page.Button(PageControl::ActivateNewMap));
    ASSERT_EQ(fixture.Keyboard.Tables().size(), 1u);
    const WindowTranslations english(EnglishLanguage);
    const std::unique_ptr<KeyTester> tester = fixture.Window->MakeKeyTester();
    QStringList lines;
    for (int i = 0; i < tester->ChangedList().count(); ++i) lines << tester->ChangedList().item(i)->text();
    EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.TestedLine)});
}

INSTANTIATE_TEST_SUITE_P(
    Drops, Namesakes,
    testing::Values(
        // clang-format off
        NamesakeCase{"Pad7OntoCtrl", Pad7, Ctrl, "Pad 7", "Ctrl, now Keypad 7", "Pad 7", "Ctrl sends Keypad 7 (0x5F)"},
        NamesakeCase{"SevenOntoAlt", Seven, Alt, "7", "Alt, now 7", "7", "Alt sends 7 (0x24)"},
        // Same caption, another code: changed all the same.
        NamesakeCase{"Pad7OntoSeven", Pad7, Seven, "Pad 7", "7, now Keypad 7", "Pad 7", "7 sends Keypad 7 (0x5F)"},
        NamesakeCase{"SevenOntoPad7", Seven, Pad7, "7", "Keypad 7, now 7", "7", "Keypad 7 sends 7 (0x24)"},
        NamesakeCase{"PadEnterOntoEnter", PadEnter, Enter, "Pad Enter", "Enter, now Keypad Enter", "Pad Enter",
                     "Enter sends Keypad Enter (0x58)"},
        NamesakeCase{"EnterOntoPadEnter", Enter, PadEnter, "Enter", "Keypad Enter, now Enter", "Enter",
                     "Keypad Enter sends Enter (0x28)"},
        NamesakeCase{"PadSlashOntoSlash", PadSlash, Slash, "Pad /", "/, now Keypad /", "Pad /",
                     "/ sends Keypad / (0x54)"},
        NamesakeCase{"PadDotOntoDot", PadDot, Dot, "Pad .", "., now Keypad .", "Pad .", ". sends Keypad . (0x63)"},
        NamesakeCase{"PadMinusOntoCtrl", PadMinus, Ctrl, "Pad -", "Ctrl, now Keypad -", "Pad -",
                     "Ctrl sends Keypad - (0x56)"}),
    // clang-format on
    [](const testing::TestParamInfo<NamesakeCase>& info) { return std::string(info.param.Name); });

}  // namespace
