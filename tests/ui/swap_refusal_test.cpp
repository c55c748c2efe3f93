// A refused swap names the key that refused it, in either half.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <string>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "ui/layout_page.h"
#include "window_test_support.h"

namespace {

int Key(const char* label) { return KeyMapIndexOfLabel(PageRemapKeys(), label); }

TEST(SwapRefusal, NamesTheKeyThatRefusedIt) {
    struct Case {
        const char* Name;
        bool FnLayer;
        const char* FnOnto;  // in the standard layer first: Fn dropped onto this key, or none
        const char* Source;
        const char* Target;
        std::string Said;
    };
    const Case cases[] = {
        // The first half: the source itself has no Fn function.
        {"Fn layer, the source has no function", true, nullptr, "Pause", "F9",
         "Pause has no Fn-layer function (no picture) to give; nothing was changed."},
        // The second half: F9 onto Pause is fine, Pause back onto F9 is not.
        {"Fn layer, the target has no function", true, nullptr, "F9", "Pause",
         "Pause has no Fn-layer function (no picture) to give; nothing was changed."},
        // The first half onto a key that reads "Fn".
        {"standard layer, the target reads Fn", false, "A", "Caps", "A",
         "A reads \"Fn\" and keeps it, so that the Fn key stays reachable; nothing was changed."},
        // The second half lands on the source's position, which reads "Fn".
        {"standard layer, the source's position reads Fn", false, "A", "A", "Caps",
         "A reads \"Fn\" and keeps it, so that the Fn key stays reachable; nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowFixture fixture;
        LayoutPage& page = fixture.Show(LayoutSize::Key87);
        if (c.FnOnto != nullptr) {
            ASSERT_EQ(page.DropKey(Key("Fn"), {Key(c.FnOnto)}, false), DropResult::Applied);
        }
        if (c.FnLayer) Click(page.Button(PageControl::FnLayer));
        const RemapEdits before = page.Model().Editor().Edits();
        EXPECT_NE(page.DropKey(Key(c.Source), {Key(c.Target)}, true), DropResult::Applied);
        EXPECT_EQ(page.HintLine()->text().toStdString(), c.Said);
        EXPECT_EQ(page.Model().Editor().Edits(), before) << "a refused swap changes nothing";
    }
}

}  // namespace
