/*
 * Holds one fixed table of legend pictures and finds the row of a key by its index. The table has
 * gaps, so a row's position is not its key index and the lookup compares KeyIndex row by row. Both
 * functions hand out access to the same constant table, which lives as long as the program.
 */
#include "layouts/key_pictures.h"

#include <array>

namespace {

// The size is spelled out: an extra row does not compile, but a missing one leaves a zeroed row at
// the end, which claims KeyIndex 0 and shows up in BeforeKeyPictures().
constexpr std::array<KeyPicture, 37> Pictures{{
    {0, "Esc", 167, 21, 10, "the text Rst"},
    {1, "F1", 149, 16, 10, "a computer screen"},
    {2, "F2", 152, 16, 10, "a globe with a magnifier"},
    {3, "F3", 150, 16, 10, "a small box with a light panel at its top right"},
    {4, "F4", 151, 16, 10, "a musical note"},
    {5, "F5", 139, 16, 10, "previous track"},
    {6, "F6", 140, 16, 10, "next track"},
    {7, "F7", 142, 16, 10, "play and pause"},
    {8, "F8", 141, 16, 10, "stop (a filled square)"},
    {9, "F9", 153, 16, 10, "a loudspeaker with a cross"},
    {10, "F10", 154, 16, 10, "a loudspeaker with a minus sign"},
    {11, "F11", 155, 16, 10, "a loudspeaker with a plus sign"},
    {12, "F12", 156, 16, 10, "a black angle (an L shape)"},
    {14, "1", 157, 24, 10, "the text FPS"},
    {15, "2", 158, 25, 9, "the text LOL"},
    {16, "3", 159, 18, 9, "the text CF"},
    {17, "4", 160, 28, 11, "the text COD"},
    {18, "5", 161, 47, 10, "the text Car Race"},
    {27, "Ins", 170, 45, 10, "the text LED Mode"},
    {28, "Home", 169, 38, 11, "the text Design"},
    {30, "Del", 165, 50, 11, "the text LED color"},
    {33, "Left", 172, 36, 10, "the text Speed-"},
    {34, "Down", 166, 29, 10, "the text LED-"},
    {35, "Right", 174, 39, 10, "the text Speed+"},
    {36, "Up", 177, 32, 10, "the text LED+"},
    {37, "Tab", 179, 25, 10, "a less-than sign"},
    {39, "W", 182, 12, 7, "an arrow pointing up"},
    {40, "E", 181, 31, 10, "the text ASDW"},
    {51, "Caps", 163, 15, 9, "a greater-than sign"},
    {52, "A", 162, 15, 8, "an arrow pointing left"},
    {53, "S", 175, 13, 8, "an arrow pointing down"},
    {54, "D", 164, 13, 8, "an arrow pointing right"},
    {55, "F", 168, 35, 9, "the text Macro"},
    {64, "Left Shift", 171, 16, 11, "a vertical bar"},
    {75, "Right Shift", 173, 38, 11, "the text IO H/L"},
    {77, "Left Win", 178, 15, 10, "a padlock"},
    {79, "Space", 176, 71, 10, "the text LED ON/OFF"},
}};

}  // namespace

std::span<const KeyPicture> BeforeKeyPictures() { return Pictures; }

const KeyPicture* PictureOfBeforeKey(int key_index) {
    for (const KeyPicture& picture : Pictures) {
        // The first match wins, so a KeyIndex may appear only once. Index 14 is found at position
        // 13, because index 13 has no row and ends in nullptr.
        if (picture.KeyIndex == key_index) return &picture;
    }
    return nullptr;
}
