// The sheet's cells, its recalculation and its file texts.
#include "tabrix/sheet.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <deque>
#include <string>

#include "console/numbers.h"
#include "files/csv.h"
#include "kit/pause.h"

// The cells in use (or the formulas) column by column, so that the cells of
// a column between two rows are one run of them.
class ColumnCells {
public:
    ColumnCells(std::map<int, SheetCell>& cells, bool formulasOnly) {
        for (auto& [key, cell] : cells)
            if (!formulasOnly || cell.kind == CellKind::Formula) cells_.emplace_back(Key(Address::OfIndex(key)), &cell);
        std::sort(cells_.begin(), cells_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    size_t Size() const { return cells_.size(); }
    SheetCell& Cell(size_t i) const { return *cells_[i].second; }
    Address Place(size_t i) const { return {cells_[i].first / kSheetRows, cells_[i].first % kSheetRows}; }

    // The places [first, last) of the cells of column `col` from row `from` to row `to`.
    std::pair<size_t, size_t> Run(int col, int from, int to) const {
        const auto below = [](const std::pair<int, SheetCell*>& c, int key) { return c.first < key; };
        const auto first = std::lower_bound(cells_.begin(), cells_.end(), Key({col, from}), below);
        const auto last = std::lower_bound(first, cells_.end(), Key({col, to}) + 1, below);
        return {size_t(first - cells_.begin()), size_t(last - cells_.begin())};
    }

private:
    static int Key(Address a) { return a.col * kSheetRows + a.row; }

    std::vector<std::pair<int, SheetCell*>> cells_;
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(const Text& t, size_t i) {
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i;
}

const SheetCell kEmptyCell;

Value LabelValue() { return {Value::Label, 0, CellError::DivisionByZero, {}}; }

// A number with every digit it needs to read back the same; a label (or a
// formula's text) quoted when it holds a comma or a quote.
Text CsvField(const SheetCell& cell) {
    if (cell.value.kind == Value::Number) return ExactNumberText(cell.value.number);
    Text v = ValueText(cell);
    if (cell.value.kind != Value::Label || v.find_first_of(",\"") == Text::npos) return v;
    Text quoted = "\"";
    for (char c : v) quoted += c == '"' ? Text("\"\"") : Text(1, c);
    return quoted + "\"";
}

Text FullMessage() {
    return "Το φύλλο χωρά ως "_t + std::to_string(kMaxFilledCells) + " κελιά με "_t +
           std::to_string(kMaxSheetBytes >> 20) + " MB κειμένου: η αλλαγή δεν έγινε"_t;
}

Text TooLongMessage() { return "Ένα κελί χωρά ως "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t; }

}  // namespace

std::optional<CellRange> ParseRange(const Text& text) {
    const Text t = Trimmed(text);
    size_t split = t.find(':'), length = 1;
    if (split == Text::npos && (split = t.find("..")) != Text::npos) length = 2;
    const auto a = ParseAddress(Trimmed(t.substr(0, split)));
    const auto b = split == Text::npos ? a : ParseAddress(Trimmed(t.substr(split + length)));
    if (!a || !b) return std::nullopt;
    return CellRange{{std::min(a->col, b->col), std::min(a->row, b->row)},
                     {std::max(a->col, b->col), std::max(a->row, b->row)}};
}

Text RangeText(CellRange r) {
    if (r.first == r.last) return AddressText(r.first);
    return AddressText(r.first) + ":" + AddressText(r.last);
}

std::optional<double> CellNumber(const Text& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t whole = SkipDigits(text, i);
    size_t end = whole;
    if (end < text.size() && (text[end] == '.' || text[end] == ',')) end = SkipDigits(text, end + 1);
    if (end - i - (end > whole ? 1 : 0) == 0) return std::nullopt;  // no digit
    Text plain = text.substr(0, end);
    std::replace(plain.begin(), plain.end(), ',', '.');
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        size_t digits = end + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        const size_t exponentEnd = SkipDigits(text, digits);
        if (exponentEnd == digits) return std::nullopt;
        plain += text.substr(end, exponentEnd - end);
        end = exponentEnd;
    }
    const bool percent = end < text.size() && text[end] == '%';
    if (end + (percent ? 1 : 0) != text.size()) return std::nullopt;
    const double x = std::strtod(plain.c_str(), nullptr);
    return percent ? x / 100 : x;
}

SheetCell CellOf(const Text& contents) {
    if (contents.empty()) return SheetCell();
    if (contents[0] == '\'') return {CellKind::Label, contents, {}, LabelValue()};
    const Text t = Trimmed(contents);
    if (const auto number = CellNumber(t); number && std::fabs(*number) <= DBL_MAX)
        return {CellKind::Number, t, {}, Value::Of(*number)};
    const Text formula = !t.empty() && t[0] == '=' ? Trimmed(t.substr(1)) : t;
    Parsed parsed = ParseFormula(formula);
    if (parsed.formula) return {CellKind::Formula, FormulaUpper(formula), std::move(*parsed.formula), Value()};
    if (!parsed.tooDeep && LatinKey(t.empty() ? ' ' : t[0])) return {CellKind::Label, "'" + contents, {}, LabelValue()};
    return {CellKind::Formula, t, {}, Value::Failed(CellError::Unread)};
}

const SheetCell& Sheet::At(Address a) const {
    const auto it = cells_.find(a.Index());
    return it == cells_.end() ? kEmptyCell : it->second;
}

void Sheet::Store(int key, SheetCell cell) {
    const auto it = cells_.find(key);
    if (it != cells_.end()) bytes_ -= it->second.contents.size();
    bytes_ += cell.contents.size();
    if (cell.kind == CellKind::Empty) {
        if (it != cells_.end()) cells_.erase(it);
    } else if (it != cells_.end()) {
        it->second = std::move(cell);
    } else {
        cells_.emplace(key, std::move(cell));
    }
}

bool Sheet::Put(Address a, const Text& contents) {
    const int key = a.Index();
    const SheetCell& old = At(a);
    const bool adds = old.kind == CellKind::Empty && !contents.empty();
    if ((adds && cells_.size() >= kMaxFilledCells) || bytes_ - old.contents.size() + contents.size() > kMaxSheetBytes)
        return false;
    Store(key, CellOf(contents));
    return true;
}

Text Sheet::RoomFor(const NewCells& cells) const {
    long count = long(cells_.size());
    long bytes = long(bytes_);
    for (const auto& [key, cell] : cells) {
        const SheetCell& old = At(Address::OfIndex(key));
        count += (cell.kind != CellKind::Empty) - (old.kind != CellKind::Empty);
        bytes += long(cell.contents.size()) - long(old.contents.size());
    }
    return count > long(kMaxFilledCells) || bytes > long(kMaxSheetBytes) ? FullMessage() : Text();
}

// Puts the cells in place, all of them or, when memory runs out on the way,
// none: the cells already put back get what they held, and the failure
// goes on to the caller.
void Sheet::Commit(NewCells& cells) {
    std::vector<std::pair<int, std::optional<SheetCell>>> old;
    old.reserve(cells.size());
    long bytes = 0;
    try {
        for (auto& [key, cell] : cells) {
            bytes += long(cell.contents.size());
            const auto it = cells_.find(key);
            if (it == cells_.end()) {
                old.emplace_back(key, std::nullopt);
                cells_.emplace(key, std::move(cell));
                continue;
            }
            bytes -= long(it->second.contents.size());
            old.emplace_back(key, std::move(it->second));
            it->second = std::move(cell);
        }
    } catch (...) {
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            if (it->second) cells_.find(it->first)->second = std::move(*it->second);
            else cells_.erase(it->first);
        }
        throw;
    }
    bytes_ = size_t(long(bytes_) + bytes);
    for (const auto& [key, cell] : cells) {
        (void)cell;
        const auto it = cells_.find(key);
        if (it != cells_.end() && it->second.kind == CellKind::Empty) cells_.erase(it);
    }
}

