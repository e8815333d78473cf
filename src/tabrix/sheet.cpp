// The sheet's cells, its recalculation and its file texts.
#include "tabrix/sheet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <string>

#include "console/numbers.h"
#include "files/csv.h"
#include "kit/pause.h"

namespace {

// The number a text holds when TextToNumber reads all of it; infinite
// beyond the double range.
std::optional<double> WholeNumber(const Text& t) {
    size_t end = 0;
    bool digits = false;
    double x = HUGE_VAL;
    try {
        x = TextToNumber(t, &end, &digits);
    } catch (const Failure&) {
        return x;
    }
    if (!digits || end != t.size()) return std::nullopt;
    return x;
}

// Whether the contents read as a number beyond the double range ("1E999").
bool OversizedNumber(const Text& contents) {
    const auto number = WholeNumber(Trimmed(contents));
    return number && !(std::fabs(*number) <= DBL_MAX);
}

// A number with every digit it needs to read back the same; a label quoted
// when it holds a comma or a quote.
Text CsvField(const SheetCell& cell) {
    if (cell.value.kind == Value::Number) return ExactNumberText(cell.value.number);
    Text v = ValueText(cell);
    if (cell.kind != CellKind::Label || v.find_first_of(",\"") == Text::npos) return v;
    Text quoted = "\"";
    for (char c : v) quoted += c == '"' ? Text("\"\"") : Text(1, c);
    return quoted + "\"";
}

// Which formulas each formula uses, and which use it, by cell index.
struct FormulaGraph {
    std::vector<std::vector<int>> uses = std::vector<std::vector<int>>(size_t(kSheetCells));
    std::vector<std::vector<int>> usedBy = std::vector<std::vector<int>>(size_t(kSheetCells));

    explicit FormulaGraph(const Sheet& sheet) {
        for (int i = 0; i < kSheetCells; ++i) {
            const SheetCell& cell = sheet.At(Address::OfIndex(i));
            if (cell.kind != CellKind::Formula) continue;
            for (Address a : References(cell.formula)) {
                if (sheet.At(a).kind != CellKind::Formula) continue;
                uses[size_t(i)].push_back(a.Index());
                usedBy[size_t(a.Index())].push_back(i);
            }
        }
    }
};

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

void Sheet::Store(Address a, SheetCell cell) {
    cells_[size_t(a.Index())] = std::move(cell);
}

void Sheet::Changes() {
    changed_ = true;
    Recalculate();
}

Value Sheet::WorkOut(const SheetCell& cell) const {
    return Evaluate(cell.formula, [this](Address a) { return At(a).value; });
}

Text Sheet::EnterNumber(Address a, const Text& typed) {
    const Text t = Trimmed(typed);
    const auto number = WholeNumber(t);
    const double x = number.value_or(0);
    if (!number) return "Δεν είναι αριθμός: "_t + t + " (ένας τύπος μπαίνει με /E)"_t;
    if (!(std::fabs(x) <= DBL_MAX)) return "Πολύ μεγάλος αριθμός: "_t + t;
    Store(a, {CellKind::Number, t, {}, Value::Of(x)});
    Changes();
    return Text();
}

Text Sheet::StoreFormula(Address a, const Text& typed) {
    Text t = Trimmed(typed);
    if (!t.empty() && t[0] == '=') t = Trimmed(t.substr(1));
    Parsed parsed = ParseFormula(t);
    if (!parsed.formula) return parsed.error;
    Store(a, {CellKind::Formula, LatinUpper(t), std::move(*parsed.formula), Value()});
    return Text();
}

Text Sheet::EnterFormula(Address a, const Text& typed) {
    const Text refused = StoreFormula(a, typed);
    if (refused.empty()) Changes();
    return refused;
}

void Sheet::EnterLabel(Address a, const Text& label) {
    Store(a, {CellKind::Label, "'" + label, {}, {Value::Label, 0, CellError::DivisionByZero}});
    Changes();
}

void Sheet::Blank(Address a) {
    Store(a, SheetCell());
    Changes();
}

void Sheet::Put(Address a, const Text& contents) {
    if (contents.empty()) return Store(a, SheetCell());
    if (contents[0] == '\'') {
        return Store(a, {CellKind::Label, contents, {}, {Value::Label, 0, CellError::DivisionByZero}});
    }
    const Text t = Trimmed(contents);
    const auto number = WholeNumber(t);
    if (number && std::fabs(*number) <= DBL_MAX) return Store(a, {CellKind::Number, t, {}, Value::Of(*number)});
    if (StoreFormula(a, contents).empty()) return;
    Put(a, "'" + contents);
}

Text Sheet::Copy(CellRange from, CellRange to) {
    const int across = std::max(1, to.Columns() / from.Columns());
    const int down = std::max(1, to.Rows() / from.Rows());
    if (to.first.col + across * from.Columns() > kSheetColumns || to.first.row + down * from.Rows() > kSheetRows)
        return "Η αντιγραφή βγαίνει έξω από το φύλλο"_t;
    // Every target's contents are made first, so that a target that overlaps
    // the source copies what the source held.
    std::vector<std::pair<Address, Text>> copies;
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j)
            for (int r = 0; r < from.Rows(); ++r)
                for (int c = 0; c < from.Columns(); ++c) {
                    const SheetCell& cell = At({from.first.col + c, from.first.row + r});
                    const Address target{to.first.col + i * from.Columns() + c, to.first.row + j * from.Rows() + r};
                    Text contents = cell.contents;
                    if (cell.kind == CellKind::Formula) {
                        const auto moved = MovedFormula(contents, target.col - from.first.col - c,
                                                        target.row - from.first.row - r);
                        if (!moved) return "Στο "_t + AddressText(target) + " μια αναφορά βγαίνει έξω από το φύλλο"_t;
                        contents = *moved;
                    }
                    copies.emplace_back(target, contents);
                }
    for (const auto& [target, contents] : copies) Put(target, contents);
    Changes();
    return Text();
}

