// The terminal device. ncursesw is the blitter: the grid is copied into its
// window when the program waits, and it sends only the cells that changed.
// Keys are read and decoded here, so that every escape sequence is either
// recognised or dropped whole, terminal replies are never taken for keys, and
// the escape delay is ours. The grid stands centred in the terminal.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/graphics.h"
#include "console/imageproto.h"
#include "console/leaving.h"
#include "console/sound.h"

// Last: term.h defines lower-case macros for every capability.
#include <curses.h>
#include <term.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to answer a query that is waited for.
constexpr auto kReplyLimit = std::chrono::milliseconds(250);
constexpr int kDefaultEscDelayMs = 25;

// ---- giving the terminal back on every way out ---------------------------------

// The bytes that put the terminal back (attributes, cursor, normal screen) and
// its modes from before the start, prepared in advance so that a signal
// handler can restore it with write() and tcsetattr() alone.
struct Restorer {
    char bytes[512];
    size_t length = 0;
    termios shellModes{};
    volatile sig_atomic_t armed = 0;
};
Restorer gRestorer;

volatile sig_atomic_t gResized = 0;

// How long giving the terminal back may take: a terminal that nobody reads
// (its output buffer full) is given up after that.
constexpr int kRestoreLimitMs = 1000;

int MillisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Writes the bytes within the time limit, the descriptor made non-blocking
// for the while. Safe in a signal handler.
void WriteWithinLimit(int fd, const char* bytes, size_t length) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (size_t done = 0; done < length;) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        const int left = kRestoreLimitMs - MillisecondsSince(start);
        if (left <= 0) break;
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, left);
    }
    fcntl(fd, F_SETFL, flags);
}

void RestoreTerminalNow() {
    if (!gRestorer.armed) return;
    gRestorer.armed = 0;
    WriteWithinLimit(STDOUT_FILENO, gRestorer.bytes, gRestorer.length);
    tcsetattr(STDIN_FILENO, TCSANOW, &gRestorer.shellModes);
}

// Curses gives the terminal back with writes that block. An alarm bounds
// them: when it rings, the output goes to /dev/null, so the writes end.
void OnRestoreAlarm(int) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

class RestoreDeadline {
public:
    RestoreDeadline() {
        struct sigaction sa {};
        sa.sa_handler = OnRestoreAlarm;  // no SA_RESTART: a blocked write returns
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, nullptr);
        itimerval limit{};
        limit.it_value.tv_sec = kRestoreLimitMs / 1000;
        limit.it_value.tv_usec = (kRestoreLimitMs % 1000) * 1000;
        setitimer(ITIMER_REAL, &limit, nullptr);
    }
    ~RestoreDeadline() {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        signal(SIGALRM, SIG_DFL);
    }
    RestoreDeadline(const RestoreDeadline&) = delete;
    RestoreDeadline& operator=(const RestoreDeadline&) = delete;
};

// Ends the program for a signal that arrived while it was busy: SIGINT with
// status 130, the others by their default action once the handler returns.
void EndBySignal(int sig) {
    RestoreTerminalNow();
    if (sig == SIGINT) _exit(130);
    signal(sig, SIG_DFL);
    raise(sig);
}

// SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT: restore, then let the signal take its course.
void OnCrashSignal(int sig) {
    RestoreTerminalNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnResize(int) {
    gResized = 1;
    WakeWait();
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT};

void Handle(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

bool InstallSignalHandlers() {
    if (!HoldLeavingSignals(EndBySignal)) return false;
    for (int sig : kCrashSignals) Handle(sig, OnCrashSignal);
    Handle(SIGWINCH, OnResize);
    return true;
}

void AppendRestoreBytes(std::string& out, const char* capability) {
    const char* s = tigetstr(const_cast<char*>(capability));
    if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

// Called once curses knows the terminal: what RestoreTerminalNow sends.
void ArmRestorer() {
    // CAN ends an escape sequence or sixel image that a signal cut short.
    std::string bytes = "\x18\x1b\\";
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendRestoreBytes(bytes, cap);
    bytes += "\r\n";
    gRestorer.length = std::min(bytes.size(), sizeof gRestorer.bytes);
    std::memcpy(gRestorer.bytes, bytes.data(), gRestorer.length);
    gRestorer.armed = 1;
}

// ---- start-up checks -----------------------------------------------------------

[[noreturn]] void Unusable(const std::string& why) {
    std::cerr << ProgramName() << ": " << why << "\n";
    throw RunEnded{1};
}

bool HasString(const char* capability) {
    const char* s = tigetstr(const_cast<char*>(capability));
    return s && s != reinterpret_cast<char*>(-1) && *s;
}

// A terminal type that cannot place the cursor cannot show the screen: say so
// before anything is drawn.
void CheckTerminalType() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        Unusable("standard input and output must be a terminal");
    const char* term = std::getenv("TERM");
    if (!term || !*term) Unusable("TERM is not set; set it to the type of this terminal (for example xterm-256color)");
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK)
        Unusable(std::string("the terminal type TERM=") + term + " is unknown here");
    const bool usable = HasString("cup") && HasString("clear") && !tigetflag(const_cast<char*>("hc"));
    del_curterm(cur_term);
    if (!usable)
        Unusable(std::string("the terminal type TERM=") + term +
                 " cannot place the cursor; a full-screen terminal is needed (for example xterm-256color)");
}

// Greek needs UTF-8 between the program and the terminal, whatever the locale.
bool TalkUtf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return true;
    return false;
}

