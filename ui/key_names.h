#pragma once

#include <QString>

#include "model/remap_editor.h"

// What screen readers and the undo steps call the keys of a page.

// A key position by its label, told apart from its namesakes: "Ctrl",
// "Keypad 7", "Backspace".
QString PositionName(int index);
// What the Fn-layer picture of that number shows ("a loudspeaker with a
// cross", "LED Mode"); the program does not interpret the codes behind it.
QString PictureFunction(int picture_id);
// An upper key: its label and, in the Fn layer, what its picture shows
// ("F9, Fn layer: a loudspeaker with a cross"; "Q, Fn layer: nothing").
QString BeforeKeyName(int index, bool fn_layer);
// A lower key shows what the editor holds for it. The caption it shows for
// the standard-layer key it holds: the caption itself, a keypad key's with
// "Pad" in front ("Pad 7"), so that it reads apart from its namesake in the
// main block.
QString ShownCaption(const RemapEditor& editor, int index);
// Whether a lower key holds another key in the standard layer than its own.
bool HoldsOtherKey(const RemapEditor& editor, int index);
// The Fn-layer picture a lower key shows: the picture of the upper key last
// dropped onto it in that layer, or NoPicture.
int ShownPicture(const RemapEditor& editor, int index);
// A lower key: its position and, when changed in the shown layer, what it
// now sends ("Ctrl, now Caps"; "Ctrl, now Keypad 7"; "Pause, now Fn layer: ...").
QString AfterKeyName(const RemapEditor& editor, int index, bool fn_layer);
