// The terminal device: ncursesw as blitter and key decoder. The grid stands
// at the top left of the terminal; only changed cells are sent.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "console/console.h"
#include "console/device.h"

namespace {

// The 16 PC colours in curses' numbering (the PC swaps red and blue).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

double SecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const double frac =
        std::chrono::duration<double>(now.time_since_epoch()).count() - std::floor(double(t));
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac;
}

class TerminalDevice final : public Device {
public:
    TerminalDevice() {
        std::setlocale(LC_ALL, "");
        utf8_ = std::string(nl_langinfo(CODESET)) == "UTF-8";
        if (!utf8_ && std::setlocale(LC_CTYPE, "C.UTF-8")) utf8_ = true;  // Greek in any locale
        if (!newterm(nullptr, stdout, stdin)) {
            std::cerr << "nuvra: this terminal (TERM=" << (std::getenv("TERM") ? std::getenv("TERM") : "")
                      << ") cannot be used\n";
            throw RunEnded{1};
        }
        if (!tigetstr(const_cast<char*>("cup")) || tigetstr(const_cast<char*>("cup")) == (char*)-1) {
            endwin();
            std::cerr << "nuvra: this terminal has no cursor addressing\n";
            throw RunEnded{1};
        }
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        set_escdelay(std::getenv("ESCDELAY") ? std::atoi(std::getenv("ESCDELAY")) : 25);
        if (has_colors()) {
            start_color();
            colours_ = COLORS;
            InitPairs();
        }
        const char* display = std::getenv("NUVRA_DISPLAY");
        display_ = display && *display ? display : "auto";
        if (display_ == "auto") display_ = utf8_ ? "vga" : "none";
    }

    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        Present(screen);
        while (keys.Empty()) {
            int timeout = -1;
            if (deadline >= 0) {
                const double left = deadline - Now();
                if (left <= 0) return;
                timeout = int(std::ceil(left * 1000));
            }
            wtimeout(stdscr, timeout);
            wint_t ch;
            const int r = wget_wch(stdscr, &ch);
            if (r == ERR) {
                if (deadline >= 0) continue;
                return;
            }
            if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
                Present(screen, true);
                continue;
            }
            const Text key = Decode(r, ch);
            if (!key.empty()) keys.Push(key);
        }
    }

    double Now() override { return SecondsSinceMidnight(); }

    std::string Today() override {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[16];
        std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
        return buf;
    }

    void Tone(double, double) override {}
    void Beep() override { beep(); }
    bool CanShowMode(int mode) override { return DisplayShowsMode(display_, mode); }

    int RunChild(const std::string& command, Screen& screen) override {
        def_prog_mode();
        endwin();
        std::fflush(nullptr);
        int status = -1;
        const pid_t pid = fork();
        if (pid == 0) {
            if (command.empty()) {
                const char* shell = std::getenv("SHELL");
                if (!shell || !*shell) shell = "/bin/sh";
                execl(shell, shell, static_cast<char*>(nullptr));
            } else {
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        if (pid > 0) {
            int st = 0;
            while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        reset_prog_mode();
        // What the command printed stays visible: the grid takes no part until
        // the program draws again, then the whole screen is sent anew.
        (void)screen;
        clearok(curscr, TRUE);
        touched_ = false;
        return status;
    }

    void Finish(const Screen& screen, bool byUser) override {
        if (byUser) Present(screen);
        endwin();
        if (byUser) std::cout << "\n";
    }

private:
    void InitPairs() {
        for (short fg = 0; fg < 16; ++fg)
            for (short bg = 0; bg < 8; ++bg) {
                const short f = colours_ >= 16 && fg >= 8 ? short(kCursesColour[fg & 7] + 8) : kCursesColour[fg & 7];
                init_pair(short(1 + fg * 8 + bg), f, kCursesColour[bg]);
            }
    }

    void Present(const Screen& s, bool resized = false) {
        if (resized || !touched_) {
            clearok(curscr, TRUE);
            touched_ = true;
        }
        for (int r = 1; r <= s.rows && r <= LINES; ++r) {
            for (int c = 1; c <= s.cols && c <= COLS; ++c) {
                const Cell& cell = s.At(r, c);
                const int fg = cell.attr & 31, bg = (cell.attr >> 5) & 7;
                attr_t attrs = 0;
                short pair = 0;
                if (colours_ >= 8) {
                    pair = short(1 + (fg & 15) * 8 + bg);
                    if (colours_ < 16 && (fg & 15) >= 8) attrs |= A_BOLD;
                } else if (bg == 7) {
                    attrs |= A_REVERSE;
                }
                if (fg >= 16) attrs |= A_BLINK;
                wchar_t wc[2] = {wchar_t(utf8_ ? Cp737Glyph(cell.code) : AsciiFallback(cell.code)), 0};
                cchar_t cc;
                setcchar(&cc, wc, attrs, pair, nullptr);
                mvwadd_wch(stdscr, r - 1, c - 1, &cc);  // the bottom-right cell reports ERR but is drawn
            }
        }
        const int row = std::min(s.row, s.rows), col = std::min(s.col, s.cols);
        wmove(stdscr, row - 1, col - 1);
        wrefresh(stdscr);
    }

    static wchar_t AsciiFallback(uint8_t code) { return code >= 32 && code < 127 ? code : '#'; }

    Text Decode(int r, wint_t ch) {
        if (r == KEY_CODE_YES) {
            switch (ch) {
                case KEY_UP: return ExtendedKey(kScanUp);
                case KEY_DOWN: return ExtendedKey(kScanDown);
                case KEY_LEFT: return ExtendedKey(kScanLeft);
                case KEY_RIGHT: return ExtendedKey(kScanRight);
                case KEY_HOME: return ExtendedKey(kScanHome);
                case KEY_END: return ExtendedKey(kScanEnd);
                case KEY_PPAGE: return ExtendedKey(kScanPgUp);
                case KEY_NPAGE: return ExtendedKey(kScanPgDn);
                case KEY_IC: return ExtendedKey(kScanIns);
                case KEY_DC: return ExtendedKey(kScanDel);
                case KEY_ENTER: return "\r";
                case KEY_BACKSPACE: return "\b";
                default:
                    if (ch >= KEY_F(1) && ch <= KEY_F(10)) return ExtendedKey(uint8_t(kScanF1 + (ch - KEY_F(1))));
                    return Text();
            }
        }
        if (ch == '\n' || ch == '\r') return "\r";
        if (ch == 127 || ch == 8) return "\b";
        if (ch == 27 || ch == 9) return Text(1, char(ch));
        if (ch < 32) return Text();
        auto code = Cp737FromUnicode(char32_t(ch));
        if (!code) return Text();
        return Text(1, char(*code));
    }

    bool utf8_ = false;
    int colours_ = 0;
    bool touched_ = false;
    std::string display_;
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice() { return std::make_unique<TerminalDevice>(); }
