// Cell addresses and ranges of cells, and the texts that name them.
#pragma once
#include <optional>

#include "console/cp737.h"

constexpr int kSheetColumns = 256;  // A to IV
constexpr int kSheetRows = 9999;

struct Address {
    int col = 0;  // 0 is column A
    int row = 0;  // 0 is row 1
    bool operator==(const Address&) const = default;
    // Row by row, so that keys in order are the cells in sheet order.
    int Index() const { return row * kSheetColumns + col; }
    static Address OfIndex(int i) { return {i % kSheetColumns, i / kSheetColumns}; }
};

// "A" for column 0, "Z" for 25, "AA" for 26, "IV" for 255.
Text ColumnText(int col);
// "B12" for column 1, row 11.
Text AddressText(Address a);
// The address a whole text names ("b12", "iv9999" too); nothing when it names no cell of the sheet.
std::optional<Address> ParseAddress(const Text& text);

// The cells from `first` (top left) to `last` (bottom right).
struct CellRange {
    Address first, last;
    int Columns() const { return last.col - first.col + 1; }
    int Rows() const { return last.row - first.row + 1; }
};

// The range a typed text names: "A1:B9", "b9..a1" or one cell, blanks around
// the parts allowed; nothing when it names none.
std::optional<CellRange> ParseRange(const Text& text);
// "A1:B9"; one cell as "A1".
Text RangeText(CellRange r);