std::vector<Address> Sheet::Recalculate() {
    const FormulaGraph g(*this);
    std::vector<size_t> waiting(size_t(kSheetCells), 0);
    std::deque<int> ready;
    for (int i = 0; i < kSheetCells; ++i) {
        if (cells_[size_t(i)].kind != CellKind::Formula) continue;
        waiting[size_t(i)] = g.uses[size_t(i)].size();
        if (waiting[size_t(i)] == 0) ready.push_back(i);
    }
    std::vector<Address> order;
    std::vector<bool> done(size_t(kSheetCells), false);
    while (!ready.empty()) {
        const int i = ready.front();
        ready.pop_front();
        cells_[size_t(i)].value = WorkOut(cells_[size_t(i)]);
        done[size_t(i)] = true;
        order.push_back(Address::OfIndex(i));
        for (int user : g.usedBy[size_t(i)])
            if (--waiting[size_t(user)] == 0) ready.push_back(user);
    }
    // What never became ready lies on a cycle or uses one.
    for (int i = 0; i < kSheetCells; ++i)
        if (cells_[size_t(i)].kind == CellKind::Formula && !done[size_t(i)])
            cells_[size_t(i)].value = Value::Failed(CellError::Cycle);
    return order;
}

Text ValueText(const SheetCell& cell) {
    if (cell.kind == CellKind::Label) return cell.contents.substr(1);
    switch (cell.value.kind) {
        case Value::Number: return RealText(cell.value.number);
        case Value::Error: return ErrorText(cell.value.error);
        default: return Text();
    }
}

std::vector<Text> SheetFileLines(const Sheet& sheet) {
    std::vector<Text> lines;
    for (int i = 0; i < kSheetCells; ++i) {
        const SheetCell& cell = sheet.At(Address::OfIndex(i));
        if (cell.kind != CellKind::Empty) lines.push_back(AddressText(Address::OfIndex(i)) + " " + cell.contents);
    }
    return lines;
}

Text ReadSheetFile(const Text& text, Sheet& sheet) {
    Sheet read;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == Text::npos) end = text.size();
        Text line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trimmed(line).empty()) continue;
        const size_t blank = line.find(' ');
        const auto address = ParseAddress(line.substr(0, blank));
        if (!address) return "Η γραμμή "_t + std::to_string(number) + " δεν ορίζει κελί: "_t + line.substr(0, 40);
        const Text contents = blank == Text::npos ? Text() : line.substr(blank + 1);
        if (OversizedNumber(contents))
            return "Η γραμμή "_t + std::to_string(number) + " έχει πολύ μεγάλο αριθμό: "_t + Trimmed(contents).substr(0, 40);
        read.Put(*address, contents);
    }
    read.Recalculate();
    sheet = std::move(read);
    return Text();
}

std::vector<Text> CsvLines(const Sheet& sheet) {
    int rows = 0, cols = 0;
    for (int i = 0; i < kSheetCells; ++i) {
        const Address a = Address::OfIndex(i);
        if (sheet.At(a).kind == CellKind::Empty) continue;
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

// A field of a CSV file as the contents of a cell: a number, or a label with
// its line ends made blanks.
void PutField(Sheet& sheet, Address a, std::string_view field, bool decimalComma) {
    const auto number = CsvNumber(field, decimalComma);
    if (number) return sheet.Put(a, ExactNumberText(*number));
    if (field.empty()) return;
    Text label(field);
    std::replace_if(label.begin(), label.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    sheet.Put(a, "'" + label.substr(0, kMaxEntry));
}

}  // namespace

Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma) {
    const CsvTable table = ParseCsv(text);
    const bool comma = table.ambiguousItem.empty() || !decimalComma ? table.decimalComma
                                                                     : decimalComma(table.ambiguousItem);
    Sheet read;
    bool cut = table.RowCount() > size_t(kSheetRows);
    for (size_t r = 0; r < table.RowCount() && r < size_t(kSheetRows); ++r) {
        const CsvTable::Row row = table.RowAt(r);
        cut = cut || row.size() > size_t(kSheetColumns);
        for (size_t c = 0; c < row.size() && c < size_t(kSheetColumns); ++c)
            PutField(read, {int(c), int(r)}, row[c], comma);
    }
    read.Recalculate();
    sheet = std::move(read);
    return cut ? "όσα ήταν πέρα από τη στήλη Z ή τη γραμμή 99 έμειναν έξω"_t : Text();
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
