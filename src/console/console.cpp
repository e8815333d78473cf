// The screen grid, the printing rules, keys, time, tones and screen modes.
#include "console/console.h"
#include "console/state.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <new>
#include <utility>

#include "console/device.h"
#include "console/strip.h"

// Keeps the one console state and carries out the printing, keyboard, timing, tone and mode calls
// on it. Printed items pass through the Printer rules for fitting, tabs and zones, and end as cell
// writes or line ends that GridPrinter makes at the screen's print position. Scrolling only moves
// a start offset in the grid, so InRowOrder must run before the device is given the screen. Keys
// go the other way: the device fills the keyboard queue during a wait or poll, and ReadKey and
// PollKey take them out, handling F1 on the way. InitConsole has to supply the device before
// anything waits, sounds or asks the time.
ConsoleState theConsole;

namespace {

// Sets n cells to c, four cells a 64-bit store (a loop over the struct
// would store its two bytes apart).
void FillCells(Cell* first, size_t n, Cell c) {
    static_assert(sizeof(Cell) == sizeof(uint16_t));
    uint16_t one = 0;
    std::memcpy(&one, &c, sizeof one);
    // The multiplication copies the 16-bit cell into each quarter of the word without carries:
    // 0x0720 becomes 0x0720072007200720. As all quarters are equal, the byte order of the machine
    // does not matter.
    const uint64_t four = one * 0x0001000100010001ULL;
    char* at = reinterpret_cast<char*>(first);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(at + i * sizeof(Cell), &four, sizeof four);
    // The one to three cells left over when n is not a multiple of four: for n = 10, two wide
    // stores and then two single cells.
    for (; i < n; ++i) std::memcpy(at + i * sizeof(Cell), &one, sizeof one);
}

// The screen as a channel: the printing rules on the grid.
class GridPrinter final : public Printer {
public:
    int Column() const override { return TheScreen().col; }

protected:
    void Put(uint8_t code) override { PutOn(TheScreen(), code); }
    // The same as Put for each character, a line's part at a time.
    void PutText(std::string_view text) override {
        const uint8_t attr = TheScreen().Attr();
        PutCells(text.size(), [&](Cell* cells, size_t from, size_t n) {
            for (size_t i = 0; i < n; ++i) cells[i] = Cell{uint8_t(text[from + i]), attr};
        });
    }
    void PutBlanks(int n) override {
        const Cell blank{' ', TheScreen().Attr()};
        PutCells(size_t(std::max(n, 0)), [&](Cell* cells, size_t, size_t count) {
            FillCells(cells, count, blank);
        });
    }
    void LineEnd() override {
        Screen& s = TheScreen();
        s.col = 1;
        // Rows 1 to rows - 1 scroll; the bottom row belongs to the strip. With 25 rows, a line end
        // on row 24 scrolls and stays on 24, and one on row 25, where MoveCursor may have put the
        // position, scrolls and goes back to 24.
        if (s.row >= s.rows - 1) {
            s.ScrollUp();
            s.row = s.rows - 1;
        } else {
            ++s.row;
        }
    }
    int Width() const override { return TheScreen().cols; }
    // The scrolling rows twice over (the rows above the print position may
    // be passed down before they scroll) and the rows that scrolled away.
    size_t LinesShown() const override { return 2 * size_t(TheScreen().rows) + RowTape::kKeptRows; }
    // The print position and the scroll count move as the line ends move
    // them; the cells are left as they are, to the lines printed after.
    void SkipLines(size_t count) override {
        if (count == 0) return;
        Screen& s = TheScreen();
        // The line ends that only move down come first, the rest count as scrolls. With 25 rows,
        // from row 20, ten lines move 4 down to row 24 and add 6 to the scroll count.
        const size_t down = s.row >= s.rows - 1 ? 0 : std::min(count, size_t(s.rows - 1 - s.row));
        s.row = down > 0 ? s.row + int(down) : s.rows - 1;
        s.scrolls += long(count - down);
        s.col = 1;
    }

private:
    // Writes `count` cells from the print position on, wrapping as Put does:
    // write(cells, first, n) fills n cells of one row with the characters
    // from `first` on.
    template <typename Write>
    void PutCells(size_t count, Write write) {
        Screen& s = TheScreen();
        for (size_t done = 0; done < count;) {
            // The wrap waits for the next character: a full row leaves col at cols + 1, so a line
            // end straight after it does not leave an empty row. It must come before At is called,
            // because LineEnd may scroll.
            if (s.col > s.cols) LineEnd();
            const size_t n = std::min(count - done, size_t(s.cols - s.col + 1));
            write(&s.At(s.row, s.col), done, n);
            s.col += int(n);
            done += n;
        }
    }
    void PutOn(Screen& s, uint8_t code) {
        if (s.col > s.cols) LineEnd();
        Cell& cell = s.At(s.row, s.col);
        cell.code = code;
        cell.attr = s.Attr();
        ++s.col;
    }
};

struct ModeShape {
    int mode, width, height, rows, cols;
};
// Text mode 0 is not in the table. SetMode gives it, like any number not found here, 25 rows of 80
// columns and no pixels.
constexpr ModeShape kModes[] = {
    {1, 320, 200, 25, 40}, {2, 640, 200, 25, 80}, {3, 720, 348, 25, 80},
    {4, 640, 400, 25, 80}, {7, 320, 200, 25, 40}, {8, 640, 200, 25, 80},
    {9, 640, 350, 25, 80}, {10, 640, 350, 25, 80}, {11, 640, 480, 30, 80},
};

const ModeShape* FindMode(int mode) {
    for (const auto& m : kModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// A full keyboard buffer beeps once for the keys it drops.
void BeepForDroppedKeys() {
    if (theConsole.keys.TakeOverflowBeep()) theConsole.device->Beep();
}

void WaitForInput(double deadline) {
    // Can return without a key, at the deadline for instance, so callers loop until the buffer has
    // one or their time is up. A deadline of -1 is passed by those that wait for a key alone.
    theConsole.screen.InRowOrder();
    ShowStripNotice();
    theConsole.device->WaitInput(theConsole.screen, theConsole.keys, deadline);
    if (!theConsole.keys.Empty()) KeyCameAfterNotice();
    BeepForDroppedKeys();
}

}  // namespace

// ---- Screen -------------------------------------------------------------------

void Screen::SetMode(int m) {
    const ModeShape* shape = FindMode(m);
    mode = m;
    rows = shape ? shape->rows : 25;
    cols = shape ? shape->cols : 80;
    cells.assign(size_t(rows) * cols, Cell{' ', Attr()});
    // The new cells are already in row order. The scroll count is not reset here, nor in Clear.
    top_ = 0;
    scrolledAway.clear();
    if (shape) pixels.Resize(shape->width, shape->height);
    else pixels.Resize(0, 0);
    row = col = 1;
}

void Screen::SetTextSize(int r, int c) {
    // SetMode resets the pixels, the kept rows and the print position, but also makes a 25 by 80
    // grid, so the wanted size has to be set after it and the cells assigned again.
    SetMode(0);
    rows = r;
    cols = c;
    cells.assign(size_t(rows) * cols, Cell{' ', Attr()});
}

void Screen::Clear() {
    FillCells(cells.data(), cells.size(), Cell{' ', Attr()});
    // All cells are alike now, so the offset can go back to 0 without moving any rows.
    top_ = 0;
    scrolledAway.clear();
    pixels.Clear();
    row = col = 1;
}

void Screen::ScrollUp() {
    const int last = rows - 1;  // the bottom row of the scrolling area
    // The offset runs from 0 to rows - 2: with 25 rows, 23 is followed by 0. Once it has moved,
    // row `last` names the cells that were row 1, so they must be saved to the tape before they
    // are blanked.
    top_ = (top_ + 1) % last;   // row 1 goes round to the bottom ...
    Cell* const bottom = &At(last, 1);
    scrolledAway.push_back(bottom, size_t(cols));
    FillCells(bottom, size_t(cols), Cell{' ', Attr()});  // ... blank
    ++scrolls;
}

void Screen::InRowOrder() {
    if (top_ == 0) return;
    const auto first = cells.begin();
    // Turns the scrolling rows left by top_ places: with an offset of 3, the fourth stored row
    // becomes the first. The range stops before the bottom row, which never takes part in
    // scrolling.
    std::rotate(first, first + std::ptrdiff_t(top_) * cols, first + std::ptrdiff_t(rows - 1) * cols);
    top_ = 0;
}

// ---- RowTape ------------------------------------------------------------------

void RowTape::Reserve(size_t width) {
    // Rows held before are lost and the new room is not initialised, so only places counted by
    // count_ may be read.
    width_ = width;
    // Cells are plain bytes: the room is malloc's, each row copied in.
    cells_.reset(static_cast<Cell*>(std::malloc(kKeptRows * width_ * sizeof(Cell))));
    if (!cells_) throw std::bad_alloc();
}

RowTape& RowTape::operator=(const RowTape& other) {
    if (this == &other) return *this;
    clear();
    if (other.count_ == 0) return *this;
    Reserve(other.width_);
    // the rows stand from place 0 until the ring is full; then everywhere
    std::memcpy(cells_.get(), other.cells_.get(), other.count_ * width_ * sizeof(Cell));
    // The rows were copied place for place, so the other tape's start and count fit them
    // unchanged, even when its oldest row is in the middle of the ring.
    first_ = other.first_;
    count_ = other.count_;
    return *this;
}

void RowTape::push_back(const Cell* row, size_t width) {
    // The width can change only while the tape is empty. With rows held, a new row must have
    // width_ cells, since that many are copied; Screen clears the tape whenever it changes its
    // columns.
    if (!cells_ || (count_ == 0 && width != width_)) Reserve(width);
    // In a full ring this place is first_, the oldest row, which is overwritten; first_ then moves
    // on to the next oldest.
    const size_t place = (first_ + count_) % kKeptRows;
    std::memcpy(cells_.get() + place * width_, row, width_ * sizeof(Cell));
    if (count_ < kKeptRows) ++count_;
    else first_ = (first_ + 1) % kKeptRows;
}

// ---- Keyboard -----------------------------------------------------------------

void Keyboard::Push(const Text& key) {
    // F10 with a text set is replaced by the characters of that text, one key each, so a nearly
    // full buffer can take the start and drop the rest. Without a text, F10 is queued as itself.
    if (key == ExtendedKey(kScanF10) && !f10_.empty()) {
        for (char c : f10_) Add(Text(1, c));
        return;
    }
    Add(key);
}

void Keyboard::Add(Text key) {
    if (queue_.size() < kTypeAhead) {
        queue_.push_back(std::move(key));
        return;
    }
    // Only the first key dropped in a run asks for a beep. The run lasts until Pop empties the
    // queue, so drops after a partial emptying stay silent.
    if (!dropping_) beepDue_ = true;
    dropping_ = true;
}

Text Keyboard::Pop() {
    // An empty text means that no key was waiting; PollKey passes it on to its caller.
    if (queue_.empty()) return Text();
    Text k = std::move(queue_.front());
    queue_.pop_front();
    if (queue_.empty()) dropping_ = false;
    return k;
}

bool Keyboard::TakeOverflowBeep() { return std::exchange(beepDue_, false); }

// ---- Printer ------------------------------------------------------------------

void Printer::PutText(std::string_view text) {
    for (char c : text) Put(uint8_t(c));
}

void Printer::PutBlanks(int n) {
    for (int i = 0; i < n; ++i) Put(' ');
}

void Printer::PutItem(std::string_view text) {
    const int width = Width();
    // An item that does not fit in the rest of the row starts a new one. At column 75 of 80 six
    // columns are left: six characters stay, seven move down. At column 1 nothing would be gained,
    // so a longer text just wraps. Width 0 means no limit.
    if (width > 0 && Column() != 1 && int(text.size()) > width - (Column() - 1)) LineEnd();
    PutText(text);
}

void Printer::Print(std::string_view text, bool endLine) {
    PutItem(text);
    if (endLine) LineEnd();
}

void Printer::PrintNumberItem(NumberChars text) {
    // The blank is added before the fit is tested, so a number of five characters needs six free
    // columns.
    text.push_back(' ');
    PutItem(text.View());
}

void Printer::PrintNumber(double x) { PrintNumberItem(NumberCharsOf(x)); }
void Printer::PrintNumberD(double x) { PrintNumberItem(NumberCharsOfD(x)); }

void Printer::PrintFigure(const Figure& f) {
    if (f.IsNumber()) return PrintNumber(f.Value());
    PutItem(FigureText(f) + " ");
}

void Printer::PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine) {
    // The buffer is kept between calls and the formatter appends to it, so the last picture has to
    // be removed first.
    picture_.clear();
    AppendPictureFormat(picture_, picture, values);
    Print(picture_, endLine);
}

void Printer::Blanks(int n) {
    const int width = Width() > 0 ? Width() : 80;
    // The count is taken modulo the width: on 80 columns 85 gives 5 blanks and 80 gives none.
    // Channels without a width count as 80.
    PutBlanks(n < 0 ? 0 : n % width);
}

void Printer::TabTo(int n) {
    const int width = Width() > 0 ? Width() : 80;
    int t = n - 1;
    if (t < 0) t = 0;
    // Columns beyond the width start over: on 80 columns, n = 85 gives t = 4, which is column 5.
    // Values below 1 count as 1.
    t %= width;
    // A position already past the target moves to the next row, where the blanks are counted from
    // column 1.
    if (Column() > t + 1) LineEnd();
    PutBlanks(t + 1 - Column());
}

void Printer::NextZone() {
    const int c = Column() - 1;
    const int b = 14 - c % 14;
    // The next zone is used only if all 14 of its columns fit. On 80 columns zones start at 1, 15,
    // 29, 43 and 57; from column 57, 24 columns are left but 14 + 14 are needed, so a new line
    // begins.
    if (Width() == 0 || Width() - c >= b + 14) {
        PutBlanks(b);
    } else {
        LineEnd();
    }
}

void Printer::ToZone(int zone) {
    constexpr int kZoneWidth = 14;
    const int first = 1 + kZoneWidth * (zone - 1);
    // Past the start of the zone one blank parts the items, and the negative count below then
    // writes nothing. Column() is read again because on a full row this blank wraps, and the zone
    // is then reached on the new row.
    if (Column() > first) Put(' ');
    PutBlanks(first - Column());
}

void Printer::EndLine() { LineEnd(); }

// ---- set-up -------------------------------------------------------------------

void InitConsole(std::unique_ptr<Device> device, const std::vector<std::string>& args) {
    ConsoleState& st = theConsole;
    std::signal(SIGPIPE, SIG_IGN);  // a print command that stops early is reported, not fatal
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (disk full), not the program
    st.device = std::move(device);
    st.screen = Screen();
    st.keys = Keyboard();
    st.silenced = false;
    // The switch counts in capitals or small letters, and anywhere within an argument.
    for (const std::string& a : args) {
        std::string upper;
        for (char c : a) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (upper.find("/B") != std::string::npos) st.silenced = true;
    }
}

void FinishDevice(bool byUser, bool keepScreen) {
    ConsoleState& st = theConsole;
    st.screen.InRowOrder();
    // The device is given up afterwards, so a second call finds none and does not finish it twice.
    if (st.device) st.device->Finish(st.screen, byUser, keepScreen);
    st.device.reset();
}


// ---- the screen ---------------------------------------------------------------

namespace {
// Holds no print position of its own: that is in the Screen, so MoveCursor, clearing and mode
// changes take effect on the next print.
GridPrinter screenPrinter;
}  // namespace

Printer& ScreenPrinter() { return screenPrinter; }

void ClearScreen() { TheScreen().Clear(); }

int ScreenRows() { return TheScreen().rows; }
int ScreenColumns() { return TheScreen().cols; }
Framebuffer& ScreenPixels() { return TheScreen().pixels; }

// ---- the strip on the bottom row ----------------------------------------------

std::vector<Cell> BottomRow() {
    const Screen& s = TheScreen();
    // The bottom row is outside the rows that go round, so its cells are adjacent and in place
    // whatever the scroll offset. The copy is what ClearStrip takes to put the row back.
    return std::vector<Cell>(&s.At(s.rows, 1), &s.At(s.rows, 1) + s.cols);
}

void ShowStrip(const Text& text, int first, int last) {
    Screen& s = TheScreen();
    Cell* row = &s.At(s.rows, 1);
    // Fills from column 1 up to `last`, with reversed blanks where there is no text; columns after
    // `last` keep their cells. With first = 2, last = 5 and the text AB, the columns are blank, A,
    // B, blank, blank.
    for (int c = 1; c <= std::min(last, s.cols); ++c) {
        const int i = c - first;
        row[c - 1] = Cell{uint8_t(i >= 0 && i < int(text.size()) ? text[size_t(i)] : ' '), kReverseAttr};
    }
}

void ClearStrip(const std::vector<Cell>& under) {
    Screen& s = TheScreen();
    Cell* row = &s.At(s.rows, 1);
    // With nothing saved the row becomes blank in attribute 7, whatever the current colours. A
    // saved row of another length, as after a change of columns, is not put back and the row stays
    // as it is.
    if (under.empty())
        std::fill(row, row + s.cols, Cell{' ', 7});
    else if (int(under.size()) == s.cols)
        std::copy(under.begin(), under.end(), row);
}

void MoveCursor(int row, int column) {
    Screen& s = TheScreen();
    if (row < 1 || row > s.rows || column < 1 || column > s.cols) Fail(kIllegalFunctionCall);
    s.row = row;
    s.col = column;
}

void SetColours(int foreground) {
    if (foreground < 0 || foreground > 31) Fail(kIllegalFunctionCall);
    TheScreen().fg = foreground;
}

void SetColours(int foreground, int background) {
    // Both colours are checked before either is stored: this test precedes the foreground's, and
    // the background is set only once that has passed. A refused call changes nothing.
    if (background < 0 || background > 7) Fail(kIllegalFunctionCall);
    SetColours(foreground);
    TheScreen().bg = background;
}

void PrintText(std::string_view text, bool endLine) { ScreenPrinter().Print(text, endLine); }
void PrintNumber(double x) { ScreenPrinter().PrintNumber(x); }
void PrintNumberD(double x) { ScreenPrinter().PrintNumberD(x); }
void PrintFigure(const Figure& f) { ScreenPrinter().PrintFigure(f); }
void PrintPicture(const Text& picture, const std::vector<double>& values, bool endLine) {
    ScreenPrinter().PrintPicture(picture, values, endLine);
}
void Blanks(int n) { ScreenPrinter().Blanks(n); }
void TabTo(int column) { ScreenPrinter().TabTo(column); }
void NextZone() { ScreenPrinter().NextZone(); }
void ToZone(int zone) { ScreenPrinter().ToZone(zone); }
void EndLine() { ScreenPrinter().EndLine(); }
int CursorRow() { return TheScreen().row; }
int CursorColumn() { return TheScreen().col; }

// ---- keys, time, sound --------------------------------------------------------

namespace {

std::function<void()> keyHelp;
bool helping = false;  // the help is shown: F1 is a key like any other

// True (after the help was shown) when the key is F1 and the help is set.
bool TookHelpKey(const Text& key) {
    // While the help is shown F1 is not caught, so help that reads keys itself gets F1 as a plain
    // key and does not start again inside itself.
    if (key != ExtendedKey(kScanF1) || !keyHelp || helping) return false;
    struct Helping {
        // The flag is cleared by the destructor, so F1 works again even when the help ends with an
        // exception.
        Helping() { helping = true; }
        ~Helping() { helping = false; }
    } during;
    keyHelp();
    return true;
}

}  // namespace

void SetKeyHelp(std::function<void()> help) { keyHelp = std::move(help); }

Text ReadKey() {
    for (;;) {
        while (TheKeyboard().Empty()) WaitForInput(-1);
        const Text key = TheKeyboard().Pop();
        // After the help the loop waits for another key, so the caller does not see the F1 that
        // opened it.
        if (!TookHelpKey(key)) return key;
    }
}

Text PollKey() {
    theConsole.device->TakeTypedKeys(theConsole.keys);
    BeepForDroppedKeys();
    const Text key = TheKeyboard().Pop();
    // Polls again after the help, so the result is a key typed meanwhile or an empty text, not the
    // F1 itself.
    return TookHelpKey(key) ? PollKey() : key;
}

void ShowScreenNow() {
    theConsole.screen.InRowOrder();
    theConsole.device->ShowWhileBusy(theConsole.screen, theConsole.keys);
    BeepForDroppedKeys();
}

bool KeysInBuffer() { return !TheKeyboard().Empty(); }

std::string TodaysDate() { return theConsole.device->Today(); }

void F10Text(const Text& text) { TheKeyboard().SetF10(text); }

double SecondsTimer() {
    // Rounds the time down to a whole tick. The small addition keeps a time that lies on a tick,
    // but comes out as 99.99999999, at 100 and not 99.
    return std::floor(theConsole.device->Now() * kTicksPerSecond + 1e-7) / kTicksPerSecond;
}

bool WaitKeyOrTimer(double timerValue) {
    // The first tick whose timer value exceeds timerValue.
    const double tick = std::floor(timerValue * kTicksPerSecond + 1e-7) + 1;
    // SecondsTimer moves in whole ticks and must exceed timerValue, so a value on tick 100 is
    // passed at tick 101; waking earlier would only go round the loop again.
    const double deadline = tick / kTicksPerSecond;
    while (TheKeyboard().Empty()) {
        // Looked at only while the buffer is empty: a key already waiting gives true even when the
        // time has passed. The key stays in the buffer for the caller to read.
        if (SecondsTimer() > timerValue) return false;
        WaitForInput(deadline);
    }
    return true;
}

void PauseSeconds(double n) {
    // Zero or less waits for a key without a time limit. In both cases a key already in the buffer
    // ends the pause at once, and it is not taken out.
    if (n <= 0) {
        while (TheKeyboard().Empty()) WaitForInput(-1);
        return;
    }
    const double deadline = theConsole.device->Now() + n;
    while (TheKeyboard().Empty() && theConsole.device->Now() < deadline) WaitForInput(deadline);
}

void Tone(double frequency, double ticks) {
    if (frequency < 37 || frequency > 32767 || ticks < 0) Fail(kIllegalFunctionCall);
    theConsole.device->Tone(frequency, ticks);
}

void Beep() { theConsole.device->Beep(); }

// ---- screen modes -------------------------------------------------------------

void SetScreenMode(int mode) {
    // Mode 0 is accepted without asking the table or the device. A refused mode fails before the
    // screen is touched, while an accepted one clears it, even if it is the current mode.
    if (mode != 0 && (!FindMode(mode) || !theConsole.device->CanShowMode(mode))) Fail(kIllegalFunctionCall);
    TheScreen().SetMode(mode);
}

int CurrentScreenMode() { return TheScreen().mode; }

// Tone and Beep do not look at this flag, so a caller that should keep quiet has to ask here
// first.
bool TonesSilenced() { return theConsole.silenced; }

// Only remembers the number for GraphicsMode; the screen does not change until SetScreenMode is
// called.
void KeepGraphicsMode(int16_t mode) { theConsole.graphicsMode = mode; }

int16_t GraphicsMode() { return theConsole.graphicsMode; }

std::pair<int, int> WindowSize() { return theConsole.device->WindowSize(); }

void SetTextGrid(int rows, int cols) { TheScreen().SetTextSize(rows, cols); }

// ---- child processes ----------------------------------------------------------

int RunShellCommand(const std::string& command) {
    TheScreen().InRowOrder();
    const int status = theConsole.device->RunChild(command, TheScreen());
    // A negative status is an error number with its sign turned, so -53 raises error 53; zero and
    // above is returned as the command's status.
    if (status < 0) Fail(int16_t(-status));
    return status;
}

int RunOwnProgram(const std::string& command) {
    // The device receives the grid itself, so the rows must be in order before the call, as for a
    // shell command.
    TheScreen().InRowOrder();
    const int status = theConsole.device->RunProgram(command, TheScreen());
    if (status < 0) Fail(int16_t(-status));
    return status;
}