Text Sheet::Apply(NewCells cells, std::optional<Layout> layout) {
    if (Text full = RoomFor(cells); !full.empty()) return full;
    Change change{{}, nextId_};
    change.cells.reserve(cells.size());
    for (const auto& [key, cell] : cells) {
        const Text& before = At(Address::OfIndex(key)).contents;
        if (before != cell.contents) change.cells.push_back({key, before, cell.contents});
    }
    if (layout && *layout != layout_) change.layout = std::make_pair(layout_, *layout);
    if (change.cells.empty() && !change.layout) return Text();  // nothing would change
    Commit(cells);
    if (change.layout) layout_ = change.layout->second;
    ++nextId_;
    change.previous = state_;
    state_ = change.id;
    done_.push_back(std::move(change));
    if (done_.size() > kUndoDepth) done_.pop_front();
    undone_.clear();
    Recalculate();
    return Text();
}

void Sheet::Restore(const Change& change, bool forward) {
    NewCells cells;
    cells.reserve(change.cells.size());
    for (const CellChange& c : change.cells) cells.emplace_back(c.key, CellOf(forward ? c.after : c.before));
    Commit(cells);
    if (change.layout) layout_ = forward ? change.layout->second : change.layout->first;
    state_ = forward ? change.id : change.previous;
    Recalculate();
}

