// The text console every screen prints and reads through: the grid of the
// current screen mode with its print position and colours, the printing rules
// (deferred wrap, items that move whole, TabTo, print zones), prompted field
// input, keys with the F10 text, the clock, pauses, tones, screen modes and the
// numbered output channels.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "console/failure.h"
#include "console/figure.h"
#include "console/numbers.h"

class Device;

// Clock ticks per second of SecondsTimer.
constexpr double kTicksPerSecond = 18.2;

// One character cell: a code-page-737 code and an attribute fg + 32 * bg,
// where fg 16-31 is fg 0-15 blinking.
struct Cell {
    uint8_t code = ' ';
    uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};
// Black on white: the strip, offered answers and the pages drawn over a screen.
constexpr uint8_t kReverseAttr = 0 + 32 * 7;

// Elements that come zeroed from calloc and are left as they come: a large
// block is fresh pages from the system, none of them touched until written.
// Only a new block is zero: a vector that grows within its capacity keeps
// what was there, so a size is changed by making a new vector.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}

    T* allocate(size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <typename U>
    void construct(U* p) { ::new (static_cast<void*>(p)) U; }  // left as calloc made it
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
    bool operator==(const ZeroedAllocator&) const = default;
};

// A 1-bit framebuffer of a graphics mode, one byte a pixel (0 or 1). Setting
// a mode writes none of its pixels (the start sets the highest mode to see
// whether the display has it).
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t, ZeroedAllocator<uint8_t>> bits;

    void Resize(int w, int h) {
        width = w;
        height = h;
        bits = decltype(bits)(size_t(w) * h);  // a new block: zero, untouched
    }
    void Clear() { std::fill(bits.begin(), bits.end(), 0); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Set(int x, int y, bool on) { if (Inside(x, y)) bits[size_t(y) * width + x] = on; }
    bool Get(int x, int y) const { return Inside(x, y) && bits[size_t(y) * width + x]; }
};

// The rows that scrolled off the top, oldest first, at most kKeptRows of
// them, in one ring of cells: keeping a row is one copy. The ring's room is
// taken once, as address space whose pages come as rows are kept. Every row
// has the width of the first one kept (the grid's width changes only with a
// cleared screen, which clears this).
class RowTape {
public:
    static constexpr size_t kKeptRows = 40000;

    RowTape() = default;
    RowTape(const RowTape& other) { *this = other; }
    RowTape& operator=(const RowTape& other);
    RowTape(RowTape&& other) noexcept { *this = std::move(other); }
    RowTape& operator=(RowTape&& other) noexcept {
        cells_ = std::move(other.cells_);
        width_ = std::exchange(other.width_, 0);
        first_ = std::exchange(other.first_, 0);
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() { count_ = first_ = 0; }
    // Keeps a row of `width` cells; the oldest goes when kKeptRows are kept.
    void push_back(const Cell* row, size_t width);
    // Row i, 0 the oldest.
    std::span<const Cell> operator[](size_t i) const {
        return {cells_.get() + ((first_ + i) % kKeptRows) * width_, width_};
    }

private:
    struct Free {
        void operator()(Cell* cells) const { std::free(cells); }
    };
    // Takes the ring's room for rows of `width` cells.
    void Reserve(size_t width);

    std::unique_ptr<Cell[], Free> cells_;  // kKeptRows rows of width_ cells
    size_t width_ = 0;
    size_t first_ = 0;  // the place of the oldest row
    size_t count_ = 0;
};

// The screen of the current mode: its text grid, print position and colours.
class Screen {
public:
    int mode = 0;
    int rows = 25;
    int cols = 80;
    int row = 1;  // print position, 1-based; col may stand at cols + 1
    int col = 1;
    int fg = 7;
    int bg = 0;
    // The cells row by row. The scrolling rows are kept as a ring while the
    // program prints, so `cells` is in row order only after InRowOrder(),
    // which the console calls before it hands the screen to the device.
    std::vector<Cell> cells = std::vector<Cell>(25 * 80);
    Framebuffer pixels;  // empty in text mode
    long scrolls = 0;    // how often the scrolling area has moved up
    // The rows that scrolled off the top since the screen was last cleared:
    // a key prompt pages back through them.
    RowTape scrolledAway;

