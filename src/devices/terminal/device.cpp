// The terminal device: ties the parts of this folder together. The text grid
// is sent by the grid writer when the program waits, only the cells that
// changed; ncursesw clears the terminal and draws the notices and braille. Keys are read here and decoded by
// the key decoder, with the escape delay ours. The grid stands centred in the
// terminal; a smaller terminal shows a notice. Running a child hands the
// terminal over and takes it back.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp737.h"
#include "console/device.h"
#include "console/leaving.h"
#include "devices/imageproto.h"
#include "devices/sound.h"
#include "graphs/graphics.h"
#include "devices/terminal/capabilities.h"
#include "devices/terminal/gridwriter.h"
#include "devices/terminal/keydecoder.h"
#include "devices/terminal/output.h"
#include "devices/terminal/painter.h"
#include "devices/terminal/pictures.h"
#include "devices/terminal/restore.h"

// Last: term.h defines lower-case macros for every capability.
#include <curses.h>
#include <term.h>

namespace terminal {

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to answer a query that is waited for.
constexpr auto kReplyLimit = std::chrono::milliseconds(250);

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


class TerminalDevice final : public Device {
public:
    TerminalDevice() {
        CheckTerminalType();
        utf8_ = TalkUtf8();
        SaveShellModes();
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
            cornerWraps_ = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
            erasesInColour_ = tigetflag(const_cast<char*>("bce")) > 0;
            erasesCharacters_ = CapabilityGives("ech", "\x1b[5X", 5);
            repeats_ = CapabilityGives("rep", "x\x1b[4b", 'x', 5);
            sink_ = MakeToneSink();
            const char* display = std::getenv("NUVRA_DISPLAY");
            display_ = display && *display ? display : "auto";
            capabilities_.Ask();
        } catch (...) {
            endwin();
            DisarmRestorer();
            throw;
        }
    }

