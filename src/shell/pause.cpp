#include "shell/pause.h"

#include <algorithm>
#include <vector>

namespace {

Text TrimLeadingBlank(Text t) {
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

// How far back a paging key moves (rows; negative: forward), 0 for any other key.
long PagingStep(const Text& key, int page) {
    if (key == ExtendedKey(kScanUp)) return 1;
    if (key == ExtendedKey(kScanDown)) return -1;
    if (key == ExtendedKey(kScanPgUp)) return page;
    if (key == ExtendedKey(kScanPgDn)) return -page;
    return 0;
}

// The scrolling rows of the text screen as they stood, after the rows that
// scrolled away: the view shows them `back` rows further up.
class PagedRows {
public:
    explicit PagedRows(Screen& s) : s_(s), area_(s.rows - 1) {
        for (int r = 1; r <= area_; ++r) now_.emplace_back(&s.At(r, 1), &s.At(r, 1) + s.cols);
    }
    long Kept() const { return long(s_.scrolledAway.size()); }
    int Area() const { return area_; }
    void Show(long back) {
        for (int r = 1; r <= area_; ++r) {
            const long tape = Kept() - back + (r - 1);
            const std::vector<Cell>& row = tape < Kept() ? s_.scrolledAway[size_t(tape)] : now_[size_t(tape - Kept())];
            for (int c = 1; c <= s_.cols && c <= int(row.size()); ++c) s_.At(r, c) = row[size_t(c - 1)];
        }
    }

private:
    Screen& s_;
    int area_;
    std::vector<std::vector<Cell>> now_;
};

// Reads the key that ends a key prompt; before it, Up, Down, PgUp and PgDn
// page through the rows that scrolled away on the text screen. The screen
// is shown as it was before the key returns.
void ReadKeyPaging() {
    Screen& s = TheScreen();
    if (s.mode != 0 || s.scrolledAway.empty()) {
        ReadKey();
        return;
    }
    PagedRows rows(s);
    long back = 0;
    for (;;) {
        const long step = PagingStep(ReadKey(), rows.Area() - 1);
        if (step == 0) break;
        back = std::clamp(back + step, 0L, rows.Kept());
        rows.Show(back);
    }
    rows.Show(0);
}

}  // namespace

void RisingTones() {
    if (TonesSilenced()) return;
    for (int i = 1; i <= 8; ++i) Tone(50.0 * i, 1.0 / i);
}

void FallingTones() {
    if (TonesSilenced()) return;
    for (int i = 8; i >= 1; --i) Tone(50.0 * i, 3.0 / i);
}

void FlushKeys() {
    while (!PollKey().empty()) {
    }
}

void CentreLine(Text& text) {
    const size_t first = text.find_first_not_of(' ');
    text = first == Text::npos ? Text() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    const int length = int(text.size());
    TabTo(ToInt16(40 - length / 2.0));
    PrintText(text, true);
}

void WaitAnyKey() {
    FlushKeys();
    MoveCursor(25, 1);
    SetColours(0, 7);
    TabTo(30);
    PrintText("* Πατήστε ενα πλήκτρο *"_t, false);
    TabTo(80);
    SetColours(7, 0);
    RisingTones();
    ReadKeyPaging();
    MoveCursor(25, 1);
    PrintText(Text(80, ' '), false);
}

void RuleLine(int16_t style) {
    uint8_t code;
    switch (style) {
        case 1: code = 196; break;
        case 2: code = 205; break;
        case 3: code = 223; break;
        case 4: code = 176; break;
        case 5: code = 177; break;
        case 6: code = 178; break;
        case 7: code = 254; break;
        case 8: code = 15; break;
        case 10: code = 219; break;
        // Any other style is itself the character code.
        default: code = uint8_t(style); break;
    }
    PrintText(Text(80, char(code)), true);
}

void TitleBox(Text& title) {
    if (title.size() > 78) title.resize(78);
    const int length = int(title.size());
    // An odd length takes its extra cell from the right: 5 characters get 37 blanks on the left
    // and 36 on the right, 78 in all.
    const int left = 39 - length / 2;
    const int right = left - length % 2;
    ClearScreen();
    PrintText("╔"_t + Text(78, char(205)) + "╗"_t, true);
    PrintText("║"_t + Text(size_t(left), ' ') + title + Text(size_t(right), ' ') + "║"_t, true);
    PrintText("╚"_t + Text(78, char(205)) + "╝"_t, true);
}

Text IntText(int16_t n) { return std::to_string(n); }

Text RealText(double x) { return TrimLeadingBlank(NumberText(x)); }