// Takes the last change of `from` back (or forward again) and keeps it in `to`.
bool Sheet::Step(std::deque<Change>& from, std::deque<Change>& to, bool forward) {
    if (from.empty()) return false;
    Restore(from.back(), forward);
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}

bool Sheet::Undo() { return Step(done_, undone_, false); }

bool Sheet::Redo() { return Step(undone_, done_, true); }

// The values of a range's cells that hold something, row by row: a
// range of one column as its run in `columns`.
void Sheet::Each(Address from, Address to, const ColumnCells& columns,
                 const std::function<void(const Value&)>& visit) const {
    if (from.col == to.col) {
        const auto [first, last] = columns.Run(from.col, from.row, to.row);
        for (size_t i = first; i < last; ++i) visit(columns.Cell(i).value);
        return;
    }
    for (int row = from.row; row <= to.row; ++row) {
        const int end = Address{to.col, row}.Index();
        for (auto it = cells_.lower_bound(Address{from.col, row}.Index()); it != cells_.end() && it->first <= end; ++it)
            visit(it->second.value);
    }
}

Value Sheet::WorkOut(const SheetCell& cell, const ColumnCells& columns) const {
    const CellSource source{
        [this](Address a) {
            const SheetCell& c = At(a);
            return c.kind == CellKind::Label ? Value::OfText(c.contents.substr(1)) : c.value;
        },
        [&](Address from, Address to, const std::function<void(const Value&)>& visit) {
            Each(from, to, columns, visit);
        },
    };
    return Evaluate(cell.formula, source);
}

Text Sheet::EnterNumber(Address a, const Text& typed) {
    const Text t = Trimmed(typed);
    const auto number = CellNumber(t);
    if (!number) {
        const Text refused = EnterFormula(a, t);
        if (refused.empty() || t.empty() || !(IsDigit(t[0]) || t[0] == '.')) return refused;
        return "Δεν είναι αριθμός ούτε τύπος: "_t + t;
    }
    if (!(std::fabs(*number) <= DBL_MAX)) return "Πολύ μεγάλος αριθμός: "_t + t;
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell{CellKind::Number, t, {}, Value::Of(*number)});
    return Apply(std::move(cells));
}

Text Sheet::EnterFormula(Address a, const Text& typed) {
    Text t = Trimmed(typed);
    if (!t.empty() && t[0] == '=') t = Trimmed(t.substr(1));
    Parsed parsed = ParseFormula(t);
    if (!parsed.formula) return parsed.error;
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell{CellKind::Formula, FormulaUpper(t), std::move(*parsed.formula), Value()});
    return Apply(std::move(cells));
}

Text Sheet::EnterLabel(Address a, const Text& label) {
    if (label.size() + 1 > kMaxEntry) return TooLongMessage();
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell{CellKind::Label, "'" + label, {}, LabelValue()});
    return Apply(std::move(cells));
}

Text Sheet::Enter(Address a, const Text& typed) {
    if (!typed.empty() && (typed[0] == '\'' || typed[0] == '"')) return EnterLabel(a, typed.substr(1));
    const Text t = Trimmed(typed);
    if (t.empty()) return Text();
    if (t[0] == '=') return EnterFormula(a, t);
    if (LatinKey(t[0])) {
        const Parsed parsed = ParseFormula(t);
        if (parsed.formula || parsed.tooDeep) return EnterFormula(a, t);
        return EnterLabel(a, typed);
    }
    if (Text("+-@(.0123456789").find(t[0]) != Text::npos) return EnterNumber(a, t);
    return EnterLabel(a, typed);
}

void Sheet::Blank(Address a) {
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell());
    Apply(std::move(cells));
}

