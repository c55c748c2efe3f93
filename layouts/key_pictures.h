#pragma once

#include <span>
#include <string_view>

// The legend pictures on the upper keyboard: what a key does in the Fn layer.
// The same 37 keys carry them on every layout size.
struct KeyPicture {
    int KeyIndex;  // index 0 to 103 within the before keys
    std::string_view Caption;
    int ResourceId;  // picture number, 139 to 182
    int Width;       // pixels
    int Height;
    std::string_view Shows;  // what the picture shows
};

std::span<const KeyPicture> BeforeKeyPictures();

// The picture of a before key index, or nullptr when that key has none.
const KeyPicture* PictureOfBeforeKey(int key_index);
