// The sheet's cells, its recalculation and its file texts.
#include "tabrix/sheet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <string>

#include "console/numbers.h"
#include "shell/pause.h"

namespace {

Text Trimmed(const Text& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == Text::npos) return Text();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The cells reachable from `start` over the edges, `start` itself only on a cycle.
std::vector<bool> Reach(int start, const std::vector<std::vector<int>>& edges) {
    std::vector<bool> reached(size_t(kSheetCells), false);
    std::deque<int> next(edges[size_t(start)].begin(), edges[size_t(start)].end());
    while (!next.empty()) {
        const int i = next.front();
        next.pop_front();
        if (reached[size_t(i)]) continue;
        reached[size_t(i)] = true;
        next.insert(next.end(), edges[size_t(i)].begin(), edges[size_t(i)].end());
    }
    return reached;
}

Text CsvField(const SheetCell& cell) {
    Text v = ValueText(cell);
    if (cell.kind != CellKind::Label || v.find_first_of(",\"") == Text::npos) return v;
    Text quoted = "\"";
    for (char c : v) quoted += c == '"' ? Text("\"\"") : Text(1, c);
    return quoted + "\"";
}

}  // namespace

// Which formulas each formula uses, and which use it, by cell index.
struct Sheet::Graph {
    std::vector<std::vector<int>> uses = std::vector<std::vector<int>>(size_t(kSheetCells));
    std::vector<std::vector<int>> usedBy = std::vector<std::vector<int>>(size_t(kSheetCells));
};

Sheet::Graph Sheet::FormulaGraph() const {
    Graph g;
    for (int i = 0; i < kSheetCells; ++i) {
        if (cells_[size_t(i)].kind != CellKind::Formula) continue;
        for (Address a : References(cells_[size_t(i)].formula)) {
            if (At(a).kind != CellKind::Formula) continue;
            g.uses[size_t(i)].push_back(a.Index());
            g.usedBy[size_t(a.Index())].push_back(i);
        }
    }
    return g;
}

void Sheet::Store(Address a, SheetCell cell) {
    cells_[size_t(a.Index())] = std::move(cell);
    for (const SheetCell& c : cells_)
        if (c.kind == CellKind::Formula && RefersTo(c.formula, a)) due_ = true;
}

Value Sheet::WorkOut(const SheetCell& cell) const {
    return Evaluate(cell.formula, [this](Address a) { return At(a).value; });
}

Text Sheet::EnterNumber(Address a, const Text& typed) {
    const Text t = Trimmed(typed);
    size_t end = 0;
    bool digits = false;
    const double x = TextToNumber(t, &end, &digits);
    if (!digits || end != t.size()) return "Not a number: " + t + " (a formula goes in with /E)";
    if (!(std::fabs(x) <= FLT_MAX)) return "Number too large: " + t;
    Store(a, {CellKind::Number, t, {}, Value::Of(float(x))});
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
    if (!refused.empty()) return refused;
    const std::vector<bool> cycle = CycleThrough(a);
    if (!cycle[size_t(a.Index())]) {
        cells_[size_t(a.Index())].value = WorkOut(At(a));
        return Text();
    }
    for (int i = 0; i < kSheetCells; ++i)
        if (cycle[size_t(i)]) cells_[size_t(i)].value = Value::Failed(CellError::Cycle);
    return Text();
}

void Sheet::EnterLabel(Address a, const Text& label) {
    Store(a, {CellKind::Label, "'" + label, {}, {Value::Label, 0, CellError::DivisionByZero}});
}

void Sheet::Blank(Address a) { Store(a, SheetCell()); }

void Sheet::Put(Address a, const Text& contents) {
    if (contents.empty()) return Blank(a);
    if (contents[0] == '\'') return EnterLabel(a, contents.substr(1));
    if (EnterNumber(a, contents).empty() || StoreFormula(a, contents).empty()) return;
    EnterLabel(a, contents);
}

// The cells on the cycles of references through `a`: reached from it and reaching it.
std::vector<bool> Sheet::CycleThrough(Address a) const {
    const Graph g = FormulaGraph();
    std::vector<bool> members = Reach(a.Index(), g.uses);
    if (!members[size_t(a.Index())]) return members;
    const std::vector<bool> reaching = Reach(a.Index(), g.usedBy);
    for (size_t i = 0; i < members.size(); ++i) members[i] = members[i] && reaching[i];
    return members;
}

std::vector<Address> Sheet::Recalculate() {
    const Graph g = FormulaGraph();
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
    due_ = false;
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
        if (!address) return "Line " + std::to_string(number) + " names no cell: " + line.substr(0, 40);
        read.Put(*address, blank == Text::npos ? Text() : line.substr(blank + 1));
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