namespace {

void CopyFormat(Sheet::Layout& layout, Address from, Address to) {
    const auto it = layout.cellFormats.find(from.Index());
    if (it == layout.cellFormats.end()) layout.cellFormats.erase(to.Index());
    else layout.cellFormats[to.Index()] = it->second;
}

}  // namespace

Text Sheet::Copy(CellRange from, CellRange to) {
    const int across = std::max(1, to.Columns() / from.Columns());
    const int down = std::max(1, to.Rows() / from.Rows());
    if (to.first.col + across * from.Columns() > kSheetColumns || to.first.row + down * from.Rows() > kSheetRows)
        return "Η αντιγραφή βγαίνει έξω από το φύλλο"_t;
    // Every target's cell is made first, so that a target that overlaps the
    // source copies what the source held, and nothing changes when one is refused.
    NewCells copies;
    Layout layout = layout_;  // the cells' own formats go with them
    size_t filled = 0, bytes = 0;
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j)
            for (int r = 0; r < from.Rows(); ++r)
                for (int c = 0; c < from.Columns(); ++c) {
                    const SheetCell& cell = At({from.first.col + c, from.first.row + r});
                    const Address target{to.first.col + i * from.Columns() + c, to.first.row + j * from.Rows() + r};
                    Text contents = cell.contents;
                    if (cell.kind == CellKind::Formula && !cell.formula.Unread()) {
                        const auto moved = MovedFormula(contents, target.col - from.first.col - c,
                                                        target.row - from.first.row - r);
                        if (!moved) return "Στο "_t + AddressText(target) + " μια αναφορά βγαίνει έξω από το φύλλο"_t;
                        if (moved->size() > kMaxEntry)
                            return "Στο "_t + AddressText(target) + " ο τύπος θα ξεπερνούσε τους "_t +
                                   std::to_string(kMaxEntry) + " χαρακτήρες"_t;
                        contents = *moved;
                    }
                    filled += !contents.empty();
                    bytes += contents.size();
                    if (filled > kMaxFilledCells || bytes > kMaxSheetBytes) return FullMessage();
                    copies.emplace_back(target.Index(), CellOf(contents));
                    CopyFormat(layout, Address{from.first.col + c, from.first.row + r}, target);
                }
    return Apply(std::move(copies), layout);
}

namespace {

// Where a value goes in a sort: numbers, texts, errors, empty cells.
int SortGroup(const Value& v) {
    switch (v.kind) {
        case Value::Number: return 0;
        case Value::Label: return 1;
        case Value::Error: return 2;
        default: return 3;
    }
}

// Latin and Greek letters in upper case, the Greek without accents: a
// text's order and search without case.
Text Folded(const Text& t) {
    static const std::array<char, 256> upper = [] {
        std::array<char, 256> u{};
        for (int c = 0; c < 256; ++c) u[size_t(c)] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        const Text small = "αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΆΈΉΊΌΎΏ"_t;
        const Text big = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΣΤΥΦΧΨΩΑΕΗΙΟΥΩΙΥΑΕΗΙΟΥΩ"_t;
        for (size_t i = 0; i < small.size() && i < big.size(); ++i) u[uint8_t(small[i])] = big[i];
        return u;
    }();
    Text out = t;
    for (char& c : out) c = upper[uint8_t(c)];
    return out;
}

}  // namespace

Text Sheet::Sort(CellRange block, int key, bool descending) {
    struct Row {
        int row, group;
        double number;
        Text text;
    };
    std::vector<Row> rows;
    for (int r = block.first.row; r <= block.last.row; ++r) {
        const SheetCell& cell = At({key, r});
        rows.push_back({r, SortGroup(cell.value), cell.value.number, Folded(ValueText(cell))});
    }
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group > 1) return false;
        if (descending) return a.group == 0 ? b.number < a.number : b.text < a.text;
        return a.group == 0 ? a.number < b.number : a.text < b.text;
    });
    NewCells cells;
    Layout layout = layout_;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int to = block.first.row + int(i), from = rows[i].row;
        for (int col = block.first.col; col <= block.last.col; ++col) {
            const SheetCell& cell = At({col, from});
            Text contents = cell.contents;
            if (cell.kind == CellKind::Formula && !cell.formula.Unread()) {
                const auto moved = MovedFormula(contents, 0, to - from);
                if (!moved || moved->size() > kMaxEntry)
                    return "Στο "_t + AddressText({col, to}) + " μια αναφορά βγαίνει έξω από το φύλλο"_t;
                contents = *moved;
            }
            cells.emplace_back(Address{col, to}.Index(), CellOf(contents));
        }
    }
    // The formats move with their rows, each read from the layout before the sort.
    for (size_t i = 0; i < rows.size(); ++i)
        for (int col = block.first.col; col <= block.last.col; ++col) {
            const auto it = layout_.cellFormats.find(Address{col, rows[i].row}.Index());
            const int target = Address{col, block.first.row + int(i)}.Index();
            if (it == layout_.cellFormats.end()) layout.cellFormats.erase(target);
            else layout.cellFormats[target] = it->second;
        }
    return Apply(std::move(cells), layout);
}

