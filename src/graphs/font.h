// The bitmap fonts of the graphics modes' text cells. Their data are generated
// at build time (scripts/mkfont.py) from the PSF fonts of console-setup.
#pragma once
#include <cstddef>
#include <cstdint>

// A font of glyphs 8 pixels wide: `height` bytes a glyph, one a pixel row,
// leftmost pixel in the high bit; `codes` are the Unicode code points it
// shows, ascending, and `glyphs` the glyph index of each.
struct BitmapFont {
    int height;
    const uint8_t* rows;
    const char32_t* codes;
    const uint16_t* glyphs;
    size_t count;
};

// The built-in fonts, one per glyph height (8, 14 and 16).
extern const BitmapFont kConsoleFonts[];
extern const size_t kConsoleFontCount;
