// What the terminal is and can do: its terminfo entry, the start-up checks,
// where the capability query goes, and what the replies to it said.
#pragma once
#include <string>

#include "devices/imageproto.h"

struct winsize;

namespace terminal {

struct KeyInput;

// Ends the start with exit status 1 and the reason on standard error.
[[noreturn]] void Unusable(const std::string& why);

// A terminal type that cannot place the cursor cannot show the screen: says
// so (Unusable) before anything is drawn.
void CheckTerminalType();
// Greek needs UTF-8 between the program and the terminal, whatever the
// locale: true when the character type is UTF-8.
bool TalkUtf8();
// The escape delay in milliseconds: ESCDELAY when it is 0-10000, else 25.
int EscDelayMs();

// A terminfo string capability is present and not empty.
bool HasString(const char* capability);
// The terminal has a parameterised string capability, and with these
// parameters it gives exactly `expected` (the form the caller sends itself).
bool CapabilityGives(const char* capability, const char* expected, long p1, long p2 = 0);
// Appends a terminfo string capability, where the terminal has it.
void AppendCapability(std::string& out, const char* capability);

bool LinuxConsole();

// The terminal's graphics and cell size, from the kernel and from the
// replies to the capability query.
class Capabilities {
public:
    // The cell size in pixels from the kernel, and the capability query,
    // sent once without waiting: the replies are read with the keys.
    void Ask();
    // What the replies among the decoded input said.
    void TakeReplies(const KeyInput& in);
    // The cell size from the window size in pixels, where the kernel has one.
    void TakeWindowPixels(const winsize& ws);

    bool Answered() const { return graphics_.answered; }
    ImageProtocol Protocol() const { return BestProtocol(graphics_); }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }

private:
    TerminalGraphics graphics_;
    int cellWidth_ = 0, cellHeight_ = 0;
};

}  // namespace terminal
