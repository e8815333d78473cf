// Sorting the rows of a block, and finding the cells that hold a text or a number.
#include <algorithm>
#include <array>
#include <cstdint>

#include "tabrix/sheet.h"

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
        // The two texts pair up by position, so they must stay equally long and in step: a letter
        // added to one needs its capital at the same place in the other.
        const Text small = "αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΆΈΉΊΌΎΏ"_t;
        const Text big = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΣΤΥΦΧΨΩΑΕΗΙΟΥΩΙΥΑΕΗΙΟΥΩ"_t;
        for (size_t i = 0; i < small.size() && i < big.size(); ++i) u[uint8_t(small[i])] = big[i];
        return u;
    }();
    Text out = t;
    // The cast matters where char is signed: Greek letters lie above 127 and would give a negative
    // index.
    for (char& c : out) c = upper[uint8_t(c)];
    return out;
}

}  // namespace

// `key` is the column whose values order the rows. Their order is settled first; then each row's
// cells are read from the unchanged sheet and go to Apply as one change.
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
    // The sort is stable, so rows with equal keys keep their order, in both directions.
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        // Groups keep their order even when descending: 3, blank, 5 becomes 5, 3, blank.
        if (a.group != b.group) return a.group < b.group;
        if (a.group > 1) return false;
        // Descending swaps the operands instead of negating the result, so that equal rows still
        // compare as neither before the other, as the sort requires.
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
                // References move as far as the row does: a row going from 7 to 3 moves them by -4
                // rows and no columns.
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
    // An empty text is found in any text, so it would match the first cell looked at.
    if (cells_.empty() || what.empty()) return std::nullopt;
    const Text wanted = Folded(what);
    const auto number = CellNumber(what);
    const auto matches = [&](const SheetCell& cell) {
        // A number is also compared by value, so a cell is found however its format shows it.
        if (number && cell.value.kind == Value::Number && cell.value.number == *number) return true;
        // Both the shown value and the contents are searched, so a formula is found by its result
        // or by its own text.
        return Folded(ValueText(cell)).find(wanted) != Text::npos || Folded(cell.contents).find(wanted) != Text::npos;
    };
    // From the cell after (or before) `from`, round the whole sheet once.
    auto it = forward ? cells_.upper_bound(from.Index()) : cells_.lower_bound(from.Index());
    // Each filled cell is looked at once, `from` last if it is filled. With cells at 5, 9 and 12
    // and a start at 9, forward goes 12, 5, 9 and backward 5, 12, 9.
    for (size_t seen = 0; seen < cells_.size(); ++seen) {
        if (forward) {
            if (it == cells_.end()) it = cells_.begin();
        } else {
            // Going backward, `it` stands just past the next cell to look at, so it steps before
            // the test; going forward it steps after.
            if (it == cells_.begin()) it = cells_.end();
            --it;
        }
        if (matches(it->second)) return Address::OfIndex(it->first);
        if (forward) ++it;
    }
    return std::nullopt;
}