    Cell& At(int r, int c) { return cells[Index(r, c)]; }
    const Cell& At(int r, int c) const { return cells[Index(r, c)]; }
    uint8_t Attr() const { return uint8_t(fg + 32 * bg); }
    // Sets the grid and framebuffer for a mode (cleared, print position 1,1).
    void SetMode(int m);
    // Text mode with a grid of its own size (cleared, print position 1,1).
    void SetTextSize(int r, int c);
    void Clear();
    // Rows 1 to rows - 1 move up one; the last scrolling row becomes blank.
    // Constant time: only the ring's first row moves.
    void ScrollUp();
    // Puts the ring of scrolling rows back in row order.
    void InRowOrder();

private:
    int top_ = 0;  // the stored row that shows as row 1 while the ring is turned

    size_t Index(int r, int c) const {
        const int scrolling = rows - 1;
        const int stored = r <= scrolling ? (r - 1 + top_) % scrolling : r - 1;
        return size_t(stored) * cols + (c - 1);
    }
};

// The keyboard buffer: keys are one character (a CP737 code) or two (code 0
// and a scan code). F10 pushed while the F10 text is set types that text.
// It holds kTypeAhead keys; keys beyond are dropped, and the first key
// dropped since the buffer was last empty asks for one beep.
class Keyboard {
public:
    static constexpr size_t kTypeAhead = 4096;

    void Push(const Text& key);
    bool Empty() const { return queue_.empty(); }
    // Whether the key waits in the buffer.
    bool Holds(const Text& key) const { return std::find(queue_.begin(), queue_.end(), key) != queue_.end(); }
    Text Pop();
    void Clear() {
        queue_.clear();
        dropping_ = false;
    }
    void SetF10(const Text& t) { f10_ = t; }
    const Text& F10() const { return f10_; }
    // True once for every run of dropped keys: the beep is due.
    bool TakeOverflowBeep();

private:
    void Add(Text key);

    std::deque<Text> queue_;
    Text f10_;
    bool dropping_ = false;  // keys were dropped since the buffer was last empty
    bool beepDue_ = false;
};

// Scan codes of the extended keys (the second character after code 0).
// The Esc key as ReadKey and PollKey give it: Text(1, kEscKey).
constexpr char kEscKey = 27;

enum ScanCode : uint8_t {
    kScanF1 = 59, kScanF10 = 68, kScanHome = 71, kScanUp = 72, kScanPgUp = 73,
    kScanLeft = 75, kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPgDn = 81,
    kScanIns = 82, kScanDel = 83,
};
inline Text ExtendedKey(uint8_t scan) { return Text{char(0), char(scan)}; }

// The printing engine of one channel: the screen or a file/printer (no line width).
class Printer {
public:
    virtual ~Printer() = default;
    // Prints a text item (moved whole to the next line when it does not fit).
    void Print(std::string_view text, bool endLine = true);
    // Prints NumberText of the value followed by one blank, as one item.
    void PrintNumber(double x);
    void PrintNumberD(double x);
    // Prints FigureText of the figure followed by one blank, as one item.
    void PrintFigure(const Figure& f);
    // Prints values through a picture, as one print.
    void PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine);
    void Blanks(int n);
    void TabTo(int n);
    void NextZone();
    // To the first column of print zone `zone` (1, 15, 29, 43, 57 …) on this
    // line; when the item before has already run into that zone, one blank
    // after it instead. So each value of a row starts in its own zone, under
    // its heading, however wide the value before it (NextZone would skip a
    // zone after an item that ends on a zone's edge).
    void ToZone(int zone);
    void EndLine();
    virtual int Column() const = 0;  // 1-based print column

protected:
    friend class PrintRun;
    virtual void Put(uint8_t code) = 0;  // writes at the print position
    // Writes the characters of a text one after another, as Put does.
    virtual void PutText(std::string_view text);
    // Writes n blanks (none for n <= 0), as Put does.
    virtual void PutBlanks(int n);
    virtual void LineEnd() = 0;
    virtual int Width() const = 0;       // 0: no line width (files, printer)
    // How many of the last lines printed the channel can ever show (the
    // grid with the rows a key prompt pages back through); 0: every line is
    // kept (files, printer).
    virtual size_t LinesShown() const { return 0; }
    // Ends `count` lines that nothing will show, as `count` LineEnds would
    // end them, without writing their cells: LinesShown() lines are printed
    // after them before anything looks at the channel.
    virtual void SkipLines(size_t count) {
        for (size_t i = 0; i < count; ++i) LineEnd();
    }
    void PutItem(std::string_view text);

private:
    // A number's text and one blank after it, as one item.
    void PrintNumberItem(NumberChars text);
    Text picture_;  // the text of the last picture printed, its room used again
};