int EscDelayMs() {
    const char* env = std::getenv("ESCDELAY");
    if (!env || !*env) return kDefaultEscDelayMs;
    char* end = nullptr;
    const long ms = std::strtol(env, &end, 10);
    return *end == '\0' && ms >= 0 && ms <= 10000 ? int(ms) : kDefaultEscDelayMs;
}

// ---- clock -----------------------------------------------------------------------

// Seconds since the midnight that began the day the program started: past
// the next midnight the count goes on, so no wait can hang on the wrap.
double SecondsSinceMidnight() {
    static const double startMidnight = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
        tm.tm_isdst = -1;
        return double(std::mktime(&tm));
    }();
    const auto now = std::chrono::system_clock::now();
    return std::chrono::duration<double>(now.time_since_epoch()).count() - startMidnight;
}

// ---- keys ------------------------------------------------------------------------

// What a burst of input bytes meant.
struct Input {
    std::vector<Text> keys;
    bool interrupt = false;        // Ctrl-C
    bool attributes = false;       // a Primary Device Attributes reply arrived
    bool sixel = false;            // ... and it lists sixel graphics (4)
    bool kitty = false;            // the kitty graphics query was answered OK
    bool inlineImages = false;     // XTVERSION named a terminal with inline images
    int cellWidth = 0, cellHeight = 0;  // a cell size reply, in pixels
    int cursorRow = 0, cursorCol = 0;   // a cursor position reply
};

std::vector<int> Parameters(std::string_view s) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 1 << 20);
            any = true;
        } else if (c == ';') {
            out.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    out.push_back(any ? value : 0);
    return out;
}

// The key of "CSI n ~".
Text TildeKey(int n) {
    switch (n) {
        case 1: case 7: return ExtendedKey(kScanHome);
        case 2: return ExtendedKey(kScanIns);
        case 3: return ExtendedKey(kScanDel);
        case 4: case 8: return ExtendedKey(kScanEnd);
        case 5: return ExtendedKey(kScanPgUp);
        case 6: return ExtendedKey(kScanPgDn);
        case 11: case 12: case 13: case 14: case 15: return ExtendedKey(uint8_t(kScanF1 + n - 11));
        case 17: case 18: case 19: case 20: case 21: return ExtendedKey(uint8_t(kScanF1 + 5 + n - 17));
        default: return Text();
    }
}

// The key of a final letter shared by CSI and SS3 sequences (modifiers ignored).
Text LetterKey(char final) {
    switch (final) {
        case 'A': return ExtendedKey(kScanUp);
        case 'B': return ExtendedKey(kScanDown);
        case 'C': return ExtendedKey(kScanRight);
        case 'D': return ExtendedKey(kScanLeft);
        case 'H': return ExtendedKey(kScanHome);
        case 'F': return ExtendedKey(kScanEnd);
        case 'P': case 'Q': case 'R': case 'S': return ExtendedKey(uint8_t(kScanF1 + (final - 'P')));
        default: return Text();
    }
}

// Turns terminal input bytes into keys. Bytes that may begin a longer
// sequence wait for the rest until the escape delay has passed.
class KeyDecoder {
public:
    void Feed(const char* bytes, size_t count) { pending_.append(bytes, count); }
    bool Unfinished() const { return !pending_.empty(); }
    void ExpectCursorReport(bool on) { expectCursor_ = on; }

    // Decodes what has arrived. With `flush` (no more bytes came within the
    // escape delay) an unfinished sequence is resolved: a lone Esc is the Esc
    // key, anything else unfinished is dropped.
    void Decode(bool flush, Input& out) {
        size_t at = 0;
        while (at < pending_.size()) {
            const size_t used = Step(std::string_view(pending_).substr(at), flush, out);
            if (used == 0) break;
            at += used;
        }
        pending_.erase(0, at);
    }

private:
    // Returns the bytes used by one item at the start of s; 0 when it is unfinished.
    size_t Step(std::string_view s, bool flush, Input& out) {
        const unsigned char c = s[0];
        if (c == 0x1b) return Escape(s, flush, out);
        if (c >= 0x80) return Utf8(s, flush, out);
        const bool lineFeedAfterReturn = c == '\n' && afterReturn_;
        afterReturn_ = c == '\r';
        if (lineFeedAfterReturn) return 1;  // CR LF is one Enter
        switch (c) {
            case '\r': case '\n': out.keys.push_back("\r"); break;
            case 8: case 127: out.keys.push_back("\b"); break;
            case '\t': out.keys.push_back("\t"); break;
            case 3: out.interrupt = true; break;
            default:
                if (c >= 32) out.keys.push_back(Text(1, char(c)));
        }
        return 1;
    }

