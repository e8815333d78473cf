// How a cell's attribute looks on the terminal: the colour pair and video
// attributes curses draws it with, or the SGR sequence for text written after
// curses has ended. The PC's sixteen colours on eight where the terminal has
// them; eight with 8-15 shown bold; or none (NO_COLOR, or a terminal without
// colours): plain, bold and reverse video.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <curses.h>

namespace terminal {

enum class Palette { Sixteen, Eight, Plain };

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

// How a cell's attribute looks as SGR parameters: the video attributes and
// the colour parameters (30-37 or 90-97, 40-47; 0 where the palette has none).
struct Style {
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    int fg = 0;
    int bg = 0;
    bool operator==(const Style&) const = default;
};

// The shortest SGR sequence that turns the look `from` (nothing: not known)
// into `to`: the parameters that change, or a reset and every parameter of
// `to` where that is shorter. Empty when nothing changes.
std::string StyleChange(const std::optional<Style>& from, const Style& to);

class Painter {
public:
    // Chooses the palette and sets up curses' colour pairs (curses has started).
    void Start();

    Look For(uint8_t attr) const;
    Style StyleOf(uint8_t attr) const;
    // The SGR sequence of an attribute from a reset.
    std::string Sgr(uint8_t attr) const { return StyleChange(std::nullopt, StyleOf(attr)); }

private:
    void InitPairs();

    Palette palette_ = Palette::Plain;
    bool blink_ = false;
};

}  // namespace terminal