// ---- set-up ---------------------------------------------------------------

// Starts the console over a device; `args` is the command line (for "/B").
void InitConsole(std::unique_ptr<Device> device, const std::vector<std::string>& args);
// Hands the last screen to the device and lets the device go (the run's end,
// after the channels are closed: ShutdownConsole); with keepScreen the last
// screen stays on the terminal.
void FinishDevice(bool byUser, bool keepScreen);
// True when the command line holds "/B" in any case: the tone sequences are silent.
bool TonesSilenced();

// ---- the screen -------------------------------------------------------------

Printer& ScreenPrinter();
void ClearScreen();
// The grid's size in rows and columns, and the pixels of a graphics mode
// (empty in text mode).
int ScreenRows();
int ScreenColumns();
Framebuffer& ScreenPixels();
void MoveCursor(int row, int column);
void SetColours(int foreground);
void SetColours(int foreground, int background);
void PrintText(std::string_view text, bool endLine = true);
void PrintNumber(double x);
void PrintNumberD(double x);
void PrintFigure(const Figure& f);
void PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine = true);
void Blanks(int n);
void TabTo(int column);
void NextZone();
void ToZone(int zone);
void EndLine();
int CursorRow();
int CursorColumn();

// ---- prompted input -----------------------------------------------------------

enum class Field { Text, Real, Integer };

struct FieldValues {
    std::vector<Text> typed;     // each field as typed, blanks trimmed
    std::vector<Text> texts;     // text fields (quotes removed)
    std::vector<double> numbers; // numeric fields (0 for a text field)
    const Text& Str(size_t i) const { return texts.at(i); }
    double Dbl(size_t i) const { return numbers.at(i); }
    int16_t Int(size_t i) const { return int16_t(numbers.at(i)); }
};

// Thrown when the user leaves a screen with Esc; the menu that ran the screen
// catches it and shows itself again.
struct LeaveScreen {};

// Prints the prompt (and "? " when questionMark), reads one edited line and
// splits it into the fields, re-asking with "Redo from start" (and "Overflow")
// until it fits. With stayOnLine the print position stays after the text.
// Esc clears a line holding text; on an empty line it throws LeaveScreen.
// While the line is read, a blank last row of the text screen shows the
// hint "Esc: πίσω". An `offered` answer stands typed, in reverse video: the
// first character typed replaces it; Right, End, Home, Del and Backspace
// (which also takes its last character back) make it the line to edit.
FieldValues FieldInput(const Text& prompt, bool questionMark, bool stayOnLine,
                       const std::vector<Field>& fields, const Text& offered = Text());