    size_t Escape(std::string_view s, bool flush, Input& out) {
        afterReturn_ = false;
        if (s.size() == 1) {
            if (!flush) return 0;
            out.keys.push_back("\x1b");
            return 1;
        }
        if (s[1] == '[') return Csi(s, flush, out);
        if (s[1] == 'O') return Ss3(s, flush, out);
        if (s[1] == '_' || s[1] == 'P' || s[1] == ']') return ControlString(s, flush, out);
        out.keys.push_back("\x1b");  // Esc, then the next byte on its own
        return 1;
    }

    // ESC _ (APC), ESC P (DCS) or ESC ] (OSC), a body, and ST (ESC \) or BEL:
    // the terminal's replies to the capability query, never keys. A string
    // that an Esc not starting ST breaks off is dropped up to that Esc, so that
    // the keys after it are read.
    size_t ControlString(std::string_view s, bool flush, Input& out) {
        size_t end = 2;
        while (end < s.size() && s[end] != '\x07' && s[end] != 0x1b) ++end;
        if (end >= s.size() || (s[end] == 0x1b && end + 1 >= s.size())) return flush ? s.size() : 0;
        if (s[end] == 0x1b && s[end + 1] != '\\') return end;
        const std::string_view body = s.substr(2, end - 2);
        if (s[1] == '_') out.kitty = out.kitty || KittyQueryAnswered(body);
        if (s[1] == 'P') out.inlineImages = out.inlineImages || NamesInlineImageTerminal(body);
        return end + (s[end] == 0x1b ? 2 : 1);
    }

    // ESC [ parameters intermediates final
    size_t Csi(std::string_view s, bool flush, Input& out) {
        size_t i = 2;
        if (i < s.size() && s[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
            if (i + 1 >= s.size()) return flush ? s.size() : 0;
            if (s[i + 1] >= 'A' && s[i + 1] <= 'E') out.keys.push_back(ExtendedKey(uint8_t(kScanF1 + s[i + 1] - 'A')));
            return i + 2;
        }
        while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f) ++i;
        const size_t paramEnd = i;
        while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f) ++i;
        if (i >= s.size()) return flush ? s.size() : 0;
        const unsigned char final = s[i];
        if (final < 0x40 || final > 0x7e) return i;  // broken off: the byte is read on its own
        if (paramEnd == i) ApplyCsi(s.substr(2, paramEnd - 2), char(final), out);
        return i + 1;
    }

    void ApplyCsi(std::string_view params, char final, Input& out) {
        const bool marked = !params.empty() && params[0] >= 0x3c;  // < = > ?
        const std::vector<int> n = Parameters(params);
        if (final == 'c' && !params.empty() && params[0] == '?') {
            out.attributes = true;
            out.sixel = out.sixel || std::find(n.begin() + 1, n.end(), 4) != n.end();
            return;
        }
        if (final == 't') {
            if (n.size() >= 3 && n[0] == 6) {
                out.cellHeight = n[1];
                out.cellWidth = n[2];
            }
            return;
        }
        if (marked) return;
        if (final == 'R' && expectCursor_ && n.size() == 2) {
            out.cursorRow = n[0];
            out.cursorCol = n[1];
            return;
        }
        const Text key = final == '~' ? TildeKey(n[0]) : LetterKey(final);
        if (!key.empty()) out.keys.push_back(key);
    }

    // ESC O final (keypad and cursor keys in application mode)
    size_t Ss3(std::string_view s, bool flush, Input& out) {
        size_t i = 2;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
        if (i >= s.size()) return flush ? s.size() : 0;
        const char final = s[i];
        if (final < 0x40 || final > 0x7e) return i;
        static constexpr std::string_view kKeypad = "pqrstuvwxynkmjol";
        static constexpr std::string_view kKeypadKeys = "0123456789.+-*/,";
        if (final == 'M') {
            out.keys.push_back("\r");
        } else if (const size_t k = kKeypad.find(final); k != std::string_view::npos) {
            out.keys.push_back(Text(1, kKeypadKeys[k]));
        } else if (Text key = LetterKey(final); !key.empty()) {
            out.keys.push_back(key);
        }
        return i + 1;
    }

    // A character typed in UTF-8, as its code-page-737 code (dropped if it has none).
    size_t Utf8(std::string_view s, bool flush, Input& out) {
        afterReturn_ = false;
        const unsigned char lead = s[0];
        const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        for (size_t k = 1; k < length && k < s.size(); ++k)
            if ((static_cast<unsigned char>(s[k]) & 0xc0) != 0x80) return 1;  // bad: drop the lead byte
        if (s.size() < length) return flush ? s.size() : 0;
        size_t pos = 0;
        const auto ch = NextUtf8(s.substr(0, length), pos);
        if (!ch || pos != length) return 1;
        if (*ch >= 0xa0) {
            if (const auto code = Cp737FromUnicode(*ch)) out.keys.push_back(Text(1, char(*code)));
        }
        return length;
    }

    std::string pending_;
    bool afterReturn_ = false;
    bool expectCursor_ = false;
};

