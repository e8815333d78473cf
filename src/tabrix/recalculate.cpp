// Recalculation: every formula worked out after the formulas it uses,
// over the cells read column by column.
#include <algorithm>
#include <functional>

#include "tabrix/sheet.h"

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