// Sets the check that Esc on an empty line consults before it leaves (true:
// leave; false: the line is read on); returns the check it replaces.
std::function<bool()> SetLeaveCheck(std::function<bool()> check);
// How many lines FieldInput has given back since the program started.
long LinesAnswered();
double InputReal(const Text& prompt, bool questionMark = false, bool stayOnLine = false);
int16_t InputInteger(const Text& prompt, bool questionMark = false, bool stayOnLine = false);
Text InputText(const Text& prompt, bool questionMark = false, bool stayOnLine = false);
// Prints the prompt and reads one edited line whole, as FieldInput reads it
// (Esc included), commas and quotes kept, blanks at its ends trimmed; the
// line is ended after Enter.
Text InputLine(const Text& prompt);

// ---- the strip on the bottom row ----------------------------------------------

// The strip is the bottom row in black on white, the one place where the key
// prompt, the failure message, a long wait and a long solve speak. Neither
// function moves the print position.
// Shows the strip over columns 1 to `last`, holding `text` from column `first`.
void ShowStrip(const Text& text, int first, int last);
// Ends the strip: the bottom row blank in the plain colours, or as `under`
// holds it (a row that BottomRow gave before the strip showed; one of another
// width, from before the grid changed, is not put back).
void ClearStrip(const std::vector<Cell>& under = {});
std::vector<Cell> BottomRow();

// ---- keys, time, sound --------------------------------------------------------

// F1 runs the help that SetKeyHelp set, wherever a key is read (but not
// while that help itself reads one); the key after it is the one returned.
Text ReadKey();  // waits; one key (two characters for an extended key)
Text PollKey();  // at once; the empty text when no key is waiting
// Shows the screen as it stands and takes the keys typed so far, without
// waiting (work that takes long keeps the screen live; see Device::ShowWhileBusy).
void ShowScreenNow();
bool KeysInBuffer();  // keys already typed, without asking the device
// Reads the key that ends a key prompt; before it, Up, Down, PgUp and PgDn
// page through the rows that scrolled away on the text screen. The screen
// is shown as it was before the key returns.
void ReadKeyPaging();
void SetKeyHelp(std::function<void()> help);
void F10Text(const Text& text);
// Today's date as the device has it, "mm-dd-yyyy".
std::string TodaysDate();
double SecondsTimer();  // seconds since midnight, in ticks of 1/18.2 s
// Waits until a key is waiting (true) or SecondsTimer exceeds `timerValue` (false).
bool WaitKeyOrTimer(double timerValue);
// Waits n seconds or until a key is pressed; the key stays in the buffer. 0: key only.
void PauseSeconds(double n);
void Tone(double frequency, double ticks);
void Beep();

// ---- screen modes -------------------------------------------------------------

// Sets a numbered mode (0 text, 1-4 and 7-11 graphics); fails with error 5 for a
// mode the display cannot show.
void SetScreenMode(int mode);
int CurrentScreenMode();
// The graphics mode that the graphs use: the best one the display showed when
// the program started (0: none, the graphs are left out). Kept by the start-up
// probe of the display.
void KeepGraphicsMode(int16_t mode);
int16_t GraphicsMode();
// The window's size in character cells, [rows, columns]: the terminal's, or
// LINES and COLUMNS where they are set (80 x 25 in a headless run without them).
std::pair<int, int> WindowSize();
// Text mode with a grid of `rows` x `cols` (cleared): for a screen that uses
// the whole window. The usual modes keep 80 x 25.
void SetTextGrid(int rows, int cols);

// ---- child processes ----------------------------------------------------------

// Runs a command line (UTF-8) through the shell, or the interactive shell for
// an empty one, and waits. Returns the exit status; a shell that cannot be
// started fails with the error number the device reports (7 when no process
// could be made, 53 when the shell program does not exist, ...).
int RunShellCommand(const std::string& command);
// Runs another program of this system (the spreadsheet) the same way; in a
// headless run it carries on the key script and the snapshot file.
int RunOwnProgram(const std::string& command);
