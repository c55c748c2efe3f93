/*
 * Joins the key position table and the picture table into one array, ordered by key index.
 */
#include "layouts/remap_keys.h"

#include <array>

#include "layouts/key_pictures.h"
#include "layouts/page_key_table.h"

static_assert(PageKeyCount == RemapKeyCount);

std::span<const RemapKeyDef, RemapKeyCount> PageRemapKeys() {
    // Built once, on the first call; later calls return the same storage, so the span stays valid.
    static const std::array<RemapKeyDef, RemapKeyCount> keys = [] {
        std::array<RemapKeyDef, RemapKeyCount> defs{};
        for (const PageKey& key : PageKeyTable()) {
            const KeyPicture* picture = PictureOfBeforeKey(key.Index);
            defs[static_cast<std::size_t>(key.Index)] =
                RemapKeyDef{key.Caption, picture ? picture->ResourceId : NoPicture, key.Keypad};
        }
        return defs;
    }();
    return keys;
}
