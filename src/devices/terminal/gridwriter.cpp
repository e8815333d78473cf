/*
 * Brings the terminal's text grid up to date by sending the bytes for cells that look different
 * from what was last sent, choosing the shortest of several encodings for moves and runs. The
 * state is a model of the terminal: sent_ holds the cells on it, style_ its current look, row_ and
 * col_ its zero-based cursor, where a col_ of -1 means unknown. Update compares the new screen
 * with that model and advances both together, so the bytes it returns must be sent whole and in
 * order. Code that draws by other means calls Release first, and reports back through Forget after
 * a clear or CursorPlaced after moving the cursor.
 */
#include "devices/terminal/gridwriter.h"

#include <algorithm>

#include "console/cp737.h"

namespace terminal {

namespace {

constexpr uint8_t kNormal = 7;  // curses' normal look: 7 on 0
constexpr Cell kBlank{' ', kNormal};
constexpr int kMostRewritten = 8;  // cells redrawn in place of a cursor move, at most
constexpr int kMostWrittenBeforeErase = 3;  // blank cells to send rather than erase to the line's end


std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// Takes zero-based places and sends one-based ones: row 4, column 0 gives ESC[5H, since an omitted
// column means the first.
std::string CursorPosition(int row, int col) {
    if (col == 0) return row == 0 ? "\x1b[H" : Csi(row + 1, 'H');
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

void KeepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

// Call only once the terminal is cleared, with the normal look and the cursor home. Emptying sent_
// makes the next Update start from blanks, and cleared_ keeps it from sending a second clear.
void GridWriter::Forget() {
    sent_.clear();
    style_ = painter_.StyleOf(kNormal);
    row_ = col_ = 0;
    written_ = false;
    cleared_ = true;
}

std::string GridWriter::Update(const Screen& s, const GridPlace& place) {
    std::string out;
    if (sent_.size() != s.cells.size()) {
        if (!cleared_) {  // a grid of another size on the same place: cleared here
            // The normal look goes first, because a terminal that erases in colour would fill the
            // screen with the current background.
            out += StyleChange(style_, painter_.StyleOf(kNormal)) + "\x1b[H\x1b[2J";
            style_ = painter_.StyleOf(kNormal);
            row_ = col_ = 0;
        }
        // A cleared terminal shows blanks, so blank cells of the new screen count as unchanged and
        // cost nothing.
        sent_.assign(s.cells.size(), kBlank);
    }
    cleared_ = false;
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) {
            const size_t i = size_t(r) * size_t(s.cols) + size_t(c);
            const Cell& cell = s.cells[i];
            if (!Changed(s, i)) continue;
            const int row = place.origin.first + r, col = place.origin.second + c;
            if (place.cornerWraps && row == place.lines - 1 && col == place.columns - 1) continue;
            MoveTo(out, row, col, s, place);
            if (ErasesRest(s, r, c, place)) {
                out += StyleChange(style_, painter_.StyleOf(cell.attr)) + "\x1b[K";
                style_ = painter_.StyleOf(cell.attr);
                // The erase covers the rest of the row, so sent_ takes all of it and the row is
                // finished. The cursor has not moved, so col_ stays.
                std::copy(s.cells.begin() + std::ptrdiff_t(i), s.cells.begin() + std::ptrdiff_t(i) + (s.cols - c),
                          sent_.begin() + std::ptrdiff_t(i));
                break;
            }
            if (const int drawn = WriteRun(out, s, r, c, place)) {
                // The loop adds the last step itself: a run of 5 from column 10 sets c to 14, and
                // the next cell looked at is 15.
                c += drawn - 1;
                continue;
            }
            Write(out, cell, place);
            sent_[i] = cell;
        }
    // Leaves the cursor at the print position, which counts from 1 and may lie past the grid:
    // column 81 of 80 becomes index 79.
    MoveTo(out, place.origin.first + std::min(s.row, s.rows) - 1, place.origin.second + std::min(s.col, s.cols) - 1,
           s, place);
    if (!out.empty()) written_ = true;
    return out;
}

bool GridWriter::ErasesRest(const Screen& s, int r, int c, const GridPlace& place) const {
    const size_t first = size_t(r) * size_t(s.cols) + size_t(c), end = first + size_t(s.cols - c);
    const Cell& blank = s.cells[first];
    // past the grid the normal background stays
    if (!Erasable(blank, place)) return false;
    // The erase runs to the terminal's edge, not the grid's, and would colour the columns to the
    // right of the grid.
    if (painter_.StyleOf(blank.attr).bg != painter_.StyleOf(kNormal).bg && place.origin.second + s.cols < place.columns)
        return false;
    int changed = 0;
    for (size_t i = first; i < end; ++i) {
        if (s.cells[i] != blank) return false;
        if (sent_[i] != blank) ++changed;
    }
    // ESC[K takes three bytes, so up to three blanks cost no more when simply written.
    return changed > kMostWrittenBeforeErase;
}

bool GridWriter::Erasable(const Cell& blank, const GridPlace& place) const {
    // erased cells take the background where the terminal erases in colour,
    // else the normal one; never reverse video
    const Style look = painter_.StyleOf(blank.attr);
    if (blank.code != ' ' || look.reverse) return false;
    return look.bg == painter_.StyleOf(kNormal).bg || place.erasesInColour;
}

// Compares looks, not attribute bytes: two attributes painted alike cause no resend.
bool GridWriter::Changed(const Screen& s, size_t i) const {
    const Cell& now = s.cells[i];
    const Cell& shown = sent_[i];
    return now.code != shown.code || !(painter_.StyleOf(now.attr) == painter_.StyleOf(shown.attr));
}

// Measures equal cells from c on, cut after the last changed one: with ten equal cells of which
// offsets 0, 1 and 5 changed, the length is 6, and the unchanged ones between are sent again.
int GridWriter::RunLength(const Screen& s, int r, int c, const GridPlace& place) const {
    const size_t row = size_t(r) * size_t(s.cols);
    const Cell& first = s.cells[row + size_t(c)];
    // the terminal's last column leaves the cursor waiting to wrap: not in a run
    const int end = std::min(s.cols, place.columns - 1 - place.origin.second);
    int length = 0;
    for (int k = c; k < end && s.cells[row + size_t(k)] == first; ++k)
        if (Changed(s, row + size_t(k))) length = k - c + 1;
    return length;
}

// Returns the cells covered, or 0 with nothing written when no sequence beats plain characters.
// Ten dashes take 10 bytes, but a dash and ESC[9b take 5; at five dashes both take 5, and the
// plain form stays.
int GridWriter::WriteRun(std::string& out, const Screen& s, int r, int c, const GridPlace& place) {
    if (!place.repeats && !place.erasesCharacters) return 0;
    const int length = RunLength(s, r, c, place);
    if (length < 2) return 0;
    const size_t first = size_t(r) * size_t(s.cols) + size_t(c);
    const Cell& cell = s.cells[first];
    const std::string glyph = Glyph(cell.code, place);
    std::string best;  // the run's bytes; empty: sent cell by cell
    size_t bestSize = glyph.size() * size_t(length);
    bool moves = true;
    // a character of several UTF-8 bytes is not repeated by every terminal
    // that says it repeats (tmux repeats ASCII only): ASCII runs only
    if (place.repeats && glyph.size() == 1) {
        std::string repeated = glyph + Csi(length - 1, 'b');
        if (repeated.size() < bestSize) {
            bestSize = repeated.size();
            best = std::move(repeated);
        }
    }
    if (place.erasesCharacters && Erasable(cell, place)) {
        // erasing leaves the cursor where it is: where more of the row
        // changes, a move over the erased cells follows
        bool moreChanges = false;
        for (int k = c + length; k < s.cols && !moreChanges; ++k)
            moreChanges = Changed(s, size_t(r) * size_t(s.cols) + size_t(k));
        std::string erased = Csi(length, 'X');
        // The later move counts as part of the price: ten blanks erased cost 5 bytes, but 10 with
        // the move, which no longer beats writing them.
        if (erased.size() + (moreChanges ? Csi(length, 'C').size() : 0) < bestSize) {
            best = std::move(erased);
            moves = false;
        }
    }
    if (best.empty()) return 0;
    const Style style = painter_.StyleOf(cell.attr);
    out += StyleChange(style_, style) + best;
    style_ = style;
    std::fill(sent_.begin() + std::ptrdiff_t(first), sent_.begin() + std::ptrdiff_t(first) + length, cell);
    if (moves) col_ += length;
    return length;
}

// The caller must send the result, as the model already counts the terminal as home in the normal
// look.
std::string GridWriter::Release() {
    if (!written_) return "";
    const Style normal = painter_.StyleOf(kNormal);
    std::string out = StyleChange(style_, normal) + "\x1b[H";
    style_ = normal;
    row_ = col_ = 0;
    written_ = false;
    return out;
}

void GridWriter::CursorPlaced(int row, int col) {
    // The look is unknown now, which also stops Rewrite from reusing characters.
    style_.reset();
    row_ = row;
    col_ = col;
    written_ = true;
}

std::optional<std::pair<int, int>> GridWriter::Cursor() const {
    if (col_ < 0) return std::nullopt;
    return std::pair{row_, col_};
}

// From column 10 to 12 in row 5, the absolute move takes 7 bytes, ESC[13G 5, ESC[2C 4, and
// rewriting two ASCII characters 2. With the column unknown, only the absolute move is sound.
void GridWriter::MoveTo(std::string& out, int row, int col, const Screen& s, const GridPlace& place) {
    if (col_ >= 0 && row == row_ && col == col_) return;
    std::string best = CursorPosition(row, col);
    if (col_ >= 0 && row == row_) {
        KeepShorter(best, Csi(col + 1, 'G'));
        if (col > col_) KeepShorter(best, col == col_ + 1 ? "\x1b[C" : Csi(col - col_, 'C'));
        if (col < col_) KeepShorter(best, col == col_ - 1 ? "\x1b[D" : Csi(col_ - col, 'D'));
        if (col == 0) best = "\r";
        if (const std::optional<std::string> again = Rewrite(col, s, place)) KeepShorter(best, *again);
    }
    out += best;
    row_ = row;
    col_ = col;
}

// Passes over cells by sending them again as they stand in sent_, which works only if each already
// has the current look and lies inside the grid.
std::optional<std::string> GridWriter::Rewrite(int col, const Screen& s, const GridPlace& place) const {
    if (!style_ || col <= col_ || col - col_ > kMostRewritten) return std::nullopt;
    const int r = row_ - place.origin.first;
    std::string out;
    for (int c = col_ - place.origin.second; c < col - place.origin.second; ++c) {
        if (r < 0 || r >= s.rows || c < 0 || c >= s.cols) return std::nullopt;
        const Cell& shown = sent_[size_t(r) * size_t(s.cols) + size_t(c)];
        if (!(painter_.StyleOf(shown.attr) == *style_)) return std::nullopt;
        out += Glyph(shown.code, place);
    }
    return out;
}

std::string GridWriter::Glyph(uint8_t code, const GridPlace& place) {
    if (place.utf8) return GlyphUtf8(code);
    const char32_t glyph = Cp737Glyph(code);
    return std::string(1, glyph >= 32 && glyph < 127 ? char(glyph) : '#');
}

// Expects the cursor on the cell already; recording the cell in sent_ is left to the caller.
void GridWriter::Write(std::string& out, const Cell& cell, const GridPlace& place) {
    const Style style = painter_.StyleOf(cell.attr);
    out += StyleChange(style_, style);
    style_ = style;
    out += Glyph(cell.code, place);
    // past the last column the terminal waits to wrap: the cursor is not known
    col_ = col_ + 1 < place.columns ? col_ + 1 : -1;
}

}  // namespace terminal
