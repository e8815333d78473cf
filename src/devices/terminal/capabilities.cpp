/*
 * Decides whether the terminal can be used and gathers what it can draw. The start-up checks read
 * the environment, the locale and a terminfo entry loaded just for the test, and a refusal leaves
 * by throwing RunEnded. Capabilities starts from the kernel's window size, sends one query worded
 * for its host, and merges replies as decoded input brings them, so its answers can change until
 * Answered() is true.
 */
#include "devices/terminal/capabilities.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/device.h"
#include "devices/terminal/keydecoder.h"
#include "devices/terminal/output.h"

// Last: term.h defines lower-case macros for every capability.
#include <curses.h>
#include <term.h>

namespace terminal {

namespace {

constexpr int kDefaultEscDelayMs = 25;

// Inside tmux or GNU screen: their variables, or a TERM of theirs (as
// it comes through ssh).
bool InMultiplexer() {
    const auto value = [](const char* name) { return std::string_view(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string_view term = value("TERM");
    return !value("TMUX").empty() || !value("STY").empty() || term.starts_with("screen") || term.starts_with("tmux");
}

// TERM is tested for the Linux console first, so that answer wins even where TMUX or STY is set.
QueryHost HostOfQuery() {
    if (LinuxConsole()) return QueryHost::LinuxConsole;
    return InMultiplexer() ? QueryHost::Multiplexer : QueryHost::Terminal;
}

}  // namespace

void Unusable(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), why.c_str());
    throw RunEnded{1};
}

// tigetstr gives null for an absent capability and -1 for a name that is no string capability;
// neither may be dereferenced.
bool HasString(const char* capability) {
    const char* s = tigetstr(const_cast<char*>(capability));
    return s && s != reinterpret_cast<char*>(-1) && *s;
}

bool CapabilityGives(const char* capability, const char* expected, long p1, long p2) {
    if (!HasString(capability)) return false;
    const char* given = tiparm(tigetstr(const_cast<char*>(capability)), p1, p2);
    return given && std::string_view(given) == expected;
}

void AppendCapability(std::string& out, const char* capability) {
    const char* s = tigetstr(const_cast<char*>(capability));
    if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

void CheckTerminalType() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        Unusable("standard input and output must be a terminal");
    const char* term = std::getenv("TERM");
    if (!term || !*term) Unusable("TERM is not set; set it to the type of this terminal (for example xterm-256color)");
    // With a place for the error code, setupterm returns on failure; given null it would print its
    // own message and exit.
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK)
        Unusable(std::string("the terminal type TERM=") + term + " is unknown here");
    // The verdict is taken before del_curterm frees the entry that these lookups read.
    const bool usable = HasString("cup") && HasString("clear") && !tigetflag(const_cast<char*>("hc"));
    del_curterm(cur_term);
    if (!usable)
        Unusable(std::string("the terminal type TERM=") + term +
                 " cannot place the cursor; a full-screen terminal is needed (for example xterm-256color)");
}

bool TalkUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return true;
    // The first of these locales that is installed wins; only LC_CTYPE changes, so number formats
    // stay as they were.
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return true;
    return false;
}

int EscDelayMs() {
    const char* env = std::getenv("ESCDELAY");
    if (!env || !*env) return kDefaultEscDelayMs;
    char* end = nullptr;
    const long ms = std::strtol(env, &end, 10);
    // The whole text must be a number: "100" gives 100, but "100ms" and "10001" give 25.
    return *end == '\0' && ms >= 0 && ms <= 10000 ? int(ms) : kDefaultEscDelayMs;
}

bool LinuxConsole() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term).starts_with("linux");
}

void Capabilities::Ask() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_col > 0) TakeWindowPixels(ws);
    // Text still in stdio's buffer goes out ahead of the query.
    fflush(stdout);
    WriteAll(CapabilityQuery(HostOfQuery()));
}

// Replies may be spread over several inputs, so flags are only ever switched on, and input without
// a cell size keeps the last one known.
void Capabilities::TakeReplies(const KeyInput& in) {
    if (in.attributes) {
        graphics_.answered = true;
        graphics_.sixel = graphics_.sixel || in.sixel;
    }
    graphics_.kitty = graphics_.kitty || in.kitty;
    graphics_.inlineImages = graphics_.inlineImages || in.inlineImages;
    if (in.cellWidth > 0 && in.cellHeight > 0) {
        cellWidth_ = in.cellWidth;
        cellHeight_ = in.cellHeight;
    }
}

void Capabilities::TakeWindowPixels(const winsize& ws) {
    // Whole pixels, rounded down: 1925 pixels over 240 columns give 8.
    cellWidth_ = ws.ws_xpixel / ws.ws_col;
    cellHeight_ = ws.ws_ypixel / ws.ws_row;
}

}  // namespace terminal
