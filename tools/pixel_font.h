#pragma once

#include <string_view>

// A small hand-set pixel font for the legend pictures: at 9 to 11 pixels of
// height an outline font only gives grey smudges, so every glyph is laid out
// pixel by pixel. Capitals are 7 rows high; lowercase letters use rows 2 to 6
// and descend into rows 7 and 8.
struct PixelGlyph {
    char Character;
    int Width;
    const char* Rows[9];  // '#' is ink; missing rows are empty
};

inline constexpr int PixelGlyphRows = 9;
inline constexpr int PixelGlyphGap = 1;  // blank columns between glyphs

const PixelGlyph* FindPixelGlyph(char character);