// ---- how cells look ----------------------------------------------------------------

// The PC colours in curses' numbering (the PC swaps red and blue).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Sixteen colours; eight with 8-15 shown bold; or none (NO_COLOR, or a
// terminal without colours): plain, bold and reverse video.
enum class Palette { Sixteen, Eight, Plain };

struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

class Painter {
public:
    void Start() {
        const char* noColor = std::getenv("NO_COLOR");
        palette_ = Palette::Plain;
        if (!(noColor && *noColor) && has_colors() && start_color() == OK) {
            if (COLORS >= 16 && COLOR_PAIRS >= 128) palette_ = Palette::Sixteen;
            else if (COLORS >= 8 && COLOR_PAIRS >= 64) palette_ = Palette::Eight;
        }
        if (palette_ != Palette::Plain) InitPairs();
        blink_ = HasString("blink");
    }

    Palette palette() const { return palette_; }

    Look For(uint8_t attr) const {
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
        look.pair = PairOf(fg % colours, bg);
        return look;
    }

    // The SGR sequence of an attribute, for text written after curses has ended.
    std::string Sgr(uint8_t attr) const {
        const int fg = attr & 15, bg = (attr >> 5) & 7;
        std::string s = "\x1b[0";
        if (attr & 16) s += ";1;5";
        if (palette_ == Palette::Plain) {
            if (bg != 0) s += ";7";
            if (fg >= 8) s += ";1";
        } else {
            static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
            if (fg >= 8 && palette_ == Palette::Eight) s += ";1";
            s += ";" + std::to_string((fg >= 8 && palette_ == Palette::Sixteen ? 90 : 30) + kAnsi[fg & 7]);
            s += ";" + std::to_string(40 + kAnsi[bg]);
        }
        return s + "m";
    }

private:
    // Pair 0 is 7 on 0, the colours of most cells; the pair that would have
    // been its number takes 0 on 0.
    static short PairOf(int fg, int bg) {
        const int index = fg * 8 + bg;
        if (index == 7 * 8) return 0;
        if (index == 0) return 7 * 8;
        return short(index);
    }

    void InitPairs() {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        const int colours = palette_ == Palette::Sixteen ? 16 : 8;
        for (int fg = 0; fg < colours; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                const short pair = PairOf(fg, bg);
                if (pair == 0) continue;
                init_pair(pair, short(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)), kCursesColour[bg]);
            }
    }

    Palette palette_ = Palette::Plain;
    bool blink_ = false;
};

// ---- graphics presentation ------------------------------------------------------

// The framebuffer scaled to w x h: a target pixel is lit when any source pixel
// it covers is lit, so that thin lines survive a reduction.
Framebuffer Scaled(const Framebuffer& fb, int w, int h) {
    if (w == fb.width && h == fb.height) return fb;
    Framebuffer out;
    out.Resize(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * fb.height / h, y1 = std::max(y0 + 1, (y + 1) * fb.height / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * fb.width / w, x1 = std::max(x0 + 1, (x + 1) * fb.width / w);
            bool lit = false;
            for (int sy = y0; sy < y1 && !lit; ++sy)
                for (int sx = x0; sx < x1 && !lit; ++sx) lit = fb.Get(sx, sy);
            out.Set(x, y, lit);
        }
    }
    return out;
}

void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(size_t(n));
    }
}

bool SameCell(const Cell& a, const Cell& b) { return a.code == b.code && a.attr == b.attr; }

// ---- the device -------------------------------------------------------------------