    ~TerminalDevice() override {
        if (!isendwin()) endwin();
        DisarmRestorer();
        if (screen_) delscreen(screen_);
    }

    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        for (;;) {
            if (TakeResize()) TakeNewSize();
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

    void ShowWhileBusy(const Screen& screen, Keyboard& keys) override {
        if (TakeResize()) TakeNewSize();
        Present(screen);
        TakeTypedKeys(keys);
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
        if (TakeResize()) TakeNewSize();
        return {LINES, COLS};
    }

    int RunChild(const std::string& command, Screen& screen) override {
        Present(screen);
        handedOver_ = screen.cells;
        HandOver();
        int status = 0;
        try {
            status = RunAndWait(command);
        } catch (const RunEnded&) {
            TakeForeground();  // a leaving signal ended the child: the way out restores the terminal
            throw;
        }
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
            WriteAll(grid_.Release());
            endwin();
            DisarmRestorer();
            // The cursor shows, whatever a child left it as.
            std::string back;
            AppendCapability(back, "cnorm");
            // The last screen stays visible on the terminal's normal screen.
            if (byUser && keepScreen) back += ScreenAsLines(screen);
            WriteAll(back);
        }
        RestoreShellModes();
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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(decoder_.Deadline() - Clock::now());
            const int escLeft = int(std::max<long>(0, left.count()));
            timeoutMs = timeoutMs < 0 ? escLeft : std::min(timeoutMs, escLeft);
        }
        const bool input = WaitForInput(STDIN_FILENO, timeoutMs);
        KeyInput in;
        if (input) {
            char buf[4096];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) Leave(SIGHUP);  // the terminal is gone
            if (n > 0) decoder_.Feed(std::string_view(buf, size_t(n)), Clock::now(), in);
        } else if (unfinished) {
            decoder_.Expire(Clock::now(), in);
        }
        Take(in);
    }

    // Keys typed while a notice asks for a larger window act on no screen the
    // user has seen: they are dropped, and Esc leaves the program.
    void Take(const KeyInput& in) {
        if (in.interrupt) Leave(SIGINT);
        for (const Text& k : in.keys) {
            if (!tooSmall_) held_.push_back(k);
            else if (k == "\x1b") throw RunEnded{0};
        }
        capabilities_.TakeReplies(in);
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

    // Braille cells need UTF-8; the Linux console's fonts have none.
    bool HasBraille() const { return utf8_ && !LinuxConsole(); }

    // `auto` is settled when the program first asks which modes there are,
    // from the replies already in. A terminal with braille is not waited for,
    // so that the first screen comes at once; one without braille, where only
    // a reply can give graphics, is given the reply limit, once.
    void ResolveAutoDisplay() {
        ReadInput(0);
        const bool braille = HasBraille();
        if (!braille) AwaitReply([&] { return capabilities_.Answered(); });
        display_ = AutoDisplayKind(Protocol() != ImageProtocol::None, braille, LINES);
    }

    ImageProtocol Protocol() const { return capabilities_.Protocol(); }

    // ---- the terminal's size ----

    void TakeNewSize() {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            resize_term(ws.ws_row, ws.ws_col);
            if (ws.ws_xpixel > 0) capabilities_.TakeWindowPixels(ws);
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
        if (LINES < rows || COLS < cols) {
            WriteAll(grid_.Release());
            return ShowNotice(rows, cols);
        }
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
        if (s.mode != 0 || fullRedraw_) WriteAll(grid_.Release());  // curses draws next
        if (fullRedraw_) {
            werase(stdscr);
            clearok(curscr, TRUE);
            if (s.mode == 0) {  // the clear is sent now: the grid writer draws on it
                wmove(stdscr, 0, 0);
                wrefresh(stdscr);
            }
            grid_.Forget();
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
        const GridPlace place{origin_, LINES, COLS, utf8_, cornerWraps_, erasesInColour_, erasesCharacters_, repeats_};
        const std::string changes = grid_.Update(s, place);
        curs_set(1);
        WriteAll(changes);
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
        WriteAll(place + PictureBytes(picture, protocol, s.cols, PictureRows(s), capabilities_.CellWidth(),
                                           capabilities_.CellHeight()) + "\x1b[H");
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
        // Text: the normal look and the cursor at the print position, from
        // where curses believes the terminal stands.
        const std::optional<std::pair<int, int>> cursor = grid_.Cursor();
        if (shownMode_ == 0 && cursor) {
            WriteAll(grid_.Release() + tiparm(tigetstr(const_cast<char*>("cup")), cursor->first, cursor->second));
            grid_.CursorPlaced(cursor->first, cursor->second);
        }
        reset_shell_mode();
        LeaveInterruptsToChild();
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
    // The child had the terminal's foreground (and one that ended abruptly
    // may keep it): taken back, or the next tcsetattr would stop the program.
    static void TakeForeground() {
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        signal(SIGTTOU, SIG_DFL);
    }

    void TakeBack(Screen& screen) {
        TakeInterruptsBack();
        TakeForeground();
        reset_prog_mode();
        std::string back;
        // The cursor is shown, as curses believes it is, even if the child hid it.
        for (const char* cap : {"sgr0", "cnorm"}) AppendCapability(back, cap);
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
        grid_.CursorPlaced(handRow_, handCol_);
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
            if (s.cells[i] == handedOver_[i]) continue;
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
    Painter painter_;
    GridWriter grid_{painter_};
    bool cornerWraps_ = false;     // writing the terminal's bottom-right cell would scroll it
    bool erasesInColour_ = false;  // erasing fills with the current background
    bool erasesCharacters_ = false;  // erases n cells by the sequence the grid writer sends
    bool repeats_ = false;           // repeats the last character by the sequence the grid writer sends
    std::unique_ptr<ToneSink> sink_;
    std::string display_;

    KeyDecoder decoder_{std::chrono::milliseconds(EscDelayMs())};
    std::deque<Text> held_;       // keys read, not yet delivered
    int endSignal_ = 0;

    Capabilities capabilities_;
    int cursorRow_ = 0, cursorCol_ = 0;

    bool fullRedraw_ = true;
    bool redrawNext_ = false;
    bool tooSmall_ = false;
    std::array<int, 4> noticeFor_{};
    int shownMode_ = 0;
    Framebuffer sentPicture_;     // the picture of the last image sent
    ImageProtocol sentWith_ = ImageProtocol::None;
    std::pair<int, int> origin_{0, 0};  // the terminal row and column of the grid's top-left cell
    bool afterChild_ = false;
    std::vector<Cell> handedOver_;
    int handRow_ = 0, handCol_ = 0;  // the cursor when the child got the terminal
};

}  // namespace

}  // namespace terminal

std::unique_ptr<Device> MakeTerminalDevice() { return std::make_unique<terminal::TerminalDevice>(); }
