/*
 * Puts together the names by which screen readers and undo steps tell keys apart, and the captions
 * that lower keys show. A position's own label comes from the page key table, what a lower key
 * holds comes from the editor, and Fn-layer functions come from the picture table. The same key
 * index is used for the page table and the editor's definitions, so both must keep one order.
 * Nothing is stored here; a lower key's name follows the editor's state at the time of the call.
 */
#include "ui/key_names.h"

#include <QCoreApplication>

#include "layouts/key_pictures.h"
#include "layouts/page_key_table.h"
#include "ui/qt_values.h"

namespace {

// A caption a screen reader would read as punctuation.
constexpr std::string_view BackspaceCaption = "<--";
// Cut off by PictureFunction, so "the text LED Mode" is named just "LED Mode".
constexpr std::string_view TextPicturePrefix = "the text ";

QString SpokenCaption(std::string_view caption) {
    return caption == BackspaceCaption ? QStringLiteral("Backspace") : ToQString(caption);
}

// A key by its caption, told apart from its namesakes: "7", "Keypad 7".
QString SpokenKey(std::string_view caption, bool keypad) {
    const QString spoken = SpokenCaption(caption);
    return keypad ? QStringLiteral("Keypad ") + spoken : spoken;
}

// The upper key whose standard-layer key a lower key holds.
const RemapKeyDef& HeldKey(const RemapEditor& editor, int index) {
    // StdKeyHeld answers with an index into KeyDefs, not with a key; neither index is
    // range-checked here.
    return editor.KeyDefs()[static_cast<std::size_t>(editor.StdKeyHeld(index))];
}

}  // namespace

QString PositionName(int index) {
    const PageKey& key = PageKeyTable()[static_cast<std::size_t>(index)];
    return SpokenKey(key.Caption, key.Keypad);
}

// Uses the raw caption, not the spoken one: a lower key holding Backspace shows "<--", while
// AfterKeyName calls it "Backspace".
QString ShownCaption(const RemapEditor& editor, int index) {
    const RemapKeyDef& held = HeldKey(editor, index);
    const QString caption = ToQString(held.Caption);
    return held.Keypad ? QCoreApplication::translate("KeyNames", "Pad %1").arg(caption) : caption;
}

// Compares what the keys are called, not their indices: two keys with the same caption and keypad
// flag count as one key, while "7" and the keypad's "7" differ by the flag.
bool HoldsOtherKey(const RemapEditor& editor, int index) {
    const RemapKeyDef& held = HeldKey(editor, index);
    const RemapKeyDef& own = editor.KeyDefs()[CheckedKeyIndex(index)];
    return held.Caption != own.Caption || held.Keypad != own.Keypad;
}

int ShownPicture(const RemapEditor& editor, int index) {
    // A negative source means that no upper key was dropped here in the Fn layer.
    const int source = editor.LowerKey(index).FnSource;
    return source < 0 ? NoPicture : editor.KeyDefs()[static_cast<std::size_t>(source)].PictureId;
}

QString PictureFunction(int picture_id) {
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        if (picture.ResourceId != picture_id) continue;
        std::string_view shows = picture.Shows;
        if (shows.starts_with(TextPicturePrefix)) shows.remove_prefix(TextPicturePrefix.size());
        return ToQString(shows);
    }
    // Reached when no entry of the table has this number.
    return QCoreApplication::translate("KeyNames", "nothing");
}

QString BeforeKeyName(int index, bool fn_layer) {
    if (!fn_layer) return PositionName(index);
    const KeyPicture* picture = PictureOfBeforeKey(index);
    // Both texts go into one arg call, which fills the markers in a single pass, so a percent sign
    // in a label cannot be taken for a marker.
    return QCoreApplication::translate("KeyNames", "%1, Fn layer: %2")
        .arg(PositionName(index),
             picture ? PictureFunction(picture->ResourceId) : QCoreApplication::translate("KeyNames", "nothing"));
}

QString AfterKeyName(const RemapEditor& editor, int index, bool fn_layer) {
    const QString position = PositionName(index);
    if (fn_layer) {
        const int picture = ShownPicture(editor, index);
        if (picture == NoPicture) return position;
        return QCoreApplication::translate("KeyNames", "%1, now Fn layer: %2").arg(position, PictureFunction(picture));
    }
    // With Keypad 7 dropped on Q this goes on to "Q, now Keypad 7"; an unchanged key keeps its
    // bare position.
    if (!HoldsOtherKey(editor, index)) return position;
    const RemapKeyDef& held = HeldKey(editor, index);
    return QCoreApplication::translate("KeyNames", "%1, now %2").arg(position, SpokenKey(held.Caption, held.Keypad));
}
