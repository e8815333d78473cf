// What a terminal can show of a graphics screen and the escape sequences that
// ask it and show pictures in it: the start-up capability query and its
// replies, the kitty graphics protocol and the inline images of iTerm2-style
// terminals (both carrying a PNG), and the display kind `auto` stands for.
// Pure functions: the terminal device sends and reads the bytes.
#pragma once
#include <string>
#include <string_view>

// The picture forms a terminal can show, as its replies told.
struct TerminalGraphics {
    bool answered = false;  // the attributes reply, the last of the query, came
    bool sixel = false;     // the attributes list sixel graphics (4)
    bool kitty = false;     // the kitty graphics query was answered OK
    bool inlineImages = false;  // the terminal named itself as one that shows inline images
};

enum class ImageProtocol { None, Sixel, Kitty, InlineImages };

// The best picture form of a terminal: kitty, inline images, sixel, or none
// (braille cells or text only).
ImageProtocol BestProtocol(const TerminalGraphics& g);

// What the capability query is sent to: a terminal; a terminal multiplexer
// (tmux, GNU screen), which takes an APC string for the window's title and
// passes no kitty images; or the Linux console, which would print the kitty
// query and XTVERSION as text.
enum class QueryHost { Terminal, Multiplexer, LinuxConsole };

// The capability query, sent once at start-up without waiting for the reply:
// a kitty graphics query (to a terminal only), the terminal's name and
// version (XTVERSION, not to the Linux console), the cell size in pixels, and
// last the Primary Device Attributes, which every terminal answers, so that
// its reply marks the end of the others.
std::string CapabilityQuery(QueryHost host);

// Reads the body of an APC string (between ESC _ and ST): true for the kitty
// graphics reply "Gi=...;OK" to the query.
bool KittyQueryAnswered(std::string_view apc);
// Reads the body of a DCS string (between ESC P and ST): true for an XTVERSION
// reply (">|name version") naming a terminal with inline images (iTerm2,
// WezTerm, mintty).
bool NamesInlineImageTerminal(std::string_view dcs);

// The display kind `auto` stands for in a terminal: "vga" when it shows
// pictures; with braille cells only, the kind whose highest mode's text grid
// fits a window of `windowRows` rows ("vga", 30 rows, from 30 rows; "ega", 25
// rows, below); "none" without either.
std::string AutoDisplayKind(bool pictures, bool braille, int windowRows);

// Standard base64 with padding.
std::string Base64(std::string_view bytes);

// A PNG shown through the kitty graphics protocol as image 1, scaled by the
// terminal to cols x rows cells from the cursor, which stays where it is: the
// base64 text in chunks of at most 4096 bytes, one APC command each, all but
// the last marked m=1; the terminal sends no replies (q=2).
std::string EncodeKittyImage(std::string_view png, int cols, int rows);
// Deletes every kitty image and its placements.
std::string KittyDeleteImages();

// A PNG shown as an inline image (OSC 1337 File=) stretched to cols x rows
// cells from the cursor.
std::string EncodeInlineImage(std::string_view png, int cols, int rows);