std::optional<Address> Sheet::Find(const Text& what, Address from, bool forward) const {
    if (cells_.empty() || what.empty()) return std::nullopt;
    const Text wanted = Folded(what);
    const auto number = CellNumber(what);
    const auto matches = [&](const SheetCell& cell) {
        if (number && cell.value.kind == Value::Number && cell.value.number == *number) return true;
        return Folded(ValueText(cell)).find(wanted) != Text::npos || Folded(cell.contents).find(wanted) != Text::npos;
    };
    // From the cell after (or before) `from`, round the whole sheet once.
    auto it = forward ? cells_.upper_bound(from.Index()) : cells_.lower_bound(from.Index());
    for (size_t seen = 0; seen < cells_.size(); ++seen) {
        if (forward) {
            if (it == cells_.end()) it = cells_.begin();
        } else {
            if (it == cells_.begin()) it = cells_.end();
            --it;
        }
        if (matches(it->second)) return Address::OfIndex(it->first);
        if (forward) ++it;
    }
    return std::nullopt;
}

void Sheet::Replace(const Sheet& other) {
    NewCells cells;
    for (const auto& [key, cell] : cells_)
        if (!other.cells_.count(key)) cells.emplace_back(key, SheetCell());
    for (const auto& [key, cell] : other.cells_) cells.emplace_back(key, cell);
    Apply(std::move(cells), other.layout_);
}

int Sheet::Width(int col) const {
    const auto it = layout_.widths.find(col);
    return it == layout_.widths.end() ? kDefaultWidth : it->second;
}

Text Sheet::SetWidth(int col, int width) {
    if (width < kNarrowest || width > kWidest)
        return "Το πλάτος μιας στήλης είναι από "_t + std::to_string(kNarrowest) + " έως "_t + std::to_string(kWidest);
    Layout layout = layout_;
    if (width == kDefaultWidth) layout.widths.erase(col);
    else layout.widths[col] = width;
    return Apply({}, layout);
}

bool Sheet::PutWidth(int col, int width) {
    if (width < kNarrowest || width > kWidest) return false;
    if (width != kDefaultWidth) layout_.widths[col] = width;
    return true;
}

std::optional<NumberFormat> Sheet::FormatOf(Address a) const {
    if (const auto it = layout_.cellFormats.find(a.Index()); it != layout_.cellFormats.end()) return it->second;
    if (const auto it = layout_.columnFormats.find(a.col); it != layout_.columnFormats.end()) return it->second;
    return std::nullopt;
}

Text Sheet::SetCellFormat(Address a, NumberFormat f) {
    Layout layout = layout_;
    layout.cellFormats[a.Index()] = f;
    return Apply({}, layout);
}

Text Sheet::SetColumnFormat(int col, NumberFormat f) {
    Layout layout = layout_;
    if (f.kind == NumberFormat::General) layout.columnFormats.erase(col);
    else layout.columnFormats[col] = f;
    return Apply({}, layout);
}

namespace {

// The columns' widths and formats, and the cells' formats, where the shift takes them.
Sheet::Layout ShiftedLayout(const Sheet::Layout& layout, SheetShift shift) {
    Sheet::Layout moved;
    const auto column = [&](int col) { return shift.columns ? shift.Moved(col) : std::optional<int>(col); };
    for (const auto& [col, width] : layout.widths)
        if (const auto to = column(col)) moved.widths[*to] = width;
    for (const auto& [col, format] : layout.columnFormats)
        if (const auto to = column(col)) moved.columnFormats[*to] = format;
    for (const auto& [key, format] : layout.cellFormats) {
        Address a = Address::OfIndex(key);
        int& along = shift.columns ? a.col : a.row;
        if (const auto to = shift.Moved(along)) {
            along = *to;
            moved.cellFormats[a.Index()] = format;
        }
    }
    return moved;
}

}  // namespace

