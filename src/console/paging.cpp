// Paging back through the rows that scrolled away, at a key prompt.
#include <algorithm>
#include <span>
#include <vector>

#include "console/console.h"
#include "console/state.h"

namespace {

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
            const std::span<const Cell> row =
                tape < Kept() ? s_.scrolledAway[size_t(tape)] : std::span<const Cell>(now_[size_t(tape - Kept())]);
            for (int c = 1; c <= s_.cols && c <= int(row.size()); ++c) s_.At(r, c) = row[size_t(c - 1)];
        }
    }

private:
    Screen& s_;
    int area_;
    std::vector<std::vector<Cell>> now_;
};

}  // namespace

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
