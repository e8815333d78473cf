// The window: its size, the rows and columns of the sheet it shows,
// scrolling to the cursor, the keys that move it, and the wait for a key.
#include <algorithm>

#include "console/console.h"
#include "console/device.h"
#include "tabrix/view.h"

namespace tabrix {

namespace {

// How often the window's size is looked at while a key is awaited.
constexpr double kWindowCheckSeconds = 0.25;
constexpr uint8_t kCtrlC = 3;

// How many columns from `first` fit across the window (at least one).
int ColumnsFrom(const Sheet& sheet, int first) {
    int shown = 0;
    for (int room = Width() - kRowLabelWidth; first + shown < kSheetColumns; ++shown) {
        room -= Span(sheet, first + shown);
        if (room < 0) break;
    }
    return std::max(1, shown);
}

int Clamp(int x, int low, int high) { return x < low ? low : x > high ? high : x; }

// Keeps `first`, the first of `shown` places out of `count`, so that `at` is shown.
int Scrolled(int first, int at, int shown, int count) {
    if (at < first) first = at;
    if (at >= first + shown) first = at - shown + 1;
    return Clamp(first, 0, count - shown);
}

// Makes the text grid as large as the window (at least 80 x 25); true when it changed.
bool FitWindow(View& v) {
    const auto [rows, cols] = WindowSize();
    const int r = std::max(25, rows), c = std::max(80, cols);
    if (r == ScreenRows() && c == ScreenColumns()) return false;
    SetTextGrid(r, c);
    MoveTo(v, v.cursor, v.corner);
    return true;
}

}  // namespace

int Width() { return ScreenColumns(); }
int HelpRow() { return ScreenRows(); }
int ShownRows() { return std::min(kSheetRows, ScreenRows() - kFirstGridRow); }

int Span(const Sheet& sheet, int col) { return sheet.Width(col) + 1; }

int ShownColumns(const View& v) { return ColumnsFrom(v.sheet, v.corner.col); }

void MoveTo(View& v, Address to, Address corner) {
    v.cursor = {Clamp(to.col, 0, kSheetColumns - 1), Clamp(to.row, 0, kSheetRows - 1)};
    int first = Clamp(std::min(corner.col, v.cursor.col), 0, kSheetColumns - 1);
    while (v.cursor.col >= first + ColumnsFrom(v.sheet, first)) ++first;
    v.corner.col = first;
    v.corner.row = Scrolled(corner.row, v.cursor.row, ShownRows(), kSheetRows);
}

Text AwaitKey(View& v, const std::function<void()>& draw) {
    FitWindow(v);
    // Keys already typed (a paste) are taken first: the sheet is drawn once
    // they are used up, not before every one of them.
    if (!KeysInBuffer()) draw();
    while (!WaitKeyOrTimer(SecondsTimer() + kWindowCheckSeconds))
        if (FitWindow(v)) draw();
    const Text key = ReadKey();
    if (key == Text(1, char(kCtrlC))) throw RunEnded{kInterruptedStatus};
    return key;
}

void MoveKey(View& v, uint8_t scan) {
    const Address c = v.cursor, k = v.corner;
    const int page = ShownRows();
    switch (scan) {
        case kScanUp: MoveTo(v, {c.col, c.row - 1}, k); break;
        case kScanDown: MoveTo(v, {c.col, c.row + 1}, k); break;
        case kScanLeft: MoveTo(v, {c.col - 1, c.row}, k); break;
        case kScanRight: MoveTo(v, {c.col + 1, c.row}, k); break;
        case kScanPgUp: MoveTo(v, {c.col, c.row - page}, {k.col, k.row - page}); break;
        case kScanPgDn: MoveTo(v, {c.col, c.row + page}, {k.col, k.row + page}); break;
        case kScanHome: MoveTo(v, {0, 0}, {0, 0}); break;
        case kScanDel: v.sheet.Blank(v.cursor); break;
        default: break;
    }
}

}  // namespace tabrix
