// The graphics layer: the geometry of the graphics modes, drawing on a 1-bit
// framebuffer (pixels, lines, turtle strings, text in the mode's text cells)
// and the forms a framebuffer is shown or kept in (PNG, sixel, braille cells,
// hex rows). Pure functions: no terminal or screen state of their own.
#pragma once
#include <string>
#include <vector>

#include "console/console.h"

// The pixel size, text grid and text cell size of a graphics mode.
struct ModeSize {
    int width;
    int height;
    int rows;
    int cols;
    int cellWidth;
    int cellHeight;
};

// The size of graphics mode 1-4 or 7-11; any other mode fails with error 5.
ModeSize ModeGeometry(int mode);

// ---- drawing ------------------------------------------------------------------

// Real coordinates are rounded to the nearest pixel, halves to even; a
// coordinate outside -32768..32767 fails with error 6. Pixels off the
// framebuffer are not drawn.

void SetPixel(Framebuffer& fb, double x, double y);
// A straight line with both end points drawn.
void DrawLine(Framebuffer& fb, double x1, double y1, double x2, double y2);

// Runs a turtle string from the pen position (penX, penY), leaving the pen where
// the string ends. Commands U, D, L and R draw n pixels up, down, left or right
// (n digits after the letter, 1 when there are none) and move the pen to the
// end; the prefix N draws but leaves the pen where it was. Blanks between
// commands are ignored; any other character fails with error 5.
void DrawTurtle(Framebuffer& fb, int& penX, int& penY, const std::string& commands);

// Draws CP737 text into the text cells of `mode` from row, col (1-based), the
// glyphs' pixels set over what is there. Cells past the last column are left out.
void DrawCellText(Framebuffer& fb, int mode, int row, int col, const Text& cp737);

// The screen's framebuffer with its whole text grid drawn over it: the picture
// of a graphics screen as the user sees it.
Framebuffer ComposeGraphics(const Screen& screen);

// The glyph rows of a CP737 code in the font of a cell height (8, 14 or 16):
// `height` bytes, leftmost pixel in the high bit; nullptr when the font has none.
const uint8_t* GlyphRows(int cellHeight, uint8_t code);

// ---- output forms ---------------------------------------------------------------

// The colours of a 1-bit PNG: lit pixels black on white, as on paper, or
// white on black, as on the screen.
enum class PngInk { BlackOnWhite, WhiteOnBlack };

// A PNG image (1-bit grey with the pixel aspect of a 4:3 display), as bytes.
std::string EncodePng(const Framebuffer& fb, PngInk ink = PngInk::BlackOnWhite);

// A sixel image of the framebuffer (white on black, both colours painted), from
// the DCS that starts it to the ST that ends it, with its size in the raster
// attributes.
std::string EncodeSixel(const Framebuffer& fb);

// The framebuffer as braille characters (U+2800 + dots), one per text cell of a
// textRows x textCols grid: each cell's pixels reduced to 2 x 4 dots, a dot on
// when any pixel of its part of the cell is on.
std::vector<std::u32string> BrailleRows(const Framebuffer& fb, int textRows, int textCols);

// One string per pixel row: upper-case hex, 4 pixels a digit, leftmost pixel in
// the high bit, the width padded with off pixels to a multiple of 4.
std::vector<std::string> PixelHexRows(const Framebuffer& fb);