Text Sheet::Shift(SheetShift shift) {
    const auto along = [&](Address& a) -> int& { return shift.columns ? a.col : a.row; };
    std::map<int, SheetCell> moved;
    for (const auto& [key, cell] : cells_) {
        Address a = Address::OfIndex(key);
        const auto to = shift.Moved(along(a));
        if (!to && shift.count > 0)
            return shift.columns ? "Η τελευταία στήλη δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο"_t
                                 : "Η τελευταία γραμμή δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο"_t;
        if (!to) continue;
        along(a) = *to;
        Text contents = cell.contents;
        if (cell.kind == CellKind::Formula && !cell.formula.Unread()) contents = *ShiftedFormula(contents, shift);
        if (contents.size() > kMaxEntry)
            return "Στο "_t + AddressText(a) + " ο τύπος θα ξεπερνούσε τους "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t;
        moved.emplace(a.Index(), CellOf(contents));
    }
    NewCells cells;
    for (const auto& [key, cell] : cells_)
        if (!moved.count(key)) cells.emplace_back(key, SheetCell());
    for (auto& [key, cell] : moved) cells.emplace_back(key, std::move(cell));
    return Apply(std::move(cells), ShiftedLayout(layout_, shift));
}

// A depth-first walk from every formula through the formulas its cells and
// ranges hold, without recursion: a formula is worked out once those it
// uses are. One that meets a formula still being walked lies on a cycle, and
// it, and every formula that uses one such, shows #CYCLE.
std::vector<Address> Sheet::Recalculate() {
    const ColumnCells all(cells_, false), formulas(cells_, true);
    enum State : uint8_t { Waiting, Working, Done, OnCycle };
    std::vector<State> state(formulas.Size(), Waiting);
    struct Walk {
        size_t formula;
        std::vector<std::pair<size_t, size_t>> runs;  // of the formulas it uses
        size_t run = 0, at = 0;
        bool cycle = false;
    };
    const auto start = [&](size_t i) {
        Walk walk{i, {}};
        for (const auto& [from, to] : Areas(formulas.Cell(i).formula))
            for (int col = from.col; col <= to.col; ++col) walk.runs.push_back(formulas.Run(col, from.row, to.row));
        walk.at = walk.runs.empty() ? 0 : walk.runs[0].first;
        state[i] = Working;
        return walk;
    };
    std::vector<Address> order;
    std::vector<Walk> stack;
    for (size_t root = 0; root < formulas.Size(); ++root) {
        if (state[root] != Waiting) continue;
        stack.push_back(start(root));
        while (!stack.empty()) {
            Walk& w = stack.back();
            if (w.run < w.runs.size() && w.at >= w.runs[w.run].second) {
                if (++w.run < w.runs.size()) w.at = w.runs[w.run].first;
                continue;
            }
            if (w.run < w.runs.size()) {
                const size_t used = w.at++;
                if (state[used] == Waiting) stack.push_back(start(used));
                else if (state[used] != Done) w.cycle = true;
                continue;
            }
            SheetCell& cell = formulas.Cell(w.formula);
            state[w.formula] = w.cycle ? OnCycle : Done;
            if (w.cycle) {
                cell.value = Value::Failed(CellError::Cycle);
            } else {
                cell.value = WorkOut(cell, all);
                order.push_back(formulas.Place(w.formula));
            }
            const bool cycle = w.cycle;
            stack.pop_back();
            if (!stack.empty() && cycle) stack.back().cycle = true;
        }
    }
    return order;
}

bool ShownAsPercent(const SheetCell& cell) {
    return cell.kind == CellKind::Number && !cell.contents.empty() && cell.contents.back() == '%';
}

Text ValueText(const SheetCell& cell) {
    if (cell.kind == CellKind::Label) return cell.contents.substr(1);
    switch (cell.value.kind) {
        case Value::Number:
            return ShownAsPercent(cell) ? RealText(cell.value.number * 100) + "%" : RealText(cell.value.number);
        case Value::Label: return cell.value.text;
        case Value::Error: return ErrorText(cell.value.error);
        default: return Text();
    }
}

