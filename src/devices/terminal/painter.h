// How a cell's attribute looks on the terminal: the colour pair and video
// attributes curses draws it with, or the SGR sequence for text written after
// curses has ended. The PC's sixteen colours on eight where the terminal has
// them; eight with 8-15 shown bold; or none (NO_COLOR, or a terminal without
// colours): plain, bold and reverse video.
#pragma once
#include <cstdint>
#include <string>

#include <curses.h>

namespace terminal {

enum class Palette { Sixteen, Eight, Plain };

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

class Painter {
public:
    // Chooses the palette and sets up curses' colour pairs (curses has started).
    void Start();

    Look For(uint8_t attr) const;
    std::string Sgr(uint8_t attr) const;

private:
    void InitPairs();

    Palette palette_ = Palette::Plain;
    bool blink_ = false;
};

}  // namespace terminal