class TerminalDevice final : public Device {
public:
    TerminalDevice() {
        CheckTerminalType();
        utf8_ = TalkUtf8();
        escDelay_ = std::chrono::milliseconds(EscDelayMs());
        tcgetattr(STDIN_FILENO, &gRestorer.shellModes);
        // Before curses, which then leaves them alone.
        if (!InstallSignalHandlers()) Unusable("cannot set up the signal handling");
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) Unusable("cannot start the terminal");
        ArmRestorer();
        try {
            raw();
            noecho();
            nonl();
            intrflush(stdscr, FALSE);
            painter_.Start();
            sink_ = MakeToneSink();
            const char* display = std::getenv("NUVRA_DISPLAY");
            display_ = display && *display ? display : "auto";
            AskCapabilities();
        } catch (...) {
            endwin();
            gRestorer.armed = 0;
            throw;
        }
    }

    ~TerminalDevice() override {
        if (!isendwin()) endwin();
        gRestorer.armed = 0;
        if (screen_) delscreen(screen_);
    }

    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        for (;;) {
            if (gResized) TakeNewSize();
            Present(screen);
            DeliverHeldKeys(keys);
            if (!keys.Empty()) return;
            int timeout = -1;
            if (deadline >= 0) {
                const double left = deadline - Now();
                if (left <= 0) return;
                timeout = int(std::ceil(left * 1000));
            }
            ReadInput(timeout);
        }
    }

    void TakeTypedKeys(Keyboard& keys) override {
        ReadInput(0);
        DeliverHeldKeys(keys);
    }

    double Now() override { return SecondsSinceMidnight(); }

    std::string Today() override { return SystemDate(); }

    void Tone(double freq, double ticks) override { sink_->Play(freq, ticks); }
    void Beep() override { beep(); }
    bool CanShowMode(int mode) override {
        if (display_ == "auto") ResolveAutoDisplay();
        return DisplayShowsMode(display_, mode);
    }

    std::pair<int, int> WindowSize() override {
        if (gResized) TakeNewSize();
        return {LINES, COLS};
    }

    int RunChild(const std::string& command, Screen& screen) override {
        Present(screen);
        handedOver_ = screen.cells;
        HandOver();
        const int status = RunAndWait(command);
        TakeBack(screen);
        return status;
    }

    void Finish(const Screen& screen, bool byUser, bool keepScreen) override {
        if (byUser) {
            const RestoreDeadline deadline;
            Present(screen);
        }
        sink_->Drain();
        {
            const RestoreDeadline deadline;
            endwin();
            gRestorer.armed = 0;
            // The cursor shows, whatever a child left it as.
            std::string back;
            AppendRestoreBytes(back, "cnorm");
            // The last screen stays visible on the terminal's normal screen.
            if (byUser && keepScreen) back += ScreenAsLines(screen);
            WriteAll(back);
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &gRestorer.shellModes);
        const int sig = endSignal_ ? endSignal_ : LeavingSignal();
        if (sig != 0 && sig != SIGINT) {
            signal(sig, SIG_DFL);
            raise(sig);
        }
    }