namespace {

const Text kWidthWord = "WIDTH", kFormatWord = "FORMAT";

// A line "FORMAT B F2" or "FORMAT A1 T2": the column or the cell and the format, or nothing.
struct FormatLine {
    std::optional<int> column;
    std::optional<Address> cell;
    NumberFormat format;
};

std::optional<FormatLine> ReadFormatLine(const Text& line) {
    if (line.compare(0, kFormatWord.size() + 1, kFormatWord + " ") != 0) return std::nullopt;
    const Text rest = Trimmed(line.substr(kFormatWord.size() + 1));
    const size_t blank = rest.find(' ');
    if (blank == Text::npos) return std::nullopt;
    const Text target = rest.substr(0, blank);
    const auto format = ParseFormatCode(Trimmed(rest.substr(blank + 1)));
    if (!format) return std::nullopt;
    if (const auto cell = ParseAddress(target)) return FormatLine{std::nullopt, cell, *format};
    if (const auto column = ParseAddress(target + "1"); column && target.size() <= 2)
        return FormatLine{column->col, std::nullopt, *format};
    return std::nullopt;
}

// A line "WIDTH B 12": the column and the width, or nothing.
std::optional<std::pair<int, int>> WidthLine(const Text& line) {
    if (line.compare(0, kWidthWord.size() + 1, kWidthWord + " ") != 0) return std::nullopt;
    const Text rest = Trimmed(line.substr(kWidthWord.size() + 1));
    const size_t blank = rest.find(' ');
    const auto column = ParseAddress(rest.substr(0, blank) + "1");
    const Text number = blank == Text::npos ? Text() : Trimmed(rest.substr(blank + 1));
    if (!column || number.empty() || number.size() > 3 || !std::all_of(number.begin(), number.end(), IsDigit))
        return std::nullopt;
    return std::make_pair(column->col, std::stoi(number));
}

}  // namespace

std::vector<Text> SheetFileLines(const Sheet& sheet) {
    std::vector<Text> lines;
    lines.reserve(sheet.Cells().size());
    const Sheet::Layout& looks = sheet.Looks();
    for (const auto& [col, width] : looks.widths)
        lines.push_back(kWidthWord + " " + ColumnText(col) + " " + std::to_string(width));
    for (const auto& [col, format] : looks.columnFormats)
        lines.push_back(kFormatWord + " " + ColumnText(col) + " " + FormatCode(format));
    for (const auto& [key, format] : looks.cellFormats)
        lines.push_back(kFormatWord + " " + AddressText(Address::OfIndex(key)) + " " + FormatCode(format));
    for (const auto& [key, cell] : sheet.Cells()) lines.push_back(AddressText(Address::OfIndex(key)) + " " + cell.contents);
    return lines;
}

namespace {

Text LineText(int number) { return "Η γραμμή "_t + std::to_string(number); }

}  // namespace

Text ReadSheetFile(const Text& text, Sheet& sheet, Text* note) {
    Sheet read;
    int unread = 0;
    Text firstUnread;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == Text::npos) end = text.size();
        Text line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trimmed(line).empty()) continue;
        if (const auto width = WidthLine(line)) {
            if (!read.PutWidth(width->first, width->second))
                return LineText(number) + ": το πλάτος είναι από "_t + std::to_string(kNarrowest) + " έως "_t +
                       std::to_string(kWidest);
            continue;
        }
        if (const auto format = ReadFormatLine(line)) {
            if (format->cell) read.PutCellFormat(*format->cell, format->format);
            else read.PutColumnFormat(*format->column, format->format);
            continue;
        }
        const size_t blank = line.find(' ');
        const auto address = ParseAddress(line.substr(0, blank));
        if (!address) return LineText(number) + " δεν ορίζει κελί: "_t + line.substr(0, 40);
        const Text contents = blank == Text::npos ? Text() : line.substr(blank + 1);
        if (contents.size() > kMaxEntry)
            return LineText(number) + " έχει πάνω από "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t;
        const auto value = CellNumber(Trimmed(contents));
        if (value && !(std::fabs(*value) <= DBL_MAX))
            return LineText(number) + " έχει πολύ μεγάλο αριθμό: "_t + Trimmed(contents).substr(0, 40);
        if (!read.Put(*address, contents)) return LineText(number) + ": "_t + FullMessage();
        const SheetCell& cell = read.At(*address);
        if (cell.kind == CellKind::Formula && cell.formula.Unread() && unread++ == 0) {
            firstUnread = "ο τύπος της γραμμής "_t + std::to_string(number) + " (" + AddressText(*address) + ")";
        }
    }
    read.Recalculate();
    sheet = std::move(read);
    if (note && unread) {
        *note = firstUnread + (unread > 1 ? " και "_t + std::to_string(unread - 1) + " ακόμη"_t : Text()) +
                " κρατήθηκε ως κείμενο (#FORMULA)"_t;
    }
    return Text();
}

