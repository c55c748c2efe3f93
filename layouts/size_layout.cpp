/*
 * Builds the placement data of a page for one keyboard size by layering tables: a base arrangement
 * shared by the sizes, then corrections for the size asked for. Assemble does the work in a fixed
 * order, because later steps overwrite or read what earlier ones placed. FindRect and FindInert
 * turn a control id into the entry to change, so the correction tables need to know only ids.
 * LayoutOf hands out the finished result, which is built on first request and then shared by
 * reference.
 */
#include "layouts/size_layout.h"

#include <algorithm>

#include "layouts/geometry_tables.h"
#include "support/text_template.h"

namespace {

// Both groups of the base arrangement, before group first.
template <typename Apply>
void ForEachBase(Apply apply) {
    for (const PlacedButton& button : BaseBeforeGroup()) apply(button, KeyGroup::Before);
    for (const PlacedButton& button : BaseAfterGroup()) apply(button, KeyGroup::After);
}

// The tables are small, so linear searches keep the assembly obvious.
InertButton* FindInert(SizeLayout& layout, int id) {
    // The result points into the vector, so it must not be kept across a push_back or an erase on
    // InertButtons.
    auto it = std::find_if(layout.InertButtons.begin(), layout.InertButtons.end(),
                           [id](const InertButton& button) { return button.Id == id; });
    return it == layout.InertButtons.end() ? nullptr : &*it;
}

// Key ids are tried first and resolve to a fixed array place in their group; other ids are
// searched among the inert buttons placed so far. Null means the id is neither, and callers skip
// it.
DialogRect* FindRect(SizeLayout& layout, int id) {
    if (auto key = KeyOfControlId(id)) {
        auto index = static_cast<std::size_t>(key->Index);
        return key->Group == KeyGroup::Before ? &layout.BeforeKeyRects[index] : &layout.AfterKeyRects[index];
    }
    InertButton* inert = FindInert(layout, id);
    return inert ? &inert->Rect : nullptr;
}

// On the other sizes the media buttons stay in the list with Shown false.
bool MediaShownOn(LayoutSize size) {
    return size == LayoutSize::Key120 || size == LayoutSize::Key108 || size == LayoutSize::Key98;
}

SizeLayout Assemble(LayoutSize size) {
    SizeLayout layout{};
    layout.Size = size;
    // The boxes must be set before the "120Key" step below, which reads AfterBox to sort buttons
    // into groups.
    for (const PageFrame& frame : PageFrames()) {
        if (frame.Size != size) continue;
        layout.PageWidth = frame.Width;
        layout.PageHeight = frame.Height;
        layout.BeforeBox = {QT_TRANSLATE_NOOP("PageControls", "Key Before Remap"), frame.BeforeBox};
        layout.AfterBox = {QT_TRANSLATE_NOOP("PageControls", "Key After Remap"), frame.AfterBox};
    }

    // The base arrangement: every key and the four media buttons of each group.
    // Inert buttons are created after everything else, before group first.
    ForEachBase([&](const PlacedButton& button, KeyGroup group) {
        if (button.Inert) {
            layout.InertButtons.push_back({button.Id, group, button.Caption, button.Rect, MediaShownOn(size)});
        } else if (DialogRect* rect = FindRect(layout, button.Id)) {
            *rect = button.Rect;
        }
    });
    std::stable_sort(layout.InertButtons.begin(), layout.InertButtons.end(),
                     [](const InertButton& a, const InertButton& b) { return a.Id < b.Id; });

    // The whole base moves sideways first, then the exceptions set absolute positions. Swapped,
    // the excepted controls would be shifted as well. X is replaced each time, Y and Width only
    // where the table does not say Keep.
    if (size == LayoutSize::Key120) {
        ForEachBase([&](const PlacedButton& button, KeyGroup) {
            if (DialogRect* rect = FindRect(layout, button.Id)) rect->X += Shift120;
        });
        for (const ShiftException& change : ExceptionsOf120()) {
            DialogRect* rect = FindRect(layout, change.Id);
            if (!rect) continue;
            rect->X = change.X;
            if (change.Y != Keep) rect->Y = change.Y;
            if (change.Width != Keep) rect->Width = change.Width;
        }
        for (const PlacedButton& button : PfButtons120()) {
            // The top edge of the After box divides the groups: with the box at Y 200, a button at
            // Y 199 belongs to Before and one at Y 200 to After.
            KeyGroup group = button.Rect.Y < layout.AfterBox.Rect.Y ? KeyGroup::Before : KeyGroup::After;
            layout.InertButtons.push_back({button.Id, group, button.Caption, button.Rect, true});
        }
    }

    if (size == LayoutSize::Key98) {
        // This must precede the navigation step, which copies the rectangles and captions set
        // here. Only inert buttons take a caption now; those of keys are filled in from the page
        // key table next.
        for (const PlacedButton& change : Changes98()) {
            if (DialogRect* rect = FindRect(layout, change.Id)) *rect = change.Rect;
            if (InertButton* inert = FindInert(layout, change.Id)) inert->Caption = change.Caption;
        }
    }

    for (const PageKey& key : PageKeyTable()) {
        layout.KeyShown[static_cast<std::size_t>(key.Index)] = !key.IsHiddenOn(size);
        layout.KeyCaptions[static_cast<std::size_t>(key.Index)] = key.Caption;
    }

    if (size == LayoutSize::Key98) {
        // The navigation buttons are keys there: each key takes its button's
        // place and caption, and the button goes.
        for (const ButtonIsKey& navigation : NavigationKeys98()) {
            const InertButton* inert = FindInert(layout, navigation.InertId);
            // A key id that resolves here also resolves in FindRect, so the dereference below
            // cannot meet null.
            const std::optional<KeyOfControl> key = KeyOfControlId(navigation.KeyId);
            if (inert == nullptr || !key) continue;
            const auto index = static_cast<std::size_t>(key->Index);
            *FindRect(layout, navigation.KeyId) = inert->Rect;
            layout.KeyShown[index] = true;
            layout.KeyCaptions[index] = inert->Caption;
        }
        // Erasing waits until the loop is done, since the loop still reads the buttons through
        // pointers into this vector.
        std::erase_if(layout.InertButtons, [](const InertButton& inert) {
            return std::any_of(NavigationKeys98().begin(), NavigationKeys98().end(),
                               [&inert](const ButtonIsKey& navigation) { return navigation.InertId == inert.Id; });
        });
    }

    layout.CommandStrip.assign(BaseCommandStrip().begin(), BaseCommandStrip().end());
    for (const StripException& change : CommandStripExceptions()) {
        if (change.Size != size) continue;
        // Only the position changes; width, height and caption stay as in the base strip.
        for (StripControl& control : layout.CommandStrip) {
            if (control.Id != change.Id) continue;
            control.Rect.X = change.X;
            control.Rect.Y = change.Y;
        }
    }
    return layout;
}

// Each size instantiates its own function and so its own static, which C++ initialises once even
// when threads race for it.
template <LayoutSize Size>
const SizeLayout& AssembledOnce() {
    static const SizeLayout layout = Assemble(Size);
    return layout;
}

}  // namespace

// The array is indexed by the enum's value, so its entries must stand in the order of LayoutSize.
// The index is not checked.
const SizeLayout& LayoutOf(LayoutSize size) {
    // Each size is put together when first asked for: the window starts with
    // one page built, and the others may never be shown.
    static constexpr std::array<const SizeLayout& (*)(), LayoutSizeCount> layouts{
        &AssembledOnce<LayoutSize::Key120>, &AssembledOnce<LayoutSize::Key108>, &AssembledOnce<LayoutSize::Key98>,
        &AssembledOnce<LayoutSize::Key87>,  &AssembledOnce<LayoutSize::Key61>,
    };
    return layouts[static_cast<std::size_t>(size)]();
}
