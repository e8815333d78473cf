// The spreadsheet on the screen: what it shows (the sheet, where the
// cursor and the top left cell are, the message), the rows of the screen,
// the colours, and the window it fills: its size, scrolling to the cursor,
// the keys that move it and the wait for a key.
#pragma once
#include <cstdint>
#include <functional>

#include "tabrix/sheet.h"

namespace tabrix {

constexpr int kStatusRow = 1, kMessageRow = 2, kLetterRow = 3, kFirstGridRow = 4;
constexpr int kRowLabelWidth = 4;
constexpr int kNormal = 7, kBright = 15, kBlack = 0;
// The exit status after Ctrl-C, as a shell gives it for SIGINT.
constexpr int kInterruptedStatus = 130;

struct View {
    Sheet sheet;
    Address cursor;  // the current cell
    Address corner;  // the top left cell shown
    Text message;    // shown on the message line until the next key
    Text fileName;   // the sheet file it was read from or saved to
    Text sought;     // the text last searched for
};

// The window's width, its last row (the help line's) and the sheet rows it shows.
int Width();
int HelpRow();
int ShownRows();
// The screen columns a sheet column takes: its width and a blank.
int Span(const Sheet& sheet, int col);
// How many columns from the top left cell's fit across the window (at least one).
int ShownColumns(const View& v);

// The cursor moved to `to` and the top left cell kept near `corner`, so
// that the cursor shows; columns scroll by their widths.
void MoveTo(View& v, Address to, Address corner);

// The next key, with the screen drawn by `draw` (again when the window's
// size changes meanwhile). Ctrl-C, which a key script types as code 3, ends
// the wait as the terminal's Ctrl-C does.
Text AwaitKey(View& v, const std::function<void()>& draw);

// Arrows move one cell, PgUp and PgDn a screen of rows, Home to A1; Del blanks the cell.
void MoveKey(View& v, uint8_t scan);

}  // namespace tabrix