std::vector<Text> CsvLines(const Sheet& sheet) {
    int rows = 0, cols = 0;
    for (const auto& [key, cell] : sheet.Cells()) {
        const Address a = Address::OfIndex(key);
        rows = std::max(rows, a.row + 1);
        cols = std::max(cols, a.col + 1);
    }
    std::vector<Text> lines;
    for (int row = 0; row < rows; ++row) {
        Text line;
        for (int col = 0; col < cols; ++col) line += (col ? "," : "") + CsvField(sheet.At({col, row}));
        lines.push_back(line);
    }
    return lines;
}

namespace {

// How a field went into the sheet.
enum class Filled { Put, Shortened, NoRoom };

// Puts a field of a CSV file into a cell: a number, or a label with its line
// ends made blanks, cut to what a cell holds.
Filled PutField(Sheet& sheet, Address a, std::string_view field, bool decimalComma) {
    const auto number = CsvNumber(field, decimalComma);
    if (number) return sheet.Put(a, ExactNumberText(*number)) ? Filled::Put : Filled::NoRoom;
    if (field.empty()) return Filled::Put;
    Text label(field);
    std::replace_if(label.begin(), label.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!sheet.Put(a, "'" + label.substr(0, kMaxEntry - 1))) return Filled::NoRoom;
    return label.size() > kMaxEntry - 1 ? Filled::Shortened : Filled::Put;
}

}  // namespace

Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma) {
    const CsvTable table = ParseCsv(text);
    const bool comma = table.ambiguousItem.empty() || !decimalComma ? table.decimalComma
                                                                     : decimalComma(table.ambiguousItem);
    Sheet read;
    bool cut = table.RowCount() > size_t(kSheetRows), shortened = false;
    for (size_t r = 0; r < table.RowCount() && r < size_t(kSheetRows); ++r) {
        const CsvTable::Row row = table.RowAt(r);
        cut = cut || row.size() > size_t(kSheetColumns);
        for (size_t c = 0; c < row.size() && c < size_t(kSheetColumns); ++c) {
            const Filled put = PutField(read, {int(c), int(r)}, row[c], comma);
            cut = cut || put == Filled::NoRoom;
            shortened = shortened || put == Filled::Shortened;
        }
    }
    read.Recalculate();
    sheet = std::move(read);
    Text note = cut ? "όσα δεν χωρούσαν στο φύλλο (ως IV9999) έμειναν έξω"_t : Text();
    if (shortened)
        note += (note.empty() ? "" : "; ") + "κείμενα κόπηκαν στους "_t + std::to_string(kMaxEntry - 1) + " χαρακτήρες"_t;
    return note;
}

std::optional<std::vector<Text>> DataFileLines(const Sheet& sheet, CellRange range, Text& refused) {
    if (range.Columns() > 2) {
        refused = "Ένα αρχείο δεδομένων έχει μία στήλη (σειρά) ή δύο (ζεύγη x,y)"_t;
        return std::nullopt;
    }
    std::vector<Text> lines;
    for (int row = range.first.row; row <= range.last.row; ++row) {
        Text line;
        for (int col = range.first.col; col <= range.last.col; ++col) {
            const SheetCell& cell = sheet.At({col, row});
            if (cell.value.kind == Value::Error) {
                refused = "Το "_t + AddressText({col, row}) + " δείχνει σφάλμα: "_t + ErrorText(cell.value.error);
                return std::nullopt;
            }
            if (cell.value.kind != Value::Number) {
                line.clear();
                break;
            }
            line += (col > range.first.col ? "," : "") + ExactNumberText(cell.value.number);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}
