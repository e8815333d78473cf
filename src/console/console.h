// The text console every screen prints and reads through: the grid of the
// current screen mode with its print position and colours, the printing rules
// (deferred wrap, items that move whole, TabTo, print zones), prompted field
// input, keys with the F10 text, the clock, pauses, tones, screen modes and the
// numbered output channels.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "console/failure.h"
#include "console/numbers.h"

class Device;

// Clock ticks per second of SecondsTimer.
constexpr double kTicksPerSecond = 18.2;

// One character cell: a code-page-737 code and an attribute fg + 32 * bg,
// where fg 16-31 is fg 0-15 blinking.
struct Cell {
    uint8_t code = ' ';
    uint8_t attr = 7;
};

// A 1-bit framebuffer of a graphics mode, one byte a pixel (0 or 1).
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;

    void Resize(int w, int h) { width = w; height = h; bits.assign(size_t(w) * h, 0); }
    void Clear() { std::fill(bits.begin(), bits.end(), 0); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Set(int x, int y, bool on) { if (Inside(x, y)) bits[size_t(y) * width + x] = on; }
    bool Get(int x, int y) const { return Inside(x, y) && bits[size_t(y) * width + x]; }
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
    void Print(const Text& text, bool endLine = true);
    // Prints NumberText of the value followed by one blank, as one item.
    void PrintNumber(double x);
    void PrintNumberD(double x);
    // Prints values through a picture, as one print.
    void PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine);
    void Blanks(int n);
    void TabTo(int n);
    void NextZone();
    void EndLine();
    virtual int Column() const = 0;  // 1-based print column

protected:
    virtual void Put(uint8_t code) = 0;  // writes at the print position
    // Writes the characters of a text one after another, as Put does.
    virtual void PutText(std::string_view text);
    // Writes n blanks (none for n <= 0), as Put does.
    virtual void PutBlanks(int n);
    virtual void LineEnd() = 0;
    virtual int Width() const = 0;       // 0: no line width (files, printer)
    void PutItem(const Text& text);

private:
    Text picture_;  // the text of the last picture printed, its room used again
};

// ---- set-up ---------------------------------------------------------------

// The console of the run: one plain object, so that the printing rules reach
// the grid without a call.
struct ConsoleState {
    std::unique_ptr<Device> device;
    Screen screen;
    Keyboard keys;
    bool silenced = false;  // "/B" on the command line
};
extern ConsoleState theConsole;

// Starts the console over a device; `args` is the command line (for "/B").
void InitConsole(std::unique_ptr<Device> device, const std::vector<std::string>& args);
// Ends the run; with keepScreen the last screen stays on the terminal.
void ShutdownConsole(bool byUser, bool keepScreen = false);
inline Screen& TheScreen() { return theConsole.screen; }
inline Keyboard& TheKeyboard() { return theConsole.keys; }
inline Device& TheDevice() { return *theConsole.device; }
// True when the command line holds "/B" in any case: the tone sequences are silent.
inline bool TonesSilenced() { return theConsole.silenced; }

// ---- the screen -------------------------------------------------------------

Printer& ScreenPrinter();
void ClearScreen();
void MoveCursor(int row, int column);
void SetColours(int foreground);
void SetColours(int foreground, int background);
void PrintText(const Text& text, bool endLine = true);
void PrintNumber(double x);
void PrintNumberD(double x);
void PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine = true);
void Blanks(int n);
void TabTo(int column);
void NextZone();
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

// Prints the prompt (and "? " when questionMark), reads one edited line and
// splits it into the fields, re-asking with "Redo from start" (and "Overflow")
// until it fits. With stayOnLine the print position stays after the text.
FieldValues FieldInput(const Text& prompt, bool questionMark, bool stayOnLine,
                       const std::vector<Field>& fields);
double InputReal(const Text& prompt, bool questionMark = false, bool stayOnLine = false);
int16_t InputInteger(const Text& prompt, bool questionMark = false, bool stayOnLine = false);
Text InputText(const Text& prompt, bool questionMark = false, bool stayOnLine = false);

// ---- keys, time, sound --------------------------------------------------------

Text ReadKey();  // waits; one key (two characters for an extended key)
Text PollKey();  // at once; the empty text when no key is waiting
void F10Text(const Text& text);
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

// ---- output channels and files ------------------------------------------------

// Opens channel 1 or 3 for output: "SCRN:" (any case) is the screen, "LPT1" the
// printer, any other name a file. A name that cannot be written fails here;
// the file is saved only when the channel is closed.
void OpenOutput(int channel, const Text& name);
Printer& Channel(int channel);
// Closes a channel: the file is saved, the printer's text is printed.
void CloseChannel(int channel);
// Closes every channel; without commit, files being written are discarded.
void CloseAllChannels(bool commit);
// Reads a text file (UTF-8 or CP737) into CP737, failing with its error
// number. No more than `limit` bytes are read: with `cut`, a longer file gives
// its first `limit` bytes and *cut is set; without, it is a layout error (54).
// A FIFO or device is read as it becomes ready, with the keyboard live (Esc
// gives up with error 75).
Text ReadTextFile(const Text& name, size_t limit, bool* cut = nullptr);
// What the last print command wrote on its standard output and error (its
// first 4 KB), kept off the screen.
const std::string& PrintCommandOutput();
// A file name typed by the user, as the file system knows it.
std::string FileSystemName(const Text& name);
