// Sending the text grid to the terminal: only the cells that differ from
// what was sent before, each run reached by the shortest cursor move and
// drawn with the shortest attribute change. Curses is left believing the
// terminal blank, in its normal look, with the cursor at home: it draws only
// after clearing (notices, braille, pictures), and Release gives the
// terminal back in that state first.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "devices/terminal/painter.h"

namespace terminal {

// Where a grid is drawn: its top-left cell's terminal row and column
// (0-based), the terminal's size, and what the terminal can show.
struct GridPlace {
    std::pair<int, int> origin{0, 0};
    int lines = 25;
    int columns = 80;
    bool utf8 = true;
    bool cornerWraps = false;       // writing the bottom-right cell would scroll (no "xenl")
    bool erasesInColour = false;    // erasing fills with the current background ("bce")
};

class GridWriter {
public:
    explicit GridWriter(const Painter& painter) : painter_(painter) {}

    // The terminal was cleared (by curses: normal look, cursor at home).
    void Forget();
    // The bytes that bring the terminal from what was sent to the screen's
    // cells, leaving the cursor at the print position.
    std::string Update(const Screen& s, const GridPlace& place);
    // The bytes that put the terminal back as curses believes it: the
    // normal look and the cursor at home. Empty when nothing was sent since.
    std::string Release();
    // The cursor was put at (row, col) past the writer (for a child, or
    // after one), and the attributes may have changed with it.
    void CursorPlaced(int row, int col);
    // The cursor after the last update, where it is known.
    std::optional<std::pair<int, int>> Cursor() const;

private:
    void MoveTo(std::string& out, int row, int col, const Screen& s, const GridPlace& place);
    void Write(std::string& out, const Cell& cell, const GridPlace& place);
    // The bytes that redraw the cells between the cursor and `col` on the
    // cursor's row unchanged, when they all have the current look.
    std::optional<std::string> Rewrite(int col, const Screen& s, const GridPlace& place) const;
    static std::string Glyph(uint8_t code, const GridPlace& place);
    // Erasing to the line's end draws the rest of row r from column c, and
    // takes fewer bytes than sending its changed cells.
    bool ErasesRest(const Screen& s, int r, int c, const GridPlace& place) const;

    const Painter& painter_;
    std::vector<Cell> sent_;      // what the terminal shows of the grid
    std::optional<Style> style_;  // the terminal's current look, where known
    int row_ = 0, col_ = 0;       // the terminal's cursor, 0-based; col_ < 0: not known
    bool written_ = false;        // bytes were sent since curses last drew
    bool cleared_ = false;        // the terminal was cleared since the last update
};

}  // namespace terminal