private:
    // ---- input ----

    // Keys decoded so far go to the keyboard, unless the terminal is too small
    // to show what they act on.
    void DeliverHeldKeys(Keyboard& keys) {
        if (tooSmall_) return;
        while (!held_.empty()) {
            keys.Push(held_.front());
            held_.pop_front();
        }
    }

    // Waits up to timeoutMs (-1: without limit) for input or a signal and
    // decodes what came; the keys are held in order until they are delivered.
    void ReadInput(int timeoutMs) {
        const bool unfinished = decoder_.Unfinished();
        if (unfinished) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastByte_ + escDelay_ - Clock::now());
            const int escLeft = int(std::max<long>(0, left.count()));
            timeoutMs = timeoutMs < 0 ? escLeft : std::min(timeoutMs, escLeft);
        }
        pollfd fds[1] = {{STDIN_FILENO, POLLIN, 0}};
        const int ready = PollOrLeave(fds, 1, timeoutMs);
        Input in;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) Leave(SIGHUP);  // the terminal is gone
            if (n > 0) {
                decoder_.Feed(buf, size_t(n));
                lastByte_ = Clock::now();
                decoder_.Decode(false, in);
            }
        } else if (unfinished && Clock::now() >= lastByte_ + escDelay_) {
            decoder_.Decode(true, in);
        }
        Take(in);
    }

    // Keys typed while a notice asks for a larger window act on no screen the
    // user has seen: they are dropped, and Esc leaves the program.
    void Take(const Input& in) {
        if (in.interrupt) Leave(SIGINT);
        for (const Text& k : in.keys) {
            if (!tooSmall_) held_.push_back(k);
            else if (k == "\x1b") throw RunEnded{0};
        }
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
        if (in.cursorRow > 0) {
            cursorRow_ = in.cursorRow;
            cursorCol_ = in.cursorCol;
        }
    }

    // Unwinds the program for Ctrl-C (status 130) or a leaving signal.
    [[noreturn]] void Leave(int sig) {
        endSignal_ = sig;
        throw RunEnded{128 + sig};
    }

    // Sends a query and reads input until `answered` says the reply is in, or
    // the time limit passes. Keys typed meanwhile are kept in order.
    template <typename Answered>
    void Query(std::string_view query, Answered answered) {
        fflush(stdout);
        WriteAll(query);
        AwaitReply(answered);
    }

    template <typename Answered>
    void AwaitReply(Answered answered) {
        const auto limit = Clock::now() + kReplyLimit;
        while (!answered()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0) break;
            ReadInput(int(left));
        }
    }

    // ---- what the terminal shows ----

    static bool LinuxConsole() {
        const char* term = std::getenv("TERM");
        return term && std::string_view(term).starts_with("linux");
    }

    // Inside tmux or GNU screen: their variables, or a TERM of theirs (as
    // it comes through ssh).
    static bool InMultiplexer() {
        const auto value = [](const char* name) { return std::string_view(std::getenv(name) ? std::getenv(name) : ""); };
        const std::string_view term = value("TERM");
        return !value("TMUX").empty() || !value("STY").empty() || term.starts_with("screen") || term.starts_with("tmux");
    }

    static QueryHost HostOfQuery() {
        if (LinuxConsole()) return QueryHost::LinuxConsole;
        return InMultiplexer() ? QueryHost::Multiplexer : QueryHost::Terminal;
    }

    // Braille cells need UTF-8; the Linux console's fonts have none.
    bool HasBraille() const { return utf8_ && !LinuxConsole(); }

    // The cell size in pixels from the kernel, and the capability query, sent
    // once without waiting: the replies are read with the keys as they come.
    void AskCapabilities() {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_col > 0) {
            cellWidth_ = ws.ws_xpixel / ws.ws_col;
            cellHeight_ = ws.ws_ypixel / ws.ws_row;
        }
        fflush(stdout);
        WriteAll(CapabilityQuery(HostOfQuery()));
    }

    // `auto` is settled when the program first asks which modes there are,
    // from the replies already in. A terminal with braille is not waited for,
    // so that the first screen comes at once; one without braille, where only
    // a reply can give graphics, is given the reply limit, once.
    void ResolveAutoDisplay() {
        ReadInput(0);
        const bool braille = HasBraille();
        if (!braille) AwaitReply([&] { return graphics_.answered; });
        display_ = AutoDisplayKind(Protocol() != ImageProtocol::None, braille, LINES);
    }

    ImageProtocol Protocol() const { return BestProtocol(graphics_); }

    // ---- the terminal's size ----

    void TakeNewSize() {
        gResized = 0;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            resize_term(ws.ws_row, ws.ws_col);
            if (ws.ws_xpixel > 0) {
                cellWidth_ = ws.ws_xpixel / ws.ws_col;
                cellHeight_ = ws.ws_ypixel / ws.ws_row;
            }
        }
        fullRedraw_ = true;
    }

    // The rows and columns the current screen needs. A picture fits itself
    // into the terminal; braille shows the mode's whole text grid.
    std::pair<int, int> NeededSize(const Screen& s) const {
        if (s.mode != 0 && Protocol() != ImageProtocol::None) return {25, 80};
        return {std::max(s.rows, 25), std::max(s.cols, 80)};
    }

    void ShowNotice(int rows, int cols) {
        if (!tooSmall_) fullRedraw_ = true;
        tooSmall_ = true;
        // Drawn again when the terminal's size or the size asked for changes
        // (a program that fits its grid to the window asks for less).
        const std::array<int, 4> shownFor{LINES, COLS, rows, cols};
        if (!fullRedraw_ && noticeFor_ == shownFor) return;
        noticeFor_ = shownFor;
        fullRedraw_ = false;
        werase(stdscr);
        const std::string notice[] = {
            "Το παράθυρο είναι μικρό.",
            "Μεγαλώστε το σε " + std::to_string(cols) + " × " + std::to_string(rows) + ".",
        };
        const int top = std::max(0, LINES / 2 - 1);
        for (int i = 0; i < 2 && top + i < LINES; ++i) {
            std::wstring wide = Wide(notice[i]);
            if (int(wide.size()) > COLS) wide.resize(size_t(COLS));
            mvwaddwstr(stdscr, top + i, std::max(0, (COLS - int(wide.size())) / 2), wide.c_str());
        }
        curs_set(0);
        clearok(curscr, TRUE);
        wrefresh(stdscr);
    }

    static std::wstring Wide(const std::string& utf8) {
        std::wstring out;
        size_t pos = 0;
        while (pos < utf8.size())
            if (auto c = NextUtf8(utf8, pos)) out += wchar_t(*c);
            else ++pos;
        return out;
    }

    // ---- drawing ----

    void Present(const Screen& s) {
        const ImageProtocol protocol = s.mode != 0 ? Protocol() : ImageProtocol::None;
        const auto [rows, cols] = NeededSize(s);
        if (LINES < rows || COLS < cols) return ShowNotice(rows, cols);
        if (tooSmall_) {
            tooSmall_ = false;
            fullRedraw_ = true;
        }
        if (s.mode != shownMode_) {
            // Leaving a picture clears the terminal: no image pixels stay
            // behind, also where curses would clear by writing blanks.
            if (!sentPicture_.bits.empty())
                WriteAll((sentWith_ == ImageProtocol::Kitty ? KittyDeleteImages() : "") + "\x1b[H\x1b[2J");
            sentPicture_ = Framebuffer();
            fullRedraw_ = true;
            shownMode_ = s.mode;
        }
        if (redrawNext_) {
            redrawNext_ = false;
            fullRedraw_ = true;
        }
        if (afterChild_) DecideRedrawAfterChild(s);
        PlaceGrid(s, protocol);
        if (fullRedraw_) {
            werase(stdscr);
            clearok(curscr, TRUE);
            shown_.clear();
        }
        if (s.mode == 0) PresentText(s);
        else if (protocol != ImageProtocol::None) PresentPicture(s, protocol);
        else PresentBraille(s);
        fullRedraw_ = false;
    }

    // The rows of the terminal a picture of the screen covers: the mode's text
    // grid where the terminal has the rows, one row less than the terminal
    // otherwise, so that it never scrolls the screen.
    static int PictureRows(const Screen& s) { return std::min(s.rows, LINES - 1); }

    // The grid (or the picture) stands centred in the terminal; where that
    // moves it, everything is drawn anew on a cleared terminal.
    void PlaceGrid(const Screen& s, ImageProtocol protocol) {
        const int rows = protocol != ImageProtocol::None ? PictureRows(s) : s.rows;
        const std::pair origin{std::max(0, (LINES - rows) / 2), std::max(0, (COLS - s.cols) / 2)};
        if (origin == origin_) return;
        origin_ = origin;
        fullRedraw_ = true;
    }

    void PutCell(int r, int c, char32_t glyph, uint8_t attr) {
        const Look look = painter_.For(attr);
        wchar_t wc[2] = {wchar_t(utf8_ ? glyph : (glyph >= 32 && glyph < 127 ? glyph : U'#')), 0};
        cchar_t cc;
        setcchar(&cc, wc, look.attrs, look.pair, nullptr);
        // the bottom-right cell of the terminal reports ERR but is drawn
        mvwadd_wch(stdscr, origin_.first + r - 1, origin_.second + c - 1, &cc);
    }

    void PresentText(const Screen& s) {
        const bool all = shown_.size() != s.cells.size();
        for (int r = 1; r <= s.rows; ++r)
            for (int c = 1; c <= s.cols; ++c) {
                const size_t i = size_t(r - 1) * s.cols + (c - 1);
                const Cell& cell = s.cells[i];
                if (!all && SameCell(shown_[i], cell)) continue;
                PutCell(r, c, Cp737Glyph(cell.code), cell.attr);
            }
        shown_ = s.cells;
        curs_set(1);
        wmove(stdscr, origin_.first + std::min(s.row, s.rows) - 1, origin_.second + std::min(s.col, s.cols) - 1);
        wrefresh(stdscr);
    }

    // The framebuffer in braille, with every character of the text grid laid over it.
    void PresentBraille(const Screen& s) {
        const auto braille = BrailleRows(s.pixels, s.rows, s.cols);
        for (int r = 1; r <= s.rows; ++r)
            for (int c = 1; c <= s.cols; ++c) {
                const Cell& cell = s.At(r, c);
                const bool text = cell.code != ' ' && cell.code != 0;
                PutCell(r, c, text ? Cp737Glyph(cell.code) : braille[size_t(r - 1)][size_t(c - 1)], cell.attr);
            }
        curs_set(0);
        wmove(stdscr, 0, 0);
        wrefresh(stdscr);
    }

    // The picture as an image over a blank text screen, sent again only when
    // it changed or the terminal was cleared; it covers the mode's text grid,
    // or PictureRows of it, from the grid's place.
    void PresentPicture(const Screen& s, ImageProtocol protocol) {
        curs_set(0);
        wmove(stdscr, 0, 0);
        wrefresh(stdscr);
        Framebuffer picture = ComposeGraphics(s);
        if (!fullRedraw_ && protocol == sentWith_ && picture.bits == sentPicture_.bits &&
            picture.width == sentPicture_.width)
            return;
        sentPicture_ = picture;
        sentWith_ = protocol;
        const std::string place =
            "\x1b[" + std::to_string(origin_.first + 1) + ";" + std::to_string(origin_.second + 1) + "H";
        // Home again afterwards, where curses believes the cursor stands.
        WriteAll(place + PictureBytes(picture, protocol, s.cols, PictureRows(s)) + "\x1b[H");
    }

    // The image of a picture covering cols x rows cells: a kitty or inline
    // image of its PNG (scaled by the terminal), or a sixel image scaled here
    // to the cells' pixels.
    std::string PictureBytes(const Framebuffer& picture, ImageProtocol protocol, int cols, int rows) const {
        switch (protocol) {
            case ImageProtocol::Kitty:
                return KittyDeleteImages() + EncodeKittyImage(EncodePng(picture, PngInk::WhiteOnBlack), cols, rows);
            case ImageProtocol::InlineImages:
                return EncodeInlineImage(EncodePng(picture, PngInk::WhiteOnBlack), cols, rows);
            default: {
                const int cellW = cellWidth_ > 0 ? cellWidth_ : picture.width / cols;
                const int cellH = cellHeight_ > 0 ? cellHeight_ : picture.height / std::max(rows, 1);
                return EncodeSixel(Scaled(picture, cols * cellW, rows * cellH));
            }
        }
    }

    // ---- the final screen as lines of text ----

    std::string ScreenAsLines(const Screen& s) const {
        int last = s.rows;
        auto blankRow = [&](int r) {
            for (int c = 1; c <= s.cols; ++c)
                if (s.At(r, c).code != ' ' || ((s.At(r, c).attr >> 5) & 7) != 0) return false;
            return true;
        };
        while (last > 0 && blankRow(last)) --last;
        std::string out;
        for (int r = 1; r <= last; ++r) {
            int end = s.cols;
            while (end > 0 && s.At(r, end).code == ' ' && ((s.At(r, end).attr >> 5) & 7) == 0) --end;
            int attr = -1;
            for (int c = 1; c <= end; ++c) {
                const Cell& cell = s.At(r, c);
                if (cell.attr != attr) out += painter_.Sgr(uint8_t(attr = cell.attr));
                out += utf8_ ? GlyphUtf8(cell.code) : std::string(1, cell.code < 127 && cell.code >= 32 ? char(cell.code) : '#');
            }
            out += "\x1b[0m\r\n";
        }
        return out;
    }

    // ---- child processes ----

    // The child gets the terminal as the user's shell had it, on the screen
    // as it stands, with the cursor at the print position.
    void HandOver() {
        vidattr(A_NORMAL);
        curs_set(1);
        wrefresh(stdscr);  // also sends what curses holds back
        getyx(stdscr, handRow_, handCol_);
        reset_shell_mode();
        signal(SIGINT, SIG_IGN);   // Ctrl-C is the child's
        signal(SIGQUIT, SIG_IGN);
    }

    // The child leads a process group of its own, in the terminal's
    // foreground, so that giving it up ends all it started.
    static int RunAndWait(const std::string& command) {
        const pid_t pid = StartShell(command, [] {
            setpgid(0, 0);
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(STDIN_FILENO, getpid());
            for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGTTOU})
                signal(sig, SIG_DFL);
        });
        if (pid > 0) setpgid(pid, pid);  // whichever of the two comes first
        return pid < 0 ? pid : WaitShellOrLeave(pid, true);
    }

    // Takes the terminal back. What the child printed stays on the screen and
    // the print position moves below it, so that the program's next lines
    // follow the child's output. A child that used the terminal's other
    // screen has left it: the program's screen is chosen again.
    void TakeBack(Screen& screen) {
        HoldLeavingSignals(EndBySignal);
        Handle(SIGQUIT, OnCrashSignal);
        // A shell with job control that ended abruptly may keep the terminal's
        // foreground: take it back, or the next tcsetattr would stop the program.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        reset_prog_mode();
        std::string back;
        // The cursor is shown, as curses believes it is, even if the child hid it.
        for (const char* cap : {"sgr0", "cnorm"}) AppendRestoreBytes(back, cap);
        if (HasString("smcup")) back += "\x1b[?47h";
        WriteAll(back);
        cursorRow_ = 0;
        decoder_.ExpectCursorReport(true);
        Query("\x1b[6n", [&] { return cursorRow_ > 0; });
        decoder_.ExpectCursorReport(false);
        if (cursorRow_ > 0) {  // in the grid's own rows and columns
            screen.row = std::clamp(cursorRow_ - origin_.first, 1, screen.rows);
            screen.col = std::clamp(cursorCol_ - origin_.second, 1, screen.cols);
        }
        // Back where curses left the cursor, so that its next moves are right.
        WriteAll(tiparm(tigetstr(const_cast<char*>("cup")), handRow_, handCol_));
        afterChild_ = true;
    }

    // After a child, a screen that only adds text on cells that were blank is
    // drawn over the child's output (which the next screen then clears);
    // any other screen is drawn anew.
    void DecideRedrawAfterChild(const Screen& s) {
        afterChild_ = false;
        bool changed = false, overBlanks = true;
        if (s.mode != 0 || handedOver_.size() != s.cells.size()) {
            fullRedraw_ = true;
            return;
        }
        for (size_t i = 0; i < s.cells.size(); ++i) {
            if (SameCell(s.cells[i], handedOver_[i])) continue;
            changed = true;
            if (handedOver_[i].code != ' ') overBlanks = false;
        }
        if (changed && overBlanks) {
            redrawNext_ = true;
        } else {
            fullRedraw_ = true;
        }
    }

    SCREEN* screen_ = nullptr;
    bool utf8_ = false;
    std::chrono::milliseconds escDelay_{kDefaultEscDelayMs};
    Painter painter_;
    std::unique_ptr<ToneSink> sink_;
    std::string display_;

    KeyDecoder decoder_;
    Clock::time_point lastByte_{};
    std::deque<Text> held_;       // keys read, not yet delivered
    int endSignal_ = 0;

    TerminalGraphics graphics_;   // what the replies to the capability query said
    int cellWidth_ = 0, cellHeight_ = 0;
    int cursorRow_ = 0, cursorCol_ = 0;

    bool fullRedraw_ = true;
    bool redrawNext_ = false;
    bool tooSmall_ = false;
    std::array<int, 4> noticeFor_{};
    int shownMode_ = 0;
    std::vector<Cell> shown_;     // the text cells as last put in the window
    Framebuffer sentPicture_;     // the picture of the last image sent
    ImageProtocol sentWith_ = ImageProtocol::None;
    std::pair<int, int> origin_{0, 0};  // the terminal row and column of the grid's top-left cell
    bool afterChild_ = false;
    std::vector<Cell> handedOver_;
    int handRow_ = 0, handCol_ = 0;  // the cursor when the child got the terminal
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice() { return std::make_unique<TerminalDevice>(); }
