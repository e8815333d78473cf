// Painting the sheet on the screen: the status line, the message line, the
// column letters, the rows of cells and the help line.
//
// The screen takes the whole window (at least 80 x 25): row 1 is the status
// line (the current cell's address, contents and value), row 2 the message
// line (prompts and typing, messages; rows 1 to 4 hold the menu while it is
// open), row 3 the column letters, then as many rows of the sheet as fit,
// and the last row the help line. Each column takes its width and a blank
// after a four-character row number, as many columns as fit across.
#pragma once
#include <cstddef>

#include "tabrix/view.h"

namespace tabrix {

// The text cut or filled with blanks to `width` characters.
Text Fitted(const Text& text, size_t width);

// The text at the row and column, in the colours.
void PrintAt(int row, int column, const Text& text, int foreground, int background = kBlack);

// The print position stands on the current cell.
void ParkCursor(const View& v);

// The whole screen, with `line` on the message line.
void DrawSheet(const View& v, const Text& line);

}  // namespace tabrix
