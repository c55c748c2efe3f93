#pragma once

#include <span>

#include "model/remap_editor.h"

// The 104 key positions as the remap editor takes them: ids, caption and
// keypad flag from the key position table, the legend picture of the upper
// key from the picture table. The same for every size.
std::span<const RemapKeyDef, RemapKeyCount> PageRemapKeys();
