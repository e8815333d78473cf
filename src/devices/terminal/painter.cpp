/*
 * Turns a PC attribute byte into a look, either as curses attributes with a colour pair or as SGR
 * parameters. Start runs first: it settles the palette and blink support that both forms depend
 * on, and until then every look is plain. StyleChange works on finished styles alone and needs no
 * palette.
 */
#include "devices/terminal/painter.h"

#include <cstdlib>

#include "devices/terminal/capabilities.h"

namespace terminal {

namespace {

// The PC colours in curses' numbering (the PC swaps red and blue).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is 7 on 0, the colours of most cells; the pair that would have
// been its number takes 0 on 0.
short PairOf(int fg, int bg) {
    const int index = fg * 8 + bg;
    if (index == 7 * 8) return 0;
    if (index == 0) return 7 * 8;
    return short(index);
}

}  // namespace

void Painter::Start() {
    const char* noColor = std::getenv("NO_COLOR");
    palette_ = Palette::Plain;
    // An empty NO_COLOR counts as unset.
    if (!(noColor && *noColor) && has_colors() && start_color() == OK) {
        // Each foreground needs a pair with each of 8 backgrounds: 16 * 8 = 128, or 8 * 8 = 64.
        if (COLORS >= 16 && COLOR_PAIRS >= 128) palette_ = Palette::Sixteen;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64) palette_ = Palette::Eight;
    }
    if (palette_ != Palette::Plain) InitPairs();
    blink_ = HasString("blink");
}

Look Painter::For(uint8_t attr) const {
    // Bits 0-3 are the foreground, bit 4 blink, bits 5-7 the background: 0x2C is 12 on 1.
    const int fg = attr & 15, bg = (attr >> 5) & 7;
    Look look;
    if (attr & 16) look.attrs |= A_BOLD | (blink_ ? A_BLINK : A_NORMAL);  // bold even where nothing blinks
    if (palette_ == Palette::Plain) {
        if (bg != 0) look.attrs |= A_REVERSE;
        if (fg >= 8) look.attrs |= A_BOLD;
        return look;
    }
    const int colours = palette_ == Palette::Sixteen ? 16 : 8;
    if (colours == 8 && fg >= 8) look.attrs |= A_BOLD;
    // With eight colours 12 folds to 4, and the bold set above tells them apart.
    look.pair = PairOf(fg % colours, bg);
    return look;
}

Style Painter::StyleOf(uint8_t attr) const {
    const int fg = attr & 15, bg = (attr >> 5) & 7;
    Style style;
    style.bold = (attr & 16) != 0;  // bold even where nothing blinks
    style.blink = (attr & 16) && blink_;
    if (palette_ == Palette::Plain) {
        style.reverse = bg != 0;
        style.bold = style.bold || fg >= 8;
        return style;
    }
    // Swaps the red and blue bits: 0x2C gives 91 and 44 with sixteen colours, bold, 31 and 44 with
    // eight.
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (fg >= 8 && palette_ == Palette::Eight) style.bold = true;
    style.fg = (fg >= 8 && palette_ == Palette::Sixteen ? 90 : 30) + kAnsi[fg & 7];
    style.bg = 40 + kAnsi[bg];
    return style;
}

namespace {

void AddParameter(std::string& out, int parameter) {
    if (!out.empty()) out += ';';
    out += std::to_string(parameter);
}

// The parameters that set `to` where `from` was; from a reset, `from` is the
// reset look and the list starts with 0.
std::string ChangedParameters(const Style& from, const Style& to, bool reset) {
    std::string out = reset ? "0" : "";
    if (from.bold != to.bold) AddParameter(out, to.bold ? 1 : 22);
    if (from.blink != to.blink) AddParameter(out, to.blink ? 5 : 25);
    if (from.reverse != to.reverse) AddParameter(out, to.reverse ? 7 : 27);
    if (from.fg != to.fg) AddParameter(out, to.fg ? to.fg : 39);
    if (from.bg != to.bg) AddParameter(out, to.bg ? to.bg : 49);
    return out;
}

}  // namespace

std::string StyleChange(const std::optional<Style>& from, const Style& to) {
    // An unknown look never equals a known one, so it always gets a reset.
    if (from == to) return "";
    const std::string fromReset = ChangedParameters(Style(), to, true);
    std::string parameters = fromReset;
    if (from) {
        std::string changed = ChangedParameters(*from, to, false);
        // On a tie the reset stays. Dropping bold from 37 on 40 sends "22" rather than "0;37;40";
        // dropping it where no colours are set sends "0".
        if (changed.size() < fromReset.size()) parameters = std::move(changed);
    }
    return "\x1b[" + parameters + "m";
}

void Painter::InitPairs() {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    const int colours = palette_ == Palette::Sixteen ? 16 : 8;
    for (int fg = 0; fg < colours; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            const short pair = PairOf(fg, bg);
            // Pair 0 cannot be set by init_pair portably; assume_default_colors has already given
            // it white on black.
            if (pair == 0) continue;
            init_pair(pair, short(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]);
        }
}

}  // namespace terminal
